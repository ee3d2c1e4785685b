/*
 * Keeps a small oldest-first list of timed address bans and drops expired entries lazily on each
 * lookup.
 */
#include "bans/TempBanTable.h"

#include <algorithm>

namespace cvs {

void CMyTempBanTable::AddTemporaryBan(const BanAddress& address, std::uint32_t now) {
  if (entries_.size() >= kCapacity) entries_.erase(entries_.begin());
  entries_.push_back({address, now});
}

bool CMyTempBanTable::IsTemporarilyBanned(const BanAddress& address, std::uint32_t now) {
  // Going from the end lets each erase shift only entries that were already visited.
  for (std::size_t i = entries_.size(); i-- > 0;) {
    // Unsigned subtraction survives a wrap: banTime 4294967000 and now 100 give 396.
    const std::uint32_t elapsed = now - entries_[i].banTime;
    if (elapsed > kBanSeconds) entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& entry) { return entry.address == address; });
}

}  // namespace cvs
