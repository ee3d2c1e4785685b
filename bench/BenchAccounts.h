// bench/BenchAccounts.h
// The numbered accounts of the logins load: login <prefix><n> and password "pw"<n>, with n
// written in decimal, zero-padded to four digits (more when the range needs them), so
// cvs_bench_account and cvs_loadgen agree on them without a list.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace cvs::bench {

inline constexpr std::string_view kDefaultAccountPrefix = "user";
inline constexpr std::uint32_t kDefaultAccountCount = 1000;

// Returns `index` zero-padded to the width of the largest index of a range of `count` (at least
// four digits).  REQUIRES: index < count.
inline std::string AccountNumber(std::uint32_t index, std::uint32_t count) {
  std::size_t width = std::max<std::size_t>(4, std::to_string(count - 1).size());
  std::string digits = std::to_string(index);
  return std::string(width - std::min(width, digits.size()), '0') + digits;
}

inline std::string NumberedLogin(std::string_view prefix, std::uint32_t index,
                                 std::uint32_t count) {
  return std::string(prefix) + AccountNumber(index, count);
}

inline std::string NumberedPassword(std::uint32_t index, std::uint32_t count) {
  return "pw" + AccountNumber(index, count);
}

}  // namespace cvs::bench
