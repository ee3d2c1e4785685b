// accounts/Login.h
// Logging in: the handlers of the two transactions a session may send before it is logged in.
//
// 107 (login) checks the address against the permanent and temporary bans, reads the account
// named by the login field and compares the password. On success it answers {160: 185, 161: 0,
// 162: server name}, stores the account name and login in the session and, when the request
// carries a nickname and a non-zero icon, makes the session a visible user at once (301 to the
// others, then logged in, "Login successful", 354 to the new user); then it sends 109 (the
// agreement) and, for a session that joined, writes the connect record. A failure answers with an
// error reply, logs "Login failed" and sets the session's disconnect time: the main tick ignores
// the session from then on and closes it once more than 30 seconds have passed.
//
// 121 (agreement accepted) makes a session that logged in without a nickname a visible user: it
// re-reads the account of the session's login, answers with an empty reply, takes nickname, icon
// and options, tells the others (301), marks the session logged in, sends 354 and, to clients of
// version 151 or later, the banner (122).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace cvs {

class CMyApplication;
class UFieldData;
class URequestHandle;
struct SMyClient;

// The version this server reports in field 160 of the login reply.
inline constexpr std::uint32_t kServerVersion = 185;
// Clients from this version on are sent the banner after 121.
inline constexpr std::uint32_t kFirstBannerClientVersion = 151;
// The login used when the login field is empty or absent.
inline constexpr std::string_view kGuestLogin = "guest";
// Bytes of the login and password fields that count.
inline constexpr std::size_t kLoginFieldLimit = 32;

// Returns the login named by the bytes of field 105: its first 32 bytes, each complemented, with
// ASCII A-Z lowered and every carriage return turned into "-"; "guest" when there are none.
std::string DecodeLoginField(std::span<const std::uint8_t> field);

// The 107 handler. Sends exactly one reply; never raises for bad input or a missing or damaged
// account (those are error replies). Framework errors of sending escape to the tick.
void HandleLogin(CMyApplication& app, SMyClient& client, URequestHandle& request,
                 UFieldData& fields);

// The 121 handler. Sends exactly one reply, as HandleLogin.
void HandleAgreed(CMyApplication& app, SMyClient& client, URequestHandle& request,
                  UFieldData& fields);

}  // namespace cvs
