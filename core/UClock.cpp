/*
 * Reads the steady clock as whole seconds cut to 32 bits, and gets the system wall time.
 */
#include "core/UClock.h"

#include <chrono>

namespace cvs {

std::uint32_t USystemClock::Now() const {
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  // The cast keeps the low 32 bits, so server seconds wrap at 2^32.
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

std::time_t USystemClock::WallNow() const { return std::time(nullptr); }

}  // namespace cvs
