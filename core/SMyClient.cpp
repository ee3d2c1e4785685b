#include "core/SMyClient.h"

namespace cvs {
namespace {

bool HasBit(const std::array<std::uint8_t, 8>& set, int bit) {
  return (set[static_cast<std::size_t>(bit / 8)] & (0x80 >> (bit % 8))) != 0;
}

// Access bits that make a user an administrator in the user list: 0-11, 14-17, 20-26, 28-40.
bool HasEveryAdminBit(const std::array<std::uint8_t, 8>& set) {
  constexpr std::pair<int, int> kRanges[] = {{0, 11}, {14, 17}, {20, 26}, {28, 40}};
  for (auto [first, last] : kRanges) {
    for (int bit = first; bit <= last; ++bit) {
      if (!HasBit(set, bit)) return false;
    }
  }
  return true;
}

constexpr int kBitDisconnectUsers = 22;
constexpr int kBitUseAnyName = 26;

}  // namespace

std::uint16_t UserFlags(const SMyClient& client) {
  std::uint16_t flags = 0;
  if (client.away) flags |= kUserFlagAway;
  if (HasBit(client.access, kBitDisconnectUsers)) flags |= kUserFlagCanDisconnect;
  if (client.refusePrivateMessages) flags |= kUserFlagRefusesMessages;
  if (client.refusePrivateChat) flags |= kUserFlagRefusesChat;
  if (HasEveryAdminBit(client.access)) flags |= kUserFlagAdministrator;
  if (client.access == std::array<std::uint8_t, 8>{}) flags |= kUserFlagNoPrivileges;
  return flags;
}

std::string CleanNickname(std::string_view nickname) {
  std::string out = CutText(nickname, kMaxNameLength);
  for (char& c : out) {
    auto b = static_cast<unsigned char>(c);
    if (b < 32 || b >= 127) c = '*';
  }
  return out;
}

void ApplyDisplayNameRule(SMyClient& client, std::string_view accountName) {
  if (HasBit(client.access, kBitUseAnyName)) {
    client.displayName = client.nickname;
  } else {
    client.displayName = CutText(accountName, kMaxNameLength);
  }
}

}  // namespace cvs
