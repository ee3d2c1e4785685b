// Operations on the session list: finding, notifying, identity changes and removal.
#include "core/CMyApplication.h"
#include "core/UClock.h"
#include "log/ULogFiles.h"
#include "protocol/TransactionCodes.h"
#include "protocol/UFieldData.h"
#include "protocol/UTransaction.h"

namespace cvs {
namespace {

constexpr std::string_view kDefaultAutoReply =
    "I'm not able to respond right now. Please try later!";

}  // namespace

// Searches the sessions in order and returns the first match or null. Created sessions never have
// id 0.
SMyClient* CMyApplication::FindClientById(std::uint16_t id) {
  for (auto& client : sessions_) {
    if (client->id == id) return client.get();
  }
  return nullptr;
}

// Sessions that are not logged in, or whose handshake is not done, never receive this traffic.
void CMyApplication::SendToAllLoggedIn(std::uint16_t type, const UFieldData& fields) {
  for (auto& client : sessions_) {
    if (client->loggedIn && client->connection->IsHandshakeDone()) {
      client->connection->Send(type, fields);
    }
  }
}

// The sender itself also receives the change when it is logged in.
void CMyApplication::NotifyUserChange(const SMyClient& client) {
  UFieldData fields;
  fields.AddInteger(kFieldUserId, client.id);
  fields.AddInteger(kFieldUserIcon, static_cast<std::uint32_t>(client.icon));
  fields.AddInteger(kFieldUserFlags, UserFlags(client));
  fields.AddString(kFieldUserName, client.displayName);
  SendToAllLoggedIn(kTranUserChange, fields);
}

// Returns without notifying when the state is unchanged. This lets ServeSession run its away check
// on every idle tick without repeated broadcasts.
void CMyApplication::SetAway(SMyClient& client, bool away) {
  if (client.away == away) return;
  client.away = away;
  NotifyUserChange(client);
}

void CMyApplication::ApplyLoginIdentity(SMyClient& client, std::string_view nickname,
                                        const SMyAccessSet& access,
                                        std::string_view accountName) {
  // The access set is stored before the display-name rule runs, because the rule reads it.
  client.access = access;
  client.nickname = CleanNickname(nickname);
  ApplyDisplayNameRule(client, accountName);
  NotifyUserChange(client);
}

// With a null access set the session keeps its access, and the rule is fed the current display
// name. So only a session with accAnyName takes the new nickname.
void CMyApplication::ApplyUserOptions(SMyClient& client, const UFieldData& fields,
                                      const SMyAccessSet* access,
                                      std::string_view accountName) {
  if (access) client.access = *access;
  client.nickname = CleanNickname(fields.GetString(kFieldUserName, kMaxNameLength + 1));
  if (access) {
    ApplyDisplayNameRule(client, accountName);
  } else {
    ApplyDisplayNameRule(client, client.displayName);  // kept unless any name may be used
  }
  client.icon = static_cast<std::int16_t>(fields.GetInteger(kFieldUserIcon));
  // Option bits: 1 refuses private messages, 2 refuses private chat, 4 turns on the auto reply.
  // For example, 5 sets the first and third.
  std::uint32_t options = fields.GetInteger(kFieldOptions);
  client.refusePrivateMessages = (options & 1) != 0;
  client.refusePrivateChat = (options & 2) != 0;
  client.autoReply = (options & 4) != 0;
  client.autoReplyText.clear();
  if (client.autoReply) {
    // An empty or absent auto-reply field gives the default text. Without bit 4 the text stays
    // empty.
    if (fields.GetFieldSize(kFieldAutoReply) > 0) {
      client.autoReplyText = fields.GetString(kFieldAutoReply, kMaxAutoReplyLength + 1);
    } else {
      client.autoReplyText = kDefaultAutoReply;
    }
  }
  NotifyUserChange(client);
}

// Updates every session logged in with this login. The access field is sent only to a session
// whose access changed. The user-change broadcast follows only when the access or the display name
// changed.
void CMyApplication::RefreshAfterAccountChange(std::string_view login,
                                               std::string_view accountName,
                                               const SMyAccessSet& access) {
  for (auto& entry : sessions_) {
    SMyClient& client = *entry;
    if (client.accountLogin != login) continue;
    bool changed = false;
    if (client.access != access) {
      client.access = access;
      UFieldData fields;
      fields.AddField(kFieldUserAccess, access.bytes.data(), access.bytes.size());
      client.connection->Send(kTranUserAccess, fields);
      changed = true;
    }
    if (client.accountName != accountName) client.accountName = CutText(accountName, 31);
    if (client.accountLogin != login) client.accountLogin = CutText(login, 31);
    std::string before = client.displayName;
    // The rule is applied again from the stored account name, so a changed name or a changed
    // accAnyName bit shows in the user list.
    ApplyDisplayNameRule(client, client.accountName);
    if (client.displayName != before) changed = true;
    if (changed) NotifyUserChange(client);
  }
}

// The entry is erased before the broadcast, so the leaving session is not sent its own leave.
// Callers walking by index must not advance past the removed slot.
void CMyApplication::RemoveClient(std::size_t index) {
  std::unique_ptr<SMyClient> client = std::move(sessions_[index]);
  sessions_.erase(sessions_.begin() + static_cast<std::ptrdiff_t>(index));
  // The id is read before the session is destroyed.
  std::uint16_t id = client->id;
  client.reset();
  // The count never goes below 0.
  if (stats_.currentConnections > 0) --stats_.currentConnections;
  UFieldData fields;
  fields.AddInteger(kFieldUserId, id);
  SendToAllLoggedIn(kTranUserLeave, fields);
  RefreshStatistics();
}

// Keeps the highest current-connection count seen so far; the peak is never lowered.
void CMyApplication::RefreshStatistics() {
  if (stats_.connectionPeak < stats_.currentConnections) {
    stats_.connectionPeak = stats_.currentConnections;
  }
}

// Both ban checks use the current server seconds. Expiry is handled inside tempBans_.
void CMyApplication::AddTemporaryBan(UIPv4 address) {
  tempBans_.AddTemporaryBan(address.bytes, clock_.Now());
}

bool CMyApplication::IsTemporarilyBanned(UIPv4 address) {
  return tempBans_.IsTemporarilyBanned(address.bytes, clock_.Now());
}

bool CMyApplication::IsPermanentlyBanned(UIPv4 address) const {
  return banList_.IsPermanentlyBanned(address.bytes);
}

// Matching sessions are only told and closed here. ServeSessions removes them later, once they are
// no longer connected; the final RequestTick asks for that pass.
void CMyApplication::KickPermanentlyBanned() {
  static constexpr std::string_view kBanned = "You are permanently banned on this server.";
  for (auto& entry : sessions_) {
    SMyClient& client = *entry;
    if (!IsPermanentlyBanned(client.address) || !client.connection->IsConnected()) continue;
    UFieldData fields;
    fields.AddString(kFieldData, kBanned);
    client.connection->Send(kTranServerMessage, fields);
    client.connection->Close();
    // Sessions with no display name yet are logged by their address.
    std::string shown =
        client.displayName.empty() ? AddressToText(client.address) : client.displayName;
    LogMessage(&client, "Disconnect & permanent ban \xD2%#s\xD3", {shown});
  }
  RequestTick();
}

// ---- log files

namespace {
// address is declared before actor, and members are built in declaration order, so actor is built
// from an address text that already exists.
struct ActorTexts {
  std::string address;
  SMyLogActor actor;
  explicit ActorTexts(const SMyClient& client)
      : address(AddressToText(client.address)),
        actor{address, client.accountLogin, client.displayName} {}
};
}  // namespace

// The option flag is passed along rather than checked here, so the append call is made even when
// that log is off.
void CMyApplication::LogDownload(const SMyClient& client, std::string_view name) {
  ActorTexts texts(client);
  AppendDownloadLog(options_.dataFolder, prefs_.HasOption(prefLogDownloads), clock_.WallNow(),
                    texts.actor, name);
}

void CMyApplication::LogUpload(const SMyClient& client, std::string_view name) {
  ActorTexts texts(client);
  AppendUploadLog(options_.dataFolder, prefs_.HasOption(prefLogUploads), clock_.WallNow(),
                  texts.actor, name);
}

void CMyApplication::LogConnect(const SMyClient& client) {
  ActorTexts texts(client);
  AppendConnectLog(options_.dataFolder, prefs_.HasOption(prefLogConnects), clock_.WallNow(),
                   texts.actor);
}

void CMyApplication::LogAccountChange(const SMyClient& client, std::string_view action,
                                      std::string_view affected) {
  ActorTexts texts(client);
  AppendAccountLog(options_.dataFolder, prefs_.HasOption(prefLogAccountChanges),
                   clock_.WallNow(), texts.actor, action, affected);
}

}  // namespace cvs
