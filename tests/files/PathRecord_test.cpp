/*
 * Checks how ParsePathRecord splits a record into level names, given as string views. Parsing
 * stops at whichever comes first: the declared count, a level that runs past the data, a zero
 * length byte, or kMaxPathRecordSize bytes. Level bytes are passed through unchanged.
 */
#include "files/PathRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/RecordBuilder.h"

namespace cvs {
namespace {

std::string Record(std::uint16_t count, const std::vector<std::string>& levels) {
  return testing::PathRecordWithCount(count, levels);
}

std::vector<std::string> Levels(std::string_view record) {
  std::vector<std::string> out;
  for (std::string_view level : ParsePathRecord(record)) out.emplace_back(level);
  return out;
}

TEST(PathRecord, ParseTable) {
  using V = std::vector<std::string>;
  std::string cutSecond = Record(3, {"first", "second"});
  // cutSecond is 2 + 8 + 9 = 19 bytes; dropping 2 leaves the second length byte claiming 6 name
  // bytes with only 4 present.
  cutSecond.resize(cutSecond.size() - 2);  // the second level runs past the end
  std::string zeroLength = Record(3, {"a"});
  // Three zero bytes give two reserved bytes and a zero length, followed by a well-formed level b
  // that must not be reached.
  zeroLength += std::string("\0\0\0", 3) + Record(0, {"b"}).substr(2);
  std::string reservedAtEnd = Record(2, {"abc"}) + std::string("\0", 1);
  std::string lengthOnly = Record(2, {"abc"}) + std::string("\0\0", 2);
  struct Case {
    const char* label;
    std::string record;
    V levels;
  };
  // Levels past the count are ignored, and a count larger than the levels present stops quietly
  // when the data ends. The 5-byte prefix of a count-3 record carries a level header but no name
  // bytes, so it yields no levels.
  const Case kCases[] = {
      {"empty", "", {}},
      {"5 bytes with a count of 3 is the root", Record(3, {"ab"}).substr(0, 5), {}},
      {"count 0", Record(0, {"abc", "def"}), {}},
      {"one level", Record(1, {"a"}), {"a"}},
      {"count below the levels present", Record(1, {"x", "y"}), {"x"}},
      {"count above the levels present", Record(5, {"x", "y"}), {"x", "y"}},
      {"second level runs past the end", cutSecond, {"first"}},
      {"zero length byte stops", zeroLength, {"a"}},
      {"reserved bytes reach the end", reservedAtEnd, {"abc"}},
      {"length byte missing", lengthOnly, {"abc"}},
      {"bytes kept as sent",
       Record(2, {"a..b", std::string("x\0/\\\xD2", 5)}),
       {"a..b", std::string("x\0/\\\xD2", 5)}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Levels(c.record), c.levels);
  }
}

TEST(PathRecord, BytesBeyond2048AreNotSeen) {
  // 8 levels of 255 bytes make 2 + 8 * 258 = 2066 bytes; the 8th level ends past 2048.
  std::vector<std::string> names;
  // Each 255-byte level takes 258 bytes, so the 7th ends at 2 + 7 × 258 = 1808 and the 8th at
  // 2066.
  for (char c = 'a'; c < 'a' + 8; ++c) names.emplace_back(255, c);
  const std::string record = Record(8, names);
  ASSERT_GT(record.size(), kMaxPathRecordSize);
  const auto levels = ParsePathRecord(record);
  ASSERT_EQ(levels.size(), 7u);
  EXPECT_EQ(levels.back(), std::string(255, 'g'));
  // A record that ends exactly at 2048 keeps its last level.
  names.back().resize(255 - 18);
  EXPECT_EQ(ParsePathRecord(Record(8, names)).size(), 8u);
}

}  // namespace
}  // namespace cvs
