/*
 * Checks the 64-bit access set layout: bit b lives in byte b / 8 under mask 0x80 >> (b % 8), so
 * bit 27 is in byte 3 under mask 0x10. Also checks the head-admin preset, and that
 * HasHeadAdminAccess accepts any superset of it.
 */
#include "accounts/SMyAccessSet.h"

#include <gtest/gtest.h>

#include "accounts/AccessBits.h"

namespace cvs {
namespace {

TEST(SMyAccessSet, BitLayout) {
  struct Case {
    int bit;
    std::size_t byte;
    std::uint8_t mask;
  };
  constexpr Case kCases[] = {
      {0, 0, 0x80}, {7, 0, 0x01}, {8, 1, 0x80}, {27, 3, 0x10}, {40, 5, 0x80}, {63, 7, 0x01},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bit);
    SMyAccessSet set;
    SetAccess(set, c.bit, true);
    SMyAccessSet expected;
    expected.bytes[c.byte] = c.mask;
    EXPECT_EQ(set, expected);
    EXPECT_TRUE(HasAccess(set, c.bit));

    // Clearing one bit leaves every other bit as it was.
    SMyAccessSet full;
    full.bytes.fill(0xFF);
    SetAccess(full, c.bit, false);
    EXPECT_FALSE(HasAccess(full, c.bit));
    for (int other = 0; other < 64; ++other) {
      if (other != c.bit) {
        EXPECT_TRUE(HasAccess(full, other)) << other;
      }
    }
  }
}

TEST(SMyAccessSet, HeadAdminSetLeavesOutNeverTestedBitsAndNoAgreement) {
  const SMyAccessSet head = HeadAdminAccessSet();
  const SMyAccessSet expected{{0xFF, 0xF3, 0xCF, 0xEF, 0xFF, 0x80, 0x00, 0x00}};
  EXPECT_EQ(head, expected);
  EXPECT_FALSE(HasAccess(head, accNoAgreement));
  EXPECT_TRUE(HasHeadAdminAccess(head));

  SMyAccessSet more = head;  // extra bits do not matter
  SetAccess(more, accNoAgreement, true);
  SetAccess(more, 63, true);
  EXPECT_TRUE(HasHeadAdminAccess(more));

  // Removing a single preset bit is enough to lose head-admin status.
  SMyAccessSet less = head;
  SetAccess(less, accSendMessage, false);
  EXPECT_FALSE(HasHeadAdminAccess(less));
}

}  // namespace
}  // namespace cvs
