// tests/files/RecordBuilder.h
// Builds path records for tests: count, then per level 2 zero bytes, a length byte, the name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cvs::testing {

inline std::string PathRecordWithCount(std::uint16_t count,
                                       const std::vector<std::string>& levels) {
  std::string r;
  r.push_back(static_cast<char>(count >> 8));
  r.push_back(static_cast<char>(count));
  for (const std::string& level : levels) {
    r.append(2, '\0');
    r.push_back(static_cast<char>(level.size()));
    r += level;
  }
  return r;
}

inline std::string PathRecord(const std::vector<std::string>& levels) {
  return PathRecordWithCount(static_cast<std::uint16_t>(levels.size()), levels);
}

}  // namespace cvs::testing
