/*
 * Tests the preferences codec. DecodePrefs turns version-4 or version-5 bytes into an
 * SMyServerPrefs, or gives nothing. EncodePrefs writes version 5. RepairPrefs replaces zero or
 * empty values. Hand-built files from FileBytes give each fixed field a recognisable value, and
 * the decoded record is compared field by field, re-encoded and decoded again. Refusals are
 * checked for short input, foreign versions and every truncation, and text limits are checked in
 * both directions.
 */
#include "config/PrefsCodec.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "config/PrefsFormat.h"

namespace cvs {
namespace {

// Builds a Pascal string: one length byte, then the text, so callers keep every text at 255 bytes
// or less.
std::string PString(std::string_view text) {
  return std::string(1, static_cast<char>(text.size())) + std::string(text);
}

// clang-format off
// A hand-made file: the fixed part with recognisable values, then the given strings.
std::string FileBytes(std::uint16_t version, std::initializer_list<std::string_view> strings) {
  // The fixed part is 28 bytes up to here: version, visibility and three 8-byte rectangles.
  std::string b = {
      static_cast<char>(version >> 8), static_cast<char>(version), 0, 5,  // version, visibility
      0, 1, 0, 2, 0, 3, 0, 4,                                            // toolbar
      '\xFF', '\xFF', '\x80', 0, 0x7F, '\xFF', 0, 0,                     // log: -1, -32768, 32767, 0
      0, 0, 0, 0, 0, 0, 0, 9,                                            // statistics
  };
  // 26 zero bytes fill the reserved block, bringing the offset to 54.
  b.append(26, '\0');
  b += std::string{0, 0, '\xC0', '\xA8', 1, 2, 0, 0, 0, '\x83'};  // 0 per address, 192.168.1.2, flags
  // After these 12 bytes the fixed part ends at offset 76. Port 0x157C is 5500, the shortcut byte
  // at offset 70 holds 2 with a zero byte after it, and the tracker id fills the last four bytes.
  b += std::string{0x15, 0x7C, 0, 7, 0, 3, 2, 0, 0x12, 0x34, 0x56, 0x78};  // 5500, 7, 3, shortcut
  // The strings follow in file order straight after the fixed part.
  for (std::string_view s : strings) b += PString(s);
  return b;
}

// The strings of a version-5 file with every text set (reserved strings filled to show they are
// skipped).
std::string FullVersion5() {
  // Twenty-five strings: three reserved, the server name, a fourth reserved, then the description,
  // admin login, banner file, link and URL, then address, spare and password for each of the five
  // trackers.
  return FileBytes(5, {"r1", "r2", "r3", "Alpha", "r4", "Test server", "boss", "banner.gif",
                       "http://link", "http://url", "t1.example:5498", "sp1", "pw1", "", "", "",
                       "t3.example", "", "pw3", "", "", "", "", "", ""});
}

// clang-format on

TEST(PrefsCodec, DecodesEveryField) {
  std::optional<SMyServerPrefs> prefs = DecodePrefs(FullVersion5());
  ASSERT_TRUE(prefs);
  EXPECT_EQ(prefs->windowVisibility, 5);
  EXPECT_EQ(prefs->windowRects[0], (SMyRect16{1, 2, 3, 4}));
  EXPECT_EQ(prefs->windowRects[1], (SMyRect16{-1, -32768, 32767, 0}));
  EXPECT_EQ(prefs->windowRects[2], (SMyRect16{0, 0, 0, 9}));
  EXPECT_EQ(prefs->maxConnectionsPerAddress, 0);  // no limit, kept
  EXPECT_EQ(prefs->serverAddress, (std::array<std::uint8_t, 4>{192, 168, 1, 2}));
  EXPECT_EQ(prefs->options, 0x83u);
  EXPECT_EQ(prefs->serverPort, 5500);
  EXPECT_EQ(prefs->maxDownloads, 7);
  EXPECT_EQ(prefs->maxDownloadsPerClient, 3);
  EXPECT_TRUE(prefs->shortcutPrompts);  // any nonzero byte
  EXPECT_EQ(prefs->trackerId, 0x12345678u);
  EXPECT_EQ(prefs->serverName, "Alpha");
  EXPECT_EQ(prefs->serverDescription, "Test server");
  EXPECT_EQ(prefs->adminLogin, "boss");
  EXPECT_EQ(prefs->bannerFile, "banner.gif");
  EXPECT_EQ(prefs->bannerLink, "http://link");
  EXPECT_EQ(prefs->bannerUrl, "http://url");
  // A tracker address that carries its own :port decodes with defaultPort 0, while an empty or
  // bare address gets 5499, as the next two entries show.
  EXPECT_EQ(prefs->trackers[0], (SMyTrackerEntry{"t1.example:5498", 0, "sp1", "pw1"}));
  EXPECT_EQ(prefs->trackers[1], (SMyTrackerEntry{"", 5499, "", ""}));
  EXPECT_EQ(prefs->trackers[2], (SMyTrackerEntry{"t3.example", 5499, "", "pw3"}));
}

// A version-4 file has 20 strings: the same ten leading ones, then only an address and a password
// per tracker.
TEST(PrefsCodec, Version4ReadsWithoutSpareAndWritesBackAs5) {
  std::string v4 = FileBytes(
      4,
      {"",    "", "", "Alpha", "", "Desc", "admin", "", "", "", "t1.example", "pw1", "t2.example:1",
       "pw2", "", "", "",      "", "",     ""});
  std::optional<SMyServerPrefs> prefs = DecodePrefs(v4);
  ASSERT_TRUE(prefs);
  // The bare host gets 5499 and the host with :1 gets 0, the same rule as in version 5.
  EXPECT_EQ(prefs->trackers[0], (SMyTrackerEntry{"t1.example", 5499, "", "pw1"}));
  EXPECT_EQ(prefs->trackers[1], (SMyTrackerEntry{"t2.example:1", 0, "", "pw2"}));

  std::string v5 = EncodePrefs(*prefs);
  // The re-encoded file starts with version 5, high byte first, as FileBytes wrote it.
  EXPECT_EQ(v5.substr(0, 2), std::string("\0\5", 2));
  // Version 5 adds one empty spare string per tracker entry; the rest is the same bytes.
  EXPECT_EQ(v5.size(), v4.size() + kTrackerCount);
  // The hand-made shortcut byte was 2, and the encoder writes a true flag back as 1. The copy is
  // patched first so that the 74 fixed bytes after the version compare equal.
  v4[kPrefsShortcutPromptsOffset] = 1;  // the hand-made 2 is written back as 1
  EXPECT_EQ(v5.substr(2, 74), v4.substr(2, 74));
  EXPECT_EQ(DecodePrefs(v5), prefs);
}

TEST(PrefsCodec, EncodeWritesReservedFieldsEmptyAndRoundTrips) {
  std::optional<SMyServerPrefs> prefs = DecodePrefs(FullVersion5());
  ASSERT_TRUE(prefs);
  std::string bytes = EncodePrefs(*prefs);
  // The reserved block and the byte after the shortcut flag are written as zeros, and the flag
  // itself as 1.
  EXPECT_EQ(bytes.substr(kPrefsReservedOffset, kPrefsReservedSize), std::string(26, '\0'));
  EXPECT_EQ(bytes[71], '\0');
  EXPECT_EQ(bytes[kPrefsShortcutPromptsOffset], '\1');
  // The three reserved strings before the name come out empty, so the strings start with three
  // zero length bytes, then 5 and Alpha.
  EXPECT_EQ(bytes.substr(kPrefsStringsOffset, 9), std::string("\0\0\0\5Alpha", 9));
  EXPECT_EQ(DecodePrefs(bytes), prefs);
  // Only the reserved strings differ from the hand-made file.
  EXPECT_EQ(bytes.size(), FullVersion5().size() - 8);
}

// A default-constructed record must still reach kPrefsMinSize, because a file under that size is
// refused on load.
TEST(PrefsCodec, DefaultRecordEncodesToAtLeastTheMinimumSize) {
  std::string bytes = EncodePrefs(SMyServerPrefs{});
  EXPECT_GE(bytes.size(), kPrefsMinSize);
  EXPECT_EQ(DecodePrefs(bytes), SMyServerPrefs{});
}

TEST(PrefsCodec, RefusesShortUnknownVersionAndTruncatedData) {
  std::string full = EncodePrefs(*DecodePrefs(FullVersion5()));
  EXPECT_FALSE(DecodePrefs(""));
  EXPECT_FALSE(DecodePrefs(full.substr(0, kPrefsMinSize - 1)));
  // Versions other than 4 and 5 are refused, including 0x0500, which is 5 with its two bytes
  // swapped.
  for (int version : {0, 3, 6, 0x0500}) {
    std::string other = full;
    other[0] = static_cast<char>(version >> 8);
    other[1] = static_cast<char>(version);
    EXPECT_FALSE(DecodePrefs(other)) << version;
  }
  // Cut anywhere, some string's length byte or contents lie past the end: never a partial load.
  for (std::size_t size = kPrefsMinSize; size < full.size(); ++size) {
    // Every prefix from the minimum size up to one byte short is refused, so a cut inside a string
    // or at a boundary between strings is caught.
    EXPECT_FALSE(DecodePrefs(full.substr(0, size))) << size;
  }
  // Bytes after a complete record are ignored.
  EXPECT_TRUE(DecodePrefs(full + "extra"));
}

// Three empty reserved strings, then a name whose length byte says 31 with only five bytes behind
// it.
TEST(PrefsCodec, ServerNameRunningPastTheEndGivesNothing) {
  std::string bytes = FileBytes(5, {"", "", ""}) +
                      "\x1F"
                      "Alpha";  // says 31, holds 5
  // Padding only lifts the data to the minimum size, so the refusal must come from reading the
  // strings, not from the size check.
  bytes.resize(std::max(bytes.size(), kPrefsMinSize), 'x');
  EXPECT_FALSE(DecodePrefs(bytes));
}

// Thirteen 255-byte strings fill every slot up to the first tracker's password. Each is cut to its
// field's limit: 31 for name, login, spare and password, and 127 for description and banner file.
// The link, URL and tracker address keep all 255 bytes.
TEST(PrefsCodec, LongTextsAreCutToTheirLimitsWhileAddressesStayWhole) {
  const std::string s255(255, 'a');
  std::string bytes =
      FileBytes(5, {s255, s255, s255, s255, s255, s255, s255, s255, s255, s255, s255, s255, s255,
                    "",   "",   "",   "",   "",   "",   "",   "",   "",   "",   "",   ""});
  std::optional<SMyServerPrefs> prefs = DecodePrefs(bytes);
  ASSERT_TRUE(prefs);
  EXPECT_EQ(prefs->serverName.size(), 31u);
  EXPECT_EQ(prefs->serverDescription.size(), 127u);
  EXPECT_EQ(prefs->adminLogin.size(), 31u);
  EXPECT_EQ(prefs->bannerFile.size(), 127u);
  EXPECT_EQ(prefs->bannerLink.size(), 255u);
  EXPECT_EQ(prefs->bannerUrl.size(), 255u);
  EXPECT_EQ(prefs->trackers[0].address.size(), 255u);
  EXPECT_EQ(prefs->trackers[0].spare.size(), 31u);
  EXPECT_EQ(prefs->trackers[0].password.size(), 31u);
}

// EncodePrefs applies the same limits: a 40-byte name comes back as 31 bytes, and a 300-byte
// tracker address as 255, which also fits one length byte.
TEST(PrefsCodec, EncodeCutsOverlongTexts) {
  SMyServerPrefs prefs;
  prefs.serverName = std::string(40, 'n');
  prefs.trackers[4].address = std::string(300, 'a');
  std::optional<SMyServerPrefs> back = DecodePrefs(EncodePrefs(prefs));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->serverName, std::string(31, 'n'));
  EXPECT_EQ(back->trackers[4].address, std::string(255, 'a'));
}

// The second argument of RepairPrefs is the id used when the record's tracker id is unset; here it
// is 77.
TEST(PrefsRepair, RepairsEveryZeroOrEmptyValue) {
  SMyServerPrefs prefs;
  prefs.serverPort = 0;
  prefs.maxDownloads = 0;
  prefs.maxDownloadsPerClient = 0;
  prefs.maxConnectionsPerAddress = 0;
  prefs.adminLogin.clear();
  // A tracker with an empty address is replaced by the default host on 5499, and its spare and
  // password are cleared with it.
  prefs.trackers[0] = {"", 0, "spare", "secret"};
  prefs.trackers[1] = {"host:1", 5499, "", ""};
  RepairPrefs(prefs, 77);
  EXPECT_EQ(prefs.trackerId, 77u);
  EXPECT_EQ(prefs.serverPort, 5500);
  EXPECT_EQ(prefs.maxDownloads, 100);
  EXPECT_EQ(prefs.maxDownloadsPerClient, 10);
  EXPECT_EQ(prefs.maxConnectionsPerAddress, 0);  // means no limit
  EXPECT_EQ(prefs.adminLogin, "admin");
  EXPECT_EQ(prefs.trackers[0], (SMyTrackerEntry{std::string(kDefaultTrackerHost), 5499, "", ""}));
  // A 5499 default port on an address that names its own port is reset to 0.
  EXPECT_EQ(prefs.trackers[1].defaultPort, 0);

  prefs.trackerId = 5;
  RepairPrefs(prefs, 99);
  EXPECT_EQ(prefs.trackerId, 5u);  // a set id is kept
}

}  // namespace
}  // namespace cvs
