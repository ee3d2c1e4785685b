// core/FloodGuard.h
// The server-wide connection-flood run: consecutive new sessions from one address. A
// connection from another address starts a new run; one from the same address counts, and trips
// when the count is above 10 while fewer than 30 seconds have passed since the run started. The
// run is not restarted by time: after 30 seconds the address may go on connecting.
#pragma once

#include <cstdint>

#include "net/UAddress.h"

namespace cvs {

struct SMyFloodGuard {
  UIPv4 lastAddress;
  std::uint32_t runStart = 0;
  std::uint32_t runCount = 0;
};

inline constexpr std::uint32_t kFloodRunLimit = 10;
inline constexpr std::uint32_t kFloodRunSeconds = 30;

// Counts a connection from `address` at server second `now`; true when it must be refused and
// the address banned.
inline bool FloodGuardTrips(SMyFloodGuard& guard, UIPv4 address, std::uint32_t now) {
  if (!(address == guard.lastAddress)) {
    guard.lastAddress = address;
    guard.runStart = now;
    guard.runCount = 0;
    return false;
  }
  ++guard.runCount;
  return guard.runCount > kFloodRunLimit && now - guard.runStart < kFloodRunSeconds;
}

}  // namespace cvs
