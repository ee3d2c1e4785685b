/*
 * Checks conversion from Unix seconds plus milliseconds to a date record of year, milliseconds and
 * seconds since the start of that year, and the record's big-endian encoding and decoding.
 */
#include "files/DateRecord.h"

#include <gtest/gtest.h>

#include "core/Coding.h"

namespace cvs {
namespace {

TEST(DateRecord, FromUnixTime) {
  struct Case {
    const char* label;
    std::int64_t unix;
    std::uint32_t ms;
    SMyDateRecord date;
  };
  // 1 March 2000 lies 60 days into a leap year, 60 × 86400 = 5184000 seconds, against 59 days
  // (5097600) in 2001; times before 1601, far ahead or at INT64_MIN give kUnknownDate, and 1000 ms
  // is dropped to 0.
  const Case kCases[] = {
      {"1 March 2000, leap year", 951868800, 0, {2000, 0, 5184000}},
      {"1 March 2001, common year", 983404800, 0, {2001, 0, 5097600}},
      {"29 Feb 2000 23:59:59", 951868799, 0, {2000, 0, 5183999}},
      {"epoch", 0, 0, {1970, 0, 0}},
      {"31 Dec 1999 23:59:59 with ms", 946684799, 250, {1999, 250, 31535999}},
      {"31 Dec 2000 (leap) 12:00", 978264000, 0, {2000, 0, 31579200}},
      {"before 1970", -86400, 0, {1969, 0, 31449600}},
      {"1 Jan 1601", -11644473600, 0, {1601, 0, 0}},
      {"before 1601", -11644473601, 0, kUnknownDate},
      {"far future", std::int64_t{1} << 40, 0, kUnknownDate},
      {"huge negative", INT64_MIN, 0, kUnknownDate},
      {"ms out of range dropped", 0, 1000, {1970, 0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(DateRecordFromUnixTime(c.unix, c.ms), c.date);
  }
}

TEST(DateRecord, EncodeDecodeBigEndian) {
  std::string out;
  EncodeDateRecord({2000, 0x0102, 5184000}, out);
  // Year 2000 is 0x07D0, then 0x0102, then 5184000 as 0x004F1A00, each most significant byte
  // first.
  EXPECT_EQ(out, std::string("\x07\xD0\x01\x02\x00\x4F\x1A\x00", 8));
  EXPECT_EQ(DecodeDateRecord(Bytes(out)), (SMyDateRecord{2000, 0x0102, 5184000}));
}

}  // namespace
}  // namespace cvs
