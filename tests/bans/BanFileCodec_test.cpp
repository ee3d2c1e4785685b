/*
 * Checks the exact byte layout of the ban file and how damaged images decode. A file is a two-byte
 * version of 1 and a four-byte big-endian count. Each entry then has a 41-byte fixed part (active
 * byte, four address bytes, date length, 34 date bytes, note length) followed by as many note
 * bytes as the note length says. SampleList and SampleImage describe the same two entries, once as
 * structures and once as bytes.
 */
#include <gtest/gtest.h>

#include "bans/SMyPermBanInfo.h"
#include "log/DateTimeText.h"

namespace cvs {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }
Bytes Zeros(std::size_t n) { return Bytes(n, 0); }

std::vector<SMyPermBanInfo> SampleList() {
  SMyPermBanInfo first;
  first.address = {192, 168, 1, 20};
  SetBanDateText(first, "12/15/25 10:00:00");
  SetBanNote(first, "flood");
  SMyPermBanInfo second;
  second.active = 0;  // kept, not enforced
  second.address = {10, 0, 0, 1};
  second.dateLength = 2;
  second.dateText = {'a', 'b', 'c', 'd'};  // bytes past the length are kept as they stand
  second.dateText[33] = 0x7A;
  return {first, second};
}

Bytes SampleImage() {
  Bytes secondDate = Text("abcd");
  // The date field is always 34 bytes on disk, whatever the date length says.
  secondDate.resize(34, 0);
  secondDate[33] = 0x7A;
  return Concat({{0x00, 0x01, 0x00, 0x00, 0x00, 0x02},
                 {0x01, 192, 168, 1, 20, 17},
                 Text("12/15/25 10:00:00"),
                 Zeros(17),
                 {5},
                 Text("flood"),
                 {0x00, 10, 0, 0, 1, 2},
                 secondDate,
                 {0}});
}

TEST(BanFileCodec, FileImageIsExact) {
  EXPECT_EQ(EncodeBanFile(SampleList()), SampleImage());
  const SMyBanFileContent content = DecodeBanFile(SampleImage());
  EXPECT_EQ(content.state, BanFileState::kEntries);
  EXPECT_EQ(content.entries, SampleList());
  EXPECT_EQ(EncodeBanFile(content.entries), SampleImage());
}

TEST(BanFileCodec, DamagedFilesEndLoading) {
  const Bytes image = SampleImage();
  // The first entry ends after 6 header bytes, 41 fixed bytes and a 5-byte note; offset 40 past
  // that point is the second entry's note length.
  const std::size_t firstEnd = 6 + 41 + 5;
  Bytes longNote = image;
  longNote[firstEnd + 40] = 64;  // the second entry's note length
  Bytes bigCount = image;
  // Byte 2 is the count's high byte, which gives a count far above the two entries present.
  bigCount[2] = 0xFF;

  struct Case {
    const char* what;
    Bytes bytes;
    BanFileState state;
    std::size_t entries;
  };
  // Damage before the first complete entry yields no entries but still kEntries. A version other
  // than 1 is kWrongVersion, and a zero count is kNoEntries even with data after it. Otherwise
  // decoding keeps the entries read before the damage, which covers a note length above 63 and a
  // count larger than the data.
  const Case kCases[] = {
      {"empty file", {}, BanFileState::kEntries, 0},
      {"half a version", {0x00}, BanFileState::kEntries, 0},
      {"wrong version", Concat({{0x00, 0x02}, Bytes(image.begin() + 2, image.end())}),
       BanFileState::kWrongVersion, 0},
      {"short count", {0x00, 0x01, 0x00, 0x00}, BanFileState::kEntries, 0},
      {"count 0", {0x00, 0x01, 0x00, 0x00, 0x00, 0x00}, BanFileState::kNoEntries, 0},
      {"count 0 with data",
       Concat({{0x00, 0x01, 0, 0, 0, 0}, Bytes(image.begin() + 6, image.end())}),
       BanFileState::kNoEntries, 0},
      {"cut in fixed part", Bytes(image.begin(), image.begin() + 6 + 39), BanFileState::kEntries,
       0},
      {"cut in note", Bytes(image.begin(), image.begin() + firstEnd - 1), BanFileState::kEntries,
       0},
      {"cut in second entry", Bytes(image.begin(), image.end() - 1), BanFileState::kEntries, 1},
      {"note length 64", longNote, BanFileState::kEntries, 1},
      {"count above entries", bigCount, BanFileState::kEntries, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const SMyBanFileContent content = DecodeBanFile(c.bytes);
    EXPECT_EQ(content.state, c.state);
    ASSERT_EQ(content.entries.size(), c.entries);
    if (c.entries > 0) {
      EXPECT_EQ(content.entries[0], SampleList()[0]);
    }
  }
}

TEST(BanFileCodec, TextsAreCutAndReadWithinTheirFields) {
  SMyPermBanInfo info;
  SetBanDateText(info, std::string(40, 'd'));
  SetBanNote(info, std::string(70, 'n'));
  EXPECT_EQ(BanDateText(info), std::string(32, 'd'));
  EXPECT_EQ(BanNote(info), std::string(63, 'n'));

  // With lengths past their fields, the date is read as all 34 stored bytes and the note is capped
  // at 63.
  info.dateLength = 255;
  info.noteLength = 255;
  EXPECT_EQ(BanDateText(info).size(), 34u);
  EXPECT_EQ(BanNote(info).size(), 63u);
  const Bytes image = EncodeBanFile(std::vector<SMyPermBanInfo>{info});
  EXPECT_EQ(image.size(), 6u + 41 + 63);  // written as 63
  EXPECT_EQ(image[6 + 40], 63);
}

TEST(BanFileCodec, NewBanCarriesDateAndNote) {
  const std::time_t when = 1765800000;
  const SMyPermBanInfo ban = MakePermBan({1, 2, 3, 4}, "spam", when);
  EXPECT_EQ(ban.active, 1);
  EXPECT_EQ(ban.address, (BanAddress{1, 2, 3, 4}));
  // The date text is the short date-time text, cut to 32 bytes as SetBanDateText does.
  EXPECT_EQ(BanDateText(ban), ShortDateTimeText(when).substr(0, 32));
  EXPECT_EQ(BanNote(ban), "spam");
}

}  // namespace
}  // namespace cvs
