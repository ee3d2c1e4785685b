// core/UClock.h
// The server's source of time. Server seconds are an unsigned 32-bit count of seconds from a
// steady clock; every timeout, window and rate limit uses them. The wall time (seconds since the
// epoch) feeds the date texts of logs and ban entries. Tests pass a UFakeClock they advance by
// hand and never sleep.
#pragma once

#include <cstdint>
#include <ctime>

namespace cvs {

class UClock {
 public:
  virtual ~UClock() = default;
  // Server seconds: steady, wrapping at 2^32.
  virtual std::uint32_t Now() const = 0;
  // Seconds since 1970-01-01 00:00:00 UTC.
  virtual std::time_t WallNow() const = 0;
};

// The real clock: server seconds from CLOCK_MONOTONIC, wall time from the system.
class USystemClock final : public UClock {
 public:
  std::uint32_t Now() const override;
  std::time_t WallNow() const override;
};

// A clock that only moves when told to.
class UFakeClock final : public UClock {
 public:
  explicit UFakeClock(std::uint32_t now = 1000, std::time_t wall = 1765800000)
      : now_(now), wall_(wall) {}
  std::uint32_t Now() const override { return now_; }
  std::time_t WallNow() const override { return wall_; }
  void Advance(std::uint32_t seconds) {
    now_ += seconds;
    wall_ += seconds;
  }

 private:
  std::uint32_t now_;
  std::time_t wall_;
};

}  // namespace cvs
