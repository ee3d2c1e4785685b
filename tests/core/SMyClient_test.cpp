/*
 * Checks the pure helpers behind a client session: nickname cleaning, id allocation, the user-flag
 * word built from away state and access bits, the display-name choice, and the per-address
 * connection flood guard. Access bits count from the top bit of byte 0, so 0x20 in byte 2 is bit
 * 18, 0x80 in byte 3 is bit 24 and 0x20 in byte 3 is bit 26.
 */
#include "core/SMyClient.h"

#include <gtest/gtest.h>

#include "core/FloodGuard.h"

namespace cvs {
namespace {

TEST(SMyClient, CleanNickname) {
  struct Case {
    std::string in, out;
  };
  // Bytes outside 0x20 to 0x7E, such as the accented byte, NUL, 0x1F and 0x7F, each become one
  // star while ~ stays; a 40-byte name is cut to 31 bytes and an empty one stays empty.
  const Case kCases[] = {
      {"Alice", "Alice"},
      {"Ren\xE9", "Ren*"},
      {std::string("a\0b\x1F\x7F~", 6), "a*b**~"},
      {std::string(40, 'x'), std::string(31, 'x')},
      {"", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(CleanNickname(c.in), c.out);
  }
}

TEST(SMyClient, IdsSkipZero) {
  std::uint16_t counter = 0;
  // Each call advances the counter and returns the new value; past 65535 it wraps to 1, so 0 is
  // never handed out.
  EXPECT_EQ(TakeNextClientId(counter), 1);
  counter = 65534;
  EXPECT_EQ(TakeNextClientId(counter), 65535);
  EXPECT_EQ(TakeNextClientId(counter), 1);  // the 65536th session
}

TEST(SMyClient, UserFlags) {
  SMyClient client;
  EXPECT_EQ(UserFlags(client), kUserFlagNoPrivileges);
  client.away = true;
  client.refusePrivateChat = true;
  client.access.bytes[2] = 0x20;  // bit 18 only
  EXPECT_EQ(UserFlags(client), kUserFlagAway | kUserFlagRefusesChat);
  client = SMyClient{};
  client.access.bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // With every byte 0xFF both privilege flags appear and the no-privileges flag is gone; clearing
  // bit 24 then removes only the administrator flag.
  EXPECT_EQ(UserFlags(client), kUserFlagCanDisconnect | kUserFlagAdministrator);
  client.access.bytes[3] &= static_cast<std::uint8_t>(~0x80);  // bit 24 gone: no longer an admin
  EXPECT_EQ(UserFlags(client), kUserFlagCanDisconnect);
}

TEST(SMyClient, DisplayNameRule) {
  SMyClient client;
  client.nickname = "Nick";
  ApplyDisplayNameRule(client, "Account Name");
  EXPECT_EQ(client.displayName, "Account Name");
  client.access.bytes[3] = 0x20;  // bit 26: use any name
  ApplyDisplayNameRule(client, "Account Name");
  EXPECT_EQ(client.displayName, "Nick");
}

TEST(FloodGuard, TwelfthConnectionWithinThirtySecondsTrips) {
  SMyFloodGuard guard;
  UIPv4 a{{10, 0, 0, 1}}, b{{10, 0, 0, 2}};
  // Calls at 100 to 110 are eleven from one address inside the window; the twelfth, at 111, trips.
  for (int i = 0; i < 11; ++i) EXPECT_FALSE(FloodGuardTrips(guard, a, 100 + i)) << i;
  EXPECT_TRUE(FloodGuardTrips(guard, a, 111));
  EXPECT_FALSE(FloodGuardTrips(guard, b, 112));  // another address starts a new run
  for (int i = 0; i < 11; ++i) FloodGuardTrips(guard, a, 200);
  // The run for a restarted at 200 after b broke the old one; at 230 the window has passed, so
  // this twelfth call does not trip.
  EXPECT_FALSE(FloodGuardTrips(guard, a, 230));  // 30 seconds after the run started
  EXPECT_FALSE(FloodGuardTrips(guard, a, 231));
}

}  // namespace
}  // namespace cvs
