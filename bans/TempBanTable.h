// bans/TempBanTable.h
// The temporary ban table: at most 32 bans {address, ban time in server seconds}, oldest first,
// held in memory only (empty at start-up, never saved). A ban lasts while no more than 1800
// seconds have passed since it was made. The same address may be in the table several times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bans/BanAddress.h"

namespace cvs {

class CMyTempBanTable {
 public:
  static constexpr std::size_t kCapacity = 32;
  static constexpr std::uint32_t kBanSeconds = 1800;

  // Appends the ban {address, now}; when the table is full its oldest entry is dropped first,
  // expired or not. Does not look for an earlier ban of the same address.
  void AddTemporaryBan(const BanAddress& address, std::uint32_t now);

  // Removes every expired ban (more than 1800 seconds since its ban time at `now`, counted in
  // wrapping server seconds), scanning from the newest to the oldest, and then returns true iff
  // `address` is still in the table.
  bool IsTemporarilyBanned(const BanAddress& address, std::uint32_t now);

  // The number of entries, expired ones included until the next IsTemporarilyBanned.
  std::size_t Count() const { return entries_.size(); }

 private:
  struct Entry {
    BanAddress address;
    std::uint32_t banTime;
  };
  std::vector<Entry> entries_;  // oldest first
};

}  // namespace cvs
