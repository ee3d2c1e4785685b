// The main tick: accept, handshakes, sessions, and the end of a polite quit.
#include <algorithm>

#include "core/CMyApplication.h"
#include "core/Replies.h"
#include "core/UClock.h"
#include "core/UError.h"
#include "net/UTransport.h"
#include "protocol/TransactionCodes.h"
#include "protocol/UFieldData.h"
#include "protocol/UTransaction.h"

namespace cvs {
namespace {

// These are limits in server seconds. They are compared with unsigned differences such as now -
// lastActivity, which still give the right elapsed time after the 32-bit clock wraps.
constexpr std::uint32_t kLoginIdleSeconds = 60;
constexpr std::uint32_t kAwayIdleSeconds = 600;
constexpr std::uint32_t kDisconnectDelaySeconds = 30;
constexpr std::uint32_t kRateWindowSeconds = 60;
// ServeSession checks the count before adding to it, so the 122nd request inside one window is the
// one that closes and bans.
constexpr std::uint16_t kRateLimit = 120;

}  // namespace

// New connections are accepted before handshakes are read, so a connection accepted now gets its
// handshake tried in the same tick. The quit only completes once ServeSessions has removed the
// last session.
void CMyApplication::MainTick() {
  std::uint32_t now = clock_.Now();
  AcceptConnections(now);
  ProcessHandshakes(now);
  ServeSessions(now);
  SweepPendingTransfers();
  if (quitting_ && sessions_.empty()) QuitNow();
}

// Step A: take every pending connection of the transaction listener.
void CMyApplication::AcceptConnections(std::uint32_t) {
  // Without a transaction listener the function returns here, so the transfer listener is not
  // polled either.
  if (!listener_) return;
  for (;;) {
    UAddressRecord peer;
    // A null result means no connection is waiting, which ends the loop.
    std::unique_ptr<UTransaction> connection = listener_->Accept(&peer);
    if (!connection) break;
    if (quitting_) continue;  // disposed at once
    connection->SetNotify([this](UTransaction&, int) { RequestTick(); });
    // The handshake is read later in ProcessHandshakes. The peer address is kept for log lines and
    // the per-address limit.
    pending_.push_back({std::move(connection), peer.address});
  }
  // Transfer connections are matched by the transfer subsystem; until it takes them they wait
  // with the other pending transfer connections.
  while (transferListener_) {
    UAddressRecord peer;
    std::unique_ptr<UTransport> transport = transferListener_->Accept(&peer);
    if (!transport) break;
    if (quitting_) continue;
    transport->SetNotify([this](UTransport&, int) { RequestTick(); });
    pendingTransfers_.push_back(std::move(transport));
  }
}

// Step B: read handshakes and turn them into sessions or transfer connections.
void CMyApplication::ProcessHandshakes(std::uint32_t now) {
  // The index only advances past entries that stay. drop erases entry i, so the next entry moves
  // into slot i.
  for (std::size_t i = 0; i < pending_.size();) {
    PendingHandshake& record = pending_[i];
    UTransaction& connection = *record.connection;
    auto drop = [&] { pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i)); };
    if (!connection.IsConnected()) {
      drop();
      continue;
    }
    std::array<char, 4> protocolId{};
    std::uint16_t version = 0;
    // A closing connection is not read again. Result 0 keeps the entry for a later tick, until
    // IsConnected turns false.
    int result = connection.IsClosing() ? 0 : connection.ReceiveHandshake(protocolId, version);
    if (result == 0) {
      ++i;
      continue;
    }
    // Results 2 and 3 end the entry at once with a log line. Any other nonzero result is a
    // handshake that is checked below.
    if (result == 2 || result == 3) {
      LogAddressMessage(record.address, "Killed unknown protocol!");
      drop();
      continue;
    }
    // Only protocol id CRVN with version 2 (a session) or version 3 (a transfer connection) is
    // accepted. For example, CRVN version 1 is rejected with code 1.
    if (std::string_view(protocolId.data(), 4) != "CRVN" || (version != 2 && version != 3)) {
      connection.RejectHandshake(1);
      connection.CloseAfterSend();
      LogAddressMessage(record.address, "Incompatible version (%4.4s%hu)",
                        {std::string_view(protocolId.data(), 4), version});
      ++i;  // removed once the peer has gone
      continue;
    }
    connection.AcceptHandshake();
    // The connection is moved out before drop erases the record, so it outlives the erase. i is
    // not advanced because the next record now sits at i.
    std::unique_ptr<UTransaction> owned = std::move(record.connection);
    UIPv4 address = record.address;
    drop();
    if (version == 2) {
      // A limit of 0 means no per-address limit. With a limit of 2 and two sessions already open
      // from the address, a third connection is destroyed when owned leaves scope.
      if (prefs_.maxConnectionsPerAddress != 0 &&
          SessionsFrom(address) >= prefs_.maxConnectionsPerAddress) {
        continue;  // disposed without a message
      }
      // The flood guard is only consulted after the per-address limit passes. A trip bans the
      // address for a while and drops this connection.
      if (FloodGuardTrips(floodGuard_, address, now)) {
        AddTemporaryBan(address);
        LogAddressMessage(address, "Autobanned for flooding");
        continue;
      }
      CreateSession(std::move(owned), address, now);
    } else {
      // Version 3 connections give up their transport and wait in pendingTransfers_, alongside
      // those from the transfer listener.
      std::unique_ptr<UTransport> transport = owned->DetachTransport();
      transport->SetNotify([this](UTransport&, int) { RequestTick(); });
      pendingTransfers_.push_back(std::move(transport));
    }
  }
}

