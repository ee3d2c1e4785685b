// accounts/SMyAccessSet.h
// The 8-byte access-privilege set of an account. Bit N is in byte N / 8 under the mask
// 0x80 >> (N % 8): bit 0 is the most significant bit of byte 0, bit 27 is mask 0x10 of byte 3.
// The same 8 bytes are stored in the account record, travel in field 110 and sit in every
// session. A plain value: copy it freely. The meaning of each bit is in accounts/AccessBits.h.
#pragma once

#include <array>
#include <cstdint>

namespace cvs {

struct SMyAccessSet {
  std::array<std::uint8_t, 8> bytes{};

  friend bool operator==(const SMyAccessSet&, const SMyAccessSet&) = default;
};

// Returns true iff access bit `bit` is set.  REQUIRES: 0 <= bit < 64.
bool HasAccess(const SMyAccessSet& set, int bit);

// Sets (`on`) or clears access bit `bit`.  REQUIRES: 0 <= bit < 64.
void SetAccess(SMyAccessSet& set, int bit, bool on);

// The head admin set: every defined bit (0..40) except the never-tested bits 12, 13, 18, 19 and
// except bit 27 (no agreement), 36 bits in all.
SMyAccessSet HeadAdminAccessSet();

// Returns true iff `set` holds every bit of the head admin set (other bits do not matter).
bool HasHeadAdminAccess(const SMyAccessSet& set);

}  // namespace cvs
