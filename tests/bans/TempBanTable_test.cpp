#include "bans/TempBanTable.h"

#include <gtest/gtest.h>

namespace cvs {
namespace {

constexpr BanAddress kA{10, 0, 0, 1};
constexpr BanAddress kB{10, 0, 0, 2};

BanAddress Numbered(int i) { return {192, 168, 0, static_cast<std::uint8_t>(i)}; }

TEST(TempBanTable, ExpiresWhenMoreThan1800SecondsHavePassed) {
  struct Case {
    std::uint32_t banTime;
    std::uint32_t checkTime;
    bool banned;
  };
  constexpr Case kCases[] = {
      {5000, 5000, true},
      {5000, 6800, true},
      {5000, 6801, false},
      {0xFFFFFF00u, 0x00000100u, true},   // server seconds wrap
      {0xFFFFFF00u, 0x00000700u, false},  // 2048 seconds later
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.checkTime);
    CMyTempBanTable table;
    table.AddTemporaryBan(kA, c.banTime);
    EXPECT_EQ(table.IsTemporarilyBanned(kA, c.checkTime), c.banned);
    EXPECT_EQ(table.Count(), c.banned ? 1u : 0u);  // expired entries are purged
    EXPECT_FALSE(table.IsTemporarilyBanned(kB, c.checkTime));
  }
}

TEST(TempBanTable, OldestGivesWayWhenFull) {
  CMyTempBanTable table;
  for (int i = 0; i < 33; ++i) table.AddTemporaryBan(Numbered(i), 1000);
  EXPECT_EQ(table.Count(), 32u);
  EXPECT_FALSE(table.IsTemporarilyBanned(Numbered(0), 1000));
  for (int i = 1; i < 33; ++i) EXPECT_TRUE(table.IsTemporarilyBanned(Numbered(i), 1000)) << i;
}

TEST(TempBanTable, DuplicatesTakeTheirOwnEntries) {
  CMyTempBanTable table;
  table.AddTemporaryBan(kA, 1000);
  table.AddTemporaryBan(kB, 1500);
  table.AddTemporaryBan(kA, 2000);
  EXPECT_EQ(table.Count(), 3u);
  // At 3000 the first ban of A has expired; the second still holds, B's too.
  EXPECT_TRUE(table.IsTemporarilyBanned(kA, 3000));
  EXPECT_EQ(table.Count(), 2u);
  // Only the expired entries in the middle and at the start go; the order is kept.
  EXPECT_FALSE(table.IsTemporarilyBanned(kB, 3301));
  EXPECT_TRUE(table.IsTemporarilyBanned(kA, 3301));
  EXPECT_EQ(table.Count(), 1u);
}

}  // namespace
}  // namespace cvs
