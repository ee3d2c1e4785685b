/*
 * Tests the UDP tracker datagram builder: exact bytes for a small example, length caps on long
 * texts, and one datagram for each configured tracker. It also tests parsing of tracker addresses
 * into a host and a port.
 */
#include "tracker/TrackerDatagram.h"

#include <gtest/gtest.h>

namespace cvs {
namespace {

TEST(TrackerDatagram, AlphaExample) {
  std::string bytes = BuildTrackerDatagram(5500, 3, 0x11223344, "Alpha", "Test", "");
  const std::string expected(
      "\x00\x01\x15\x7C\x00\x03\x00\x00"
      "\x44\x33\x22\x11"  // tracker id, little-endian
      "\x05"
      "Alpha"
      "\x04"
      "Test"
      "\x00",
      24);
  EXPECT_EQ(bytes, expected);
}

TEST(TrackerDatagram, LongTextsAreCutToTheCeiling) {
  // The session count 0x12345 is kept only as its low 16 bits. Each text is cut and preceded by a
  // length byte. The name gets 31 bytes, with its length at 12, so the description's length sits
  // at 12 + 1 + 31 = 44. The description gets 127 bytes, so the password's length sits at 44 + 128
  // = 172. The password's 31 bytes then fill the datagram from 173 to its end, 204 bytes in all.
  std::string bytes = BuildTrackerDatagram(65535, 0x12345, 1, std::string(255, 'n'),
                                           std::string(255, 'd'), std::string(255, 'p'));
  ASSERT_EQ(bytes.size(), kMaxTrackerDatagramSize);
  EXPECT_EQ(bytes.substr(4, 2), "\x23\x45");  // low 16 bits of the session count
  EXPECT_EQ(bytes[12], 31);
  EXPECT_EQ(bytes[12 + 32], 127);
  EXPECT_EQ(bytes[12 + 32 + 128], 31);
  EXPECT_EQ(bytes.substr(173), std::string(31, 'p'));
}

TEST(TrackerDatagram, OnePerConfiguredTrackerWithItsOwnPassword) {
  SMyServerPrefs prefs;
  prefs.SetOption(prefListWithTrackers, true);
  prefs.serverName = "Alpha";
  prefs.serverDescription = "Test";
  prefs.trackerId = 7;
  prefs.trackers[0] = {"t1.example", 5499, "spare", "one"};
  prefs.trackers[2] = {"t3.example:5498", 0, "", "three"};

  // Only slots 0 and 2 are filled, so two datagrams come back, in slot order. Each uses its own
  // tracker's password from the fourth member, and each keeps the address text as configured.
  std::vector<SMyTrackerDatagram> batch = BuildTrackerDatagrams(prefs, 5500, 3);
  ASSERT_EQ(batch.size(), 2u);
  EXPECT_EQ(batch[0].address, "t1.example");
  EXPECT_EQ(batch[0].defaultPort, 5499);
  EXPECT_EQ(batch[0].bytes, BuildTrackerDatagram(5500, 3, 7, "Alpha", "Test", "one"));
  EXPECT_EQ(batch[1].address, "t3.example:5498");
  EXPECT_EQ(batch[1].bytes, BuildTrackerDatagram(5500, 3, 7, "Alpha", "Test", "three"));

  // An empty server name, or the tracker option switched off, yields no datagrams.
  prefs.serverName.clear();
  EXPECT_TRUE(BuildTrackerDatagrams(prefs, 5500, 3).empty());
  prefs.serverName = "Alpha";
  prefs.SetOption(prefListWithTrackers, false);
  EXPECT_TRUE(BuildTrackerDatagrams(prefs, 5500, 3).empty());
}

TEST(TrackerDatagram, ParseAddress) {
  struct Case {
    std::string_view address;
    std::optional<SMyTrackerDestination> expected;
  };
  const Case kCases[] = {
      {"t.example:5498", SMyTrackerDestination{"t.example", 5498}},
      {"t.example", SMyTrackerDestination{"t.example", 5499}},
      {"10.0.0.1:65535", SMyTrackerDestination{"10.0.0.1", 65535}},
      {"t.example:", std::nullopt},
      {"t.example:0", std::nullopt},
      {"t.example:65536", std::nullopt},
      {"t.example:12ab", std::nullopt},
      {":5498", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.address));
    // The default port comes from TrackerDefaultPort for each text. An empty host, an empty port,
    // port 0, a port above 65535 or a port with letters gives nullopt.
    EXPECT_EQ(ParseTrackerAddress(c.address, TrackerDefaultPort(c.address)), c.expected);
  }
  // A nonzero default port wins over a port in the text.
  EXPECT_EQ(ParseTrackerAddress("t.example:2000", 5499),
            (SMyTrackerDestination{"t.example", 5499}));
}

}  // namespace
}  // namespace cvs
