/*
 * Handles the login transaction (107) and the agreement acceptance (121) for one client session.
 * HandleLogin checks bans, decodes the login, reads the account and checks the password; then it
 * replies and sends the agreement. When the login also carries a nickname and an icon, the client
 * joins at once. Otherwise it joins only when HandleAgreed runs. The two handlers share the
 * client's accountLogin. Every failure sets disconnectTime instead of replying with anything
 * further.
 */
#include "accounts/Login.h"

#include <algorithm>
#include <array>

#include "accounts/AccessBits.h"
#include "accounts/AccountStore.h"
#include "core/CMyApplication.h"
#include "core/Coding.h"
#include "core/Replies.h"
#include "core/UClock.h"
#include "core/UError.h"
#include "files/FileSysErrors.h"
#include "files/TypeCreator.h"
#include "protocol/TransactionCodes.h"
#include "protocol/UFieldData.h"
#include "protocol/UTransaction.h"

namespace cvs {
namespace {

constexpr std::string_view kPermanentlyBanned = "You are permanently banned on this server.";
constexpr std::string_view kTemporarilyBanned = "You are temporarily banned on this server.";
constexpr std::string_view kIncorrectLogin = "Incorrect login.";
constexpr std::string_view kCannotReadAccount = "Cannot read account \xD2%#s\xD3:\r%#s\r%#s";
constexpr std::string_view kCannotReadAccountShort = "Cannot read account \xD2%#s\xD3.";
constexpr std::size_t kErrorIdentityLimit = 31;

// Answers a failed login; from now on the tick ignores the session and closes it after 30 s.
void FailLogin(CMyApplication& app, SMyClient& client, URequestHandle& request,
               std::string_view text) {
  // The text is passed as an argument to "%#s", never as the format itself, so a '%' in a login or
  // in an error description is not read as a directive.
  ReplyErrorText(request, "%#s", {text});
  client.disconnectTime = app.Clock().Now();
  app.LogMessage(&client, "Login failed");
}

bool IsMissingAccount(const UError& error) {
  // "No such item" and "no such folder" both count as a wrong login. Every other error is reported
  // as an account that cannot be read.
  return error.Class() == kErrClassFileSys &&
         (error.Code() == kErrNoSuchItem || error.Code() == kErrNoSuchFolder);
}

void SendUserAccess(SMyClient& client) {
  UFieldData fields;
  fields.AddField(kFieldUserAccess, client.access.bytes.data(), client.access.bytes.size());
  client.connection->Send(kTranUserAccess, fields);
}

// 109: no text for accounts excused from the agreement, else the agreement when there is one.
void SendAgreement(CMyApplication& app, SMyClient& client, const SMyAccessSet& access) {
  UFieldData fields;
  if (HasAccess(access, accNoAgreement)) {
    fields.AddInteger(kFieldNoAgreement, 1);
  } else if (const std::optional<std::string>& agreement = app.Agreement(); agreement) {
    fields.AddString(kFieldData, *agreement);
  }
  client.connection->Send(kTranShowAgreement, fields);
}

// 122 to clients that show banners, when a banner is configured and has something to show.
void SendBanner(CMyApplication& app, SMyClient& client) {
  const SMyBanner& banner = app.Banner();
  // A type code of 0 means there is no banner. Older clients receive nothing.
  if (client.clientVersion < kFirstBannerClientVersion || banner.typeCode == 0) return;
  // A "URL " banner needs a URL; any other type needs data. Only the type and the URL go into this
  // transaction.
  bool show = banner.typeCode == FourCC("URL ") ? !banner.url.empty() : !banner.data.empty();
  if (!show) return;
  std::array<std::uint8_t, 4> type{};
  PutUInt32BE(type.data(), banner.typeCode);
  UFieldData fields;
  fields.AddField(kFieldBannerType, type.data(), type.size());
  fields.AddString(kFieldBannerUrl, banner.url);
  client.connection->Send(kTranServerBanner, fields);
}

// The last steps of joining, common to 107 and 121.
void FinishJoin(CMyApplication& app, SMyClient& client) {
  // Marked as logged in before the access bits are sent.
  client.loggedIn = true;
  app.LogMessage(&client, "Login successful");
  SendUserAccess(client);
}

}  // namespace

std::string DecodeLoginField(std::span<const std::uint8_t> field) {
  // Cut to kLoginFieldLimit before decoding. An empty field means the guest login.
  field = field.first(std::min(field.size(), kLoginFieldLimit));
  if (field.empty()) return std::string(kGuestLogin);
  std::string login;
  login.reserve(field.size());
  for (std::uint8_t scrambled : field) {
    // Each byte is unscrambled by inversion, then A-Z are folded to lower case and CR becomes '-'.
    // For example, 0xBE inverts to 'A', which is stored as 'a'.
    auto c = static_cast<std::uint8_t>(~scrambled);
    if (c >= 'A' && c <= 'Z') c = static_cast<std::uint8_t>(c - 'A' + 'a');
    if (c == '\r') c = '-';
    login.push_back(static_cast<char>(c));
  }
  return login;
}

void HandleLogin(CMyApplication& app, SMyClient& client, URequestHandle& request,
                 UFieldData& fields) {
  // Both ban checks come before the account is touched, and the permanent ban is checked first.
  if (app.IsPermanentlyBanned(client.address)) {
    FailLogin(app, client, request, kPermanentlyBanned);
    return;
  }
  if (app.IsTemporarilyBanned(client.address)) {
    FailLogin(app, client, request, kTemporarilyBanned);
    return;
  }

  std::string login = DecodeLoginField(fields.GetFieldBytes(kFieldUserLogin));
  std::span<const std::uint8_t> passwordBytes = fields.GetFieldBytes(kFieldUserPassword);
  // The password stays scrambled, since PasswordMatches compares it against the stored scrambled
  // bytes.
  passwordBytes = passwordBytes.first(std::min(passwordBytes.size(), kLoginFieldLimit));
  std::string password(passwordBytes.begin(), passwordBytes.end());
  client.clientVersion = fields.GetInteger(kFieldVersion);
  std::string nickname = fields.GetString(kFieldUserName, kLoginFieldLimit + 1);
  auto icon = static_cast<std::int16_t>(fields.GetInteger(kFieldUserIcon));

  SMyAccountRecord account;
  try {
    account = ReadAccount(app.Folders().users.location, login);
  } catch (const UError& e) {
    if (IsMissingAccount(e)) {
      FailLogin(app, client, request, kIncorrectLogin);
    } else {
      // Both parts are cut before formatting so that the combined text fits kErrorTextLimit.
      std::string description = CutText(e.Description(), kErrorTextLimit);
      std::string identity = CutText(e.IdentityText(), kErrorIdentityLimit);
      FailLogin(app, client, request,
                UFormat(kErrorTextLimit, kCannotReadAccount, {login, description, identity}));
    }
    return;
  }
  // A wrong password gets the same text as a missing account, so the reply does not reveal which
  // one failed.
  if (!PasswordMatches(account, password)) {
    FailLogin(app, client, request, kIncorrectLogin);
    return;
  }

  UFieldData reply;
  reply.AddInteger(kFieldVersion, kServerVersion);
  reply.AddInteger(kFieldLoginReserved, 0);
  reply.AddString(kFieldServerName, app.Prefs().serverName);
  // The success reply goes out before any join traffic or the agreement.
  UTransaction::SendReply(request, reply);

  client.accountName = CutText(account.name, kMaxNameLength);
  // The whole login (up to 32 bytes), so that 121 reads the very account checked here: a login
  // cut to 31 bytes could name another account.
  client.accountLogin = login;

  // Without both a nickname and an icon, the client stays out of the user list until it sends 121
  // with its options.
  bool joins = !nickname.empty() && icon != 0;
  if (joins) {
    client.icon = icon;
    app.ApplyLoginIdentity(client, nickname, account.access, account.name);
    FinishJoin(app, client);
  }
  // Sent in both cases; accounts excused from the agreement get the "no agreement" flag instead.
  SendAgreement(app, client, account.access);
  if (joins) app.LogConnect(client);
}

void HandleAgreed(CMyApplication& app, SMyClient& client, URequestHandle& request,
                  UFieldData& fields) {
  SMyAccountRecord account;
  try {
    // An empty login (no successful 107 yet) names no account.
    account = ReadAccount(app.Folders().users.location, client.accountLogin);
  } catch (const UError&) {
    // Any error, a missing account included, gets the short text and closes the session.
    ReplyErrorText(request, kCannotReadAccountShort, {client.accountLogin});
    client.disconnectTime = app.Clock().Now();
    return;
  }
  // The empty reply acknowledges 121 before the options are applied and the join is announced.
  ReplyEmpty(request);

  app.ApplyUserOptions(client, fields, &account.access, account.name);
  FinishJoin(app, client);
  app.LogConnect(client);
  // The banner is sent only on this path, after the connect has been logged.
  SendBanner(app, client);
}

}  // namespace cvs
