// files/PathRecord.cpp
#include "files/PathRecord.h"

#include <cstdint>

#include "core/Coding.h"

namespace cvs {

// For example, the bytes 00 02, 00 00 03 "abc", 00 00 01 "d" give the levels "abc" and "d". With a
// count of 3, the loop reaches the record's end and returns those two.
std::vector<std::string_view> ParsePathRecord(std::string_view record) {
  std::vector<std::string_view> levels;
  if (record.size() > kMaxPathRecordSize) record = record.substr(0, kMaxPathRecordSize);
  if (record.size() < kMinPathRecordSize) return levels;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(record.data());
  const std::uint16_t count = GetUInt16BE(bytes);
  // Levels begin after the 2-byte count, and each level takes 3 header bytes plus its name.
  std::size_t pos = 2;
  for (std::uint16_t i = 0; i < count; ++i) {
    // The reserved bytes and the length byte must lie inside the record.
    if (pos + 3 > record.size()) break;
    const std::size_t length = bytes[pos + 2];
    if (length == 0) break;
    const std::size_t nameStart = pos + 3;
    if (nameStart + length > record.size()) break;
    levels.push_back(record.substr(nameStart, length));
    pos = nameStart + length;
  }
  return levels;
}

}  // namespace cvs
