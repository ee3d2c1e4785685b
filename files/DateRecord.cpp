// files/DateRecord.cpp
#include "files/DateRecord.h"

#include "core/Coding.h"

namespace cvs {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// Cumulative seconds before each month of a common year. For example, March is 59 days × 86400 =
// 5097600.
constexpr std::uint32_t kSecondsBeforeMonth[12] = {0,        2678400,  5097600,  7776000,
                                                   10368000, 13046400, 15638400, 18316800,
                                                   20995200, 23587200, 26265600, 28857600};

bool IsLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Gregorian calendar date of a day count since 1970-01-01 (H. Hinnant's civil_from_days).
void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
  // Shifts the count so that day 0 is 0000-03-01, making leap days fall at the end of each
  // 400-year era of 146097 days.
  days += 719468;
  // Floor division, so negative day counts fall in the earlier era.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // mp counts months from March = 0, which is why month 3 comes from mp 0.
  const unsigned mp = (5 * dayOfYear + 2) / 153;
  day = dayOfYear - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the next civil year in this March-based count.
  year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

SMyDateRecord DateRecordFromUnixTime(std::int64_t unixSeconds, std::uint32_t milliseconds) {
  // Bound the input before any arithmetic: about +-1e7 years keeps every product in range.
  constexpr std::int64_t kLimit = std::int64_t{1} << 48;
  if (unixSeconds > kLimit || unixSeconds < -kLimit) return kUnknownDate;
  // Division truncates toward zero, so -1 gives days 0 and second -1. The fix-up turns this into
  // days -1 and second 86399, which is 1969-12-31 23:59:59.
  std::int64_t days = unixSeconds / kSecondsPerDay;
  std::int64_t secondOfDay = unixSeconds % kSecondsPerDay;
  if (secondOfDay < 0) {
    secondOfDay += kSecondsPerDay;
    --days;
  }
  std::int64_t year = 0;
  unsigned month = 0;
  unsigned day = 0;
  CivilFromDays(days, year, month, day);
  if (year < 1601 || year > 30827) return kUnknownDate;
  // For 2000-03-01 00:00:00: 0 + 5097600 + 0, plus 86400 for the leap year, gives 5184000 (60
  // days). The largest value, the last second of a leap year, is 31622399 and fits in 32 bits.
  std::uint32_t seconds =
      (day - 1) * 86400u + kSecondsBeforeMonth[month - 1] + static_cast<std::uint32_t>(secondOfDay);
  if (month > 2 && IsLeapYear(year)) seconds += 86400u;
  SMyDateRecord date;
  date.year = static_cast<std::uint16_t>(year);
  // Milliseconds of 1000 or more are stored as 0.
  date.milliseconds = static_cast<std::uint16_t>(milliseconds < 1000 ? milliseconds : 0);
  date.seconds = seconds;
  return date;
}

void EncodeDateRecord(const SMyDateRecord& date, std::string& out) {
  // The order year, milliseconds, seconds matches the offsets 0, 2 and 4 read by DecodeDateRecord.
  AppendUInt16BE(out, date.year);
  AppendUInt16BE(out, date.milliseconds);
  AppendUInt32BE(out, date.seconds);
}

SMyDateRecord DecodeDateRecord(const std::uint8_t* bytes) {
  return SMyDateRecord{GetUInt16BE(bytes), GetUInt16BE(bytes + 2), GetUInt32BE(bytes + 4)};
}

}  // namespace cvs