// The count includes sessions that are not yet logged in.
std::size_t CMyApplication::SessionsFrom(UIPv4 address) const {
  return static_cast<std::size_t>(std::count_if(
      sessions_.begin(), sessions_.end(), [&](const auto& c) { return c->address == address; }));
}

void CMyApplication::CreateSession(std::unique_ptr<UTransaction> connection, UIPv4 address,
                                   std::uint32_t now) {
  auto client = std::make_unique<SMyClient>();
  client->connection = std::move(connection);
  client->address = address;
  client->lastActivity = now;
  client->messageWindowStart = now;
  client->id = TakeNextClientId(nextClientId_);
  // The reference is taken before the move, because client is empty afterwards. The heap object
  // itself stays at the same address.
  SMyClient& added = *client;
  sessions_.push_back(std::move(client));
  ++stats_.currentConnections;
  ++stats_.connectionCounter;
  LogMessage(&added, "Connection established");
  RefreshStatistics();
  errorCount_ = 0;
  resetCount_ = 0;
}

// Step C: serve every session in arrival order.
void CMyApplication::ServeSessions(std::uint32_t now) {
  // Removing a session leaves i unchanged, because the next session shifts into slot i. Every
  // other path advances i before its checks.
  for (std::size_t i = 0; i < sessions_.size();) {
    SMyClient& client = *sessions_[i];
    if (!client.connection->IsConnected()) {
      LogMessage(&client, "Connection closed");
      RemoveClient(i);
      continue;
    }
    ++i;
    if (client.connection->IsClosing()) continue;
    // A session with a scheduled disconnect gets no more requests. It is closed once more than 30
    // seconds have passed; for example, scheduled at 1000, it closes at the first tick at 1031 or
    // later.
    if (client.disconnectTime != 0) {
      if (now - client.disconnectTime > kDisconnectDelaySeconds) client.connection->Close();
      continue;
    }
    ServeSession(client, now);
  }
}

// Handles every waiting request of one session in this tick. It stops when none is left, or when
// the connection is gone, closing or scheduled to disconnect.
void CMyApplication::ServeSession(SMyClient& client, std::uint32_t now) {
  UTransaction& connection = *client.connection;
  for (;;) {
    URequestHandle request = connection.NextRequest(0, true);
    if (!request) {
      // The idle checks run only when no request is waiting. A session not logged in is closed
      // after more than 60 idle seconds; a logged-in one is marked away after more than 600.
      if (!client.loggedIn && now - client.lastActivity > kLoginIdleSeconds) {
        connection.Close();
      } else if (now - client.lastActivity > kAwayIdleSeconds) {
        SetAway(client, true);
      }
      return;
    }
    // A window older than 60 seconds starts again at now with a count of 0.
    if (now - client.rateWindowStart > kRateWindowSeconds) {
      client.rateWindowStart = now;
      client.rateCount = 0;
    }
    if (client.rateCount > kRateLimit) {
      connection.Close();
      AddTemporaryBan(client.address);
      LogMessage(&client, "Autobanned for flooding");
      return;
    }
    ++client.rateCount;
    // Any request clears the away state. SetAway only tells other clients when the state actually
    // changes.
    SetAway(client, false);
    client.lastActivity = now;
    // The same field object is handed to every request of every session.
    UFieldData& fields = *tickFields_;
    UTransaction::GetFields(request, fields);
    std::uint16_t code = UTransaction::GetType(request);
    // Before login only codes found in loginHandlers_ are allowed. Any other code closes the
    // connection without a reply.
    if (!client.loggedIn) {
      auto it = loginHandlers_.find(code);
      if (it == loginHandlers_.end()) {
        connection.Close();
        return;
      }
      it->second(*this, client, request, fields);
    } else {
      Dispatch(client, request, fields);
    }
    // A handler may close the connection or schedule a disconnect, and no further request is read
    // after that.
    if (!connection.IsConnected() || connection.IsClosing() || client.disconnectTime != 0) return;
  }
}

// A code without a handler gets an error reply and a log line, and the session stays open.
void CMyApplication::Dispatch(SMyClient& client, URequestHandle& request, UFieldData& fields) {
  std::uint16_t code = UTransaction::GetType(request);
  if (auto it = handlers_.find(code); it != handlers_.end()) {
    it->second(*this, client, request, fields);
    return;
  }
  ReplyErrorText(request, "Unknown transaction type!");
  LogMessage(&client, "Received unknown transaction type!");
}

void CMyApplication::SweepPendingTransfers() {
  // Transfer connections whose peer has gone are dropped, whether they came from the transfer
  // listener or from a version 3 handshake.
  std::erase_if(pendingTransfers_, [](const auto& t) { return !t->IsConnected(); });
}

}  // namespace cvs
