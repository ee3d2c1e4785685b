/*
 * Works out what other clients see of a session: the user-flags word from its state and access
 * set, a cleaned nickname, and a display name picked by the accAnyName access bit.
 */
#include "core/SMyClient.h"

#include "accounts/AccessBits.h"

namespace cvs {
namespace {

// Access bits that make a user an administrator in the user list: 0-11, 14-17, 20-26, 28-40.
bool HasEveryAdminBit(const SMyAccessSet& set) {
  // The ranges are inclusive. Bits outside them, such as 12 and 13, play no part in the test.
  constexpr std::pair<int, int> kRanges[] = {{0, 11}, {14, 17}, {20, 26}, {28, 40}};
  for (auto [first, last] : kRanges) {
    for (int bit = first; bit <= last; ++bit) {
      if (!HasAccess(set, bit)) return false;
    }
  }
  return true;
}

}  // namespace

std::uint16_t UserFlags(const SMyClient& client) {
  std::uint16_t flags = 0;
  if (client.away) flags |= kUserFlagAway;
  if (HasAccess(client.access, accDisconnectUser)) flags |= kUserFlagCanDisconnect;
  if (client.refusePrivateMessages) flags |= kUserFlagRefusesMessages;
  if (client.refusePrivateChat) flags |= kUserFlagRefusesChat;
  if (HasEveryAdminBit(client.access)) flags |= kUserFlagAdministrator;
  // An access set equal to a default-constructed one gets the no-privileges bit. Any mix of the
  // flags above can be set together.
  if (client.access == SMyAccessSet{}) flags |= kUserFlagNoPrivileges;
  return flags;
}

std::string CleanNickname(std::string_view nickname) {
  // The text is cut before bytes are replaced, so the result is at most 31 bytes and each byte is
  // replaced on its own; for example, a two-byte UTF-8 character becomes two stars.
  std::string out = CutText(nickname, kMaxNameLength);
  for (char& c : out) {
    auto b = static_cast<unsigned char>(c);
    if (b < 32 || b >= 127) c = '*';
  }
  return out;
}

void ApplyDisplayNameRule(SMyClient& client, std::string_view accountName) {
  if (HasAccess(client.access, accAnyName)) {
    client.displayName = client.nickname;
  } else {
    client.displayName = CutText(accountName, kMaxNameLength);
  }
}

}  // namespace cvs
