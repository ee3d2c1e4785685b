// core/SMyClient.h
// A client session: one accepted connection that passed the handshake. It carries the
// connection, the identity shown in the user list, the access set of the account, the login
// state and the windows and counters of the rate limits.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "accounts/SMyAccessSet.h"
#include "net/UAddress.h"
#include "protocol/UTransaction.h"

namespace cvs {

inline constexpr std::size_t kMaxNameLength = 31;
inline constexpr std::size_t kMaxAutoReplyLength = 127;

// Bits of the user-flags word other clients see in field 112.
inline constexpr std::uint16_t kUserFlagAway = 0x0001;
inline constexpr std::uint16_t kUserFlagCanDisconnect = 0x0002;
inline constexpr std::uint16_t kUserFlagRefusesMessages = 0x0004;
inline constexpr std::uint16_t kUserFlagRefusesChat = 0x0008;
inline constexpr std::uint16_t kUserFlagAdministrator = 0x0010;
inline constexpr std::uint16_t kUserFlagNoPrivileges = 0x0020;

struct SMyClient {
  std::unique_ptr<UTransaction> connection;  // owned
  SMyAccessSet access;  // the account's access set, copied at login
  UIPv4 address;
  std::uint16_t id = 0;  // never 0 once created
  std::int16_t icon = 0;
  std::string nickname;      // cleaned, at most 31 bytes
  std::string displayName;   // shown in the user list, at most 31 bytes
  std::string accountName;   // at most 31 bytes
  std::string accountLogin;  // at most 32 bytes: the login the session logged in with
  std::uint32_t disconnectTime = 0;  // 0, or when a failed login scheduled the close
  std::uint32_t lastActivity = 0;
  std::uint32_t messageWindowStart = 0;
  std::uint32_t chatWindowStart = 0;
  std::uint32_t infoWindowStart = 0;
  std::uint32_t rateWindowStart = 0;
  bool refusePrivateMessages = false;
  bool refusePrivateChat = false;
  bool autoReply = false;
  std::string autoReplyText;  // at most 127 bytes
  std::uint32_t clientVersion = 0;
  std::uint32_t lastTextChecksum = 0;
  std::uint16_t repeatCount = 0;
  std::uint16_t messageCount = 0;
  std::uint16_t chatBytes = 0;
  std::uint16_t infoCount = 0;
  std::uint16_t rateCount = 0;
  bool loggedIn = false;
  bool away = false;
};

// The user-flags word of `client`, computed from its state and access set.
std::uint16_t UserFlags(const SMyClient& client);

// A nickname from a client, cut to 31 bytes, with every byte 0-31, 127 and 128-255 replaced by
// "*".
std::string CleanNickname(std::string_view nickname);

// Sets `displayName` by the display-name rule: with access bit 26 (use any name) the nickname,
// otherwise `accountName` cut to 31 bytes.
void ApplyDisplayNameRule(SMyClient& client, std::string_view accountName);

// Takes the next session id from the application's counter: counter + 1, skipping 0.
inline std::uint16_t TakeNextClientId(std::uint16_t& counter) {
  ++counter;
  if (counter == 0) counter = 1;
  return counter;
}

// `text` cut to at most `limit` bytes.
inline std::string CutText(std::string_view text, std::size_t limit) {
  return std::string(text.substr(0, limit));
}

}  // namespace cvs
