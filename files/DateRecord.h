// files/DateRecord.h
// The 8-byte date record of file information and news articles, big-endian on the wire:
//   year (16-bit), milliseconds (16-bit), seconds since 1 January 00:00:00 of that year (32-bit).
#pragma once

#include <cstdint>
#include <string>

namespace cvs {

inline constexpr std::size_t kDateRecordSize = 8;

struct SMyDateRecord {
  std::uint16_t year = 1997;
  std::uint16_t milliseconds = 0;
  std::uint32_t seconds = 0;
  friend bool operator==(const SMyDateRecord&, const SMyDateRecord&) = default;
};

// The record that stands for a time that cannot be converted: 1997, 0, 0.
inline constexpr SMyDateRecord kUnknownDate{1997, 0, 0};

// Returns the record of the UTC time `unixSeconds` (seconds since 1970-01-01 00:00:00 UTC) plus
// `milliseconds` (only values below 1000 are kept). The seconds count is that of the day of the
// year, a common year's months and one day more after February in leap years. Times before the
// year 1601 or after the year 30827 cannot be converted and give kUnknownDate. Never raises.
SMyDateRecord DateRecordFromUnixTime(std::int64_t unixSeconds, std::uint32_t milliseconds = 0);

// Appends the 8 big-endian bytes of `date` to `out`.
void EncodeDateRecord(const SMyDateRecord& date, std::string& out);

// Reads a record from the 8 bytes at `bytes`.  REQUIRES: 8 readable bytes at `bytes`.
SMyDateRecord DecodeDateRecord(const std::uint8_t* bytes);

}  // namespace cvs
