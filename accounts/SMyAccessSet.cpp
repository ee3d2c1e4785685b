/*
 * Reads and writes single access bits by byte and mask, and builds the head admin set from those
 * bit operations so that HasHeadAdminAccess can test any set against it byte by byte.
 */
#include "accounts/SMyAccessSet.h"

#include <cstddef>

#include "accounts/AccessBits.h"

namespace cvs {
namespace {

std::size_t ByteOf(int bit) { return static_cast<std::size_t>(bit) / 8; }
// Bit 27 gives byte 27 / 8 = 3 and mask 0x80 >> 3 = 0x10.
std::uint8_t MaskOf(int bit) { return static_cast<std::uint8_t>(0x80u >> (bit % 8)); }

}  // namespace

bool HasAccess(const SMyAccessSet& set, int bit) {
  return (set.bytes[ByteOf(bit)] & MaskOf(bit)) != 0;
}

void SetAccess(SMyAccessSet& set, int bit, bool on) {
  std::uint8_t& byte = set.bytes[ByteOf(bit)];
  if (on) {
    byte = static_cast<std::uint8_t>(byte | MaskOf(bit));
  } else {
    byte = static_cast<std::uint8_t>(byte & ~MaskOf(bit));
  }
}

SMyAccessSet HeadAdminAccessSet() {
  SMyAccessSet set;
  for (int bit = 0; bit <= kLastAccessBit; ++bit) {
    const bool neverTested = bit == accReserved12 || bit == accReserved13 || bit == accReserved18 ||
                             bit == accReserved19;
    if (!neverTested && bit != accNoAgreement) SetAccess(set, bit, true);
  }
  return set;
}

bool HasHeadAdminAccess(const SMyAccessSet& set) {
  const SMyAccessSet head = HeadAdminAccessSet();
  for (std::size_t i = 0; i < head.bytes.size(); ++i) {
    // A byte passes only if masking it with the head byte leaves every head bit, so extra bits in
    // the set are ignored.
    if ((set.bytes[i] & head.bytes[i]) != head.bytes[i]) return false;
  }
  return true;
}

}  // namespace cvs
