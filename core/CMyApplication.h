// core/CMyApplication.h
// The one application object of the server. It owns the listeners, the sessions, the pending
// handshakes and transfer connections, the ban state and the statistics, and runs the main tick:
// accept, handshake, flood guard, and each session's complete requests dispatched by code.
//
// The tick runs whenever a transport reports an event (coalesced: while a tick is queued, more
// requests add nothing). A framework error that escapes a tick goes to the error handler, which
// writes "Error Log.txt" and resets the server after more than 100 errors in 300 seconds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/FloodGuard.h"
#include "core/SMyClient.h"
#include "core/UFormat.h"
#include "log/CMyConsoleLog.h"
#include "net/UAddress.h"

namespace cvs {

class CMyApplication;
class UClock;
class UError;
class UEventLoop;
class UFieldData;
class UTransport;
class URequestHandle;

// A transaction handler: reads the request's fields, acts, sends exactly one reply (unless a
// framework error escapes). It must not dispose the handle or the field list.
using TransactionHandler = void (*)(CMyApplication& app, SMyClient& client,
                                    URequestHandle& request, UFieldData& fields);

// The settings the core copies from the preferences.
struct SMyCoreSettings {
  UIPv4 serverAddress;                        // "Server IP" (0.0.0.0 = every address)
  std::uint16_t serverPort = 5500;            // "Server port number"
  std::uint16_t maxConnectionsPerAddress = 5; // 0 = no limit
  bool playSounds = true;
  bool confirmQuit = true;
  bool listWithTrackers = false;
};

struct SMyStatistics {
  std::uint32_t currentConnections = 0;
  std::uint32_t connectionPeak = 0;
  std::uint32_t connectionCounter = 0;
  std::uint32_t downloadCounter = 0;
  std::uint32_t uploadCounter = 0;
};

struct SMyAppOptions {
  std::filesystem::path dataFolder;            // the program folder
  std::optional<std::uint16_t> portOverride;   // --port: this run only
  CMyConsoleLog::Sink consoleSink;             // where console lines go (none: kept in memory)
  // Ends the process when the error handler gives up; tests replace it.
  std::function<void(std::string_view reason)> terminate;
};

class CMyApplication {
 public:
  // REQUIRES: `loop` and `clock` outlive the application.
  CMyApplication(UEventLoop& loop, const UClock& clock, SMyAppOptions options);
  ~CMyApplication();
  CMyApplication(const CMyApplication&) = delete;
  CMyApplication& operator=(const CMyApplication&) = delete;

  // Server start: folders, transaction size limit, listeners on P and P + 1, the start line.
  // Returns false when not even the transaction listener could be opened.
  bool Start();

  // ---- settings and state
  SMyCoreSettings& Settings() { return settings_; }
  const std::filesystem::path& DataFolder() const { return options_.dataFolder; }
  std::uint16_t PortInUse() const { return portInUse_; }
  const UClock& Clock() const { return clock_; }
  UEventLoop& Loop() { return loop_; }
  SMyStatistics& Statistics() { return stats_; }
  CMyConsoleLog& ConsoleLog() { return consoleLog_; }
  bool IsQuitting() const { return quitting_; }
  bool HasEnded() const { return ended_; }

  // ---- the tick
  // Asks for a pass of the main tick soon (coalesced).
  void RequestTick();
  // One pass of the main tick and the transfer steps, with errors going to the error handler.
  void RunTick();
  // Registers the handler of a transaction code for logged-in clients.
  void RegisterHandler(std::uint16_t code, TransactionHandler handler);
  // Registers the handlers of codes accepted before login (107 and 121).
  void RegisterLoginHandler(std::uint16_t code, TransactionHandler handler);

  // ---- failures
  // The error handler: counts the error, writes "Error Log.txt", resets after too many.
  void HandleError(const UError& error);
  // Drops every session and transfer without notifying anyone; the listeners stay open.
  void Reset();

  // ---- quitting
  // The quit request: quits now when no client is connected or "Confirm Quit" is off; otherwise
  // returns false and the console offers the choices.
  bool RequestQuit();
  // Polite quit: with a message, sends 111 to every logged-in client, refuses new connections and
  // quits when the last session has gone; with an empty message quits now.
  void QuitPolitely(std::string_view message);
  // Ends the event loop (settings are saved by the caller's quit hook).
  void QuitNow();
  // Runs before the loop ends on quitting (saving the preferences).
  void SetQuitHook(std::function<void()> hook) { quitHook_ = std::move(hook); }

  // ---- sessions
  const std::vector<std::unique_ptr<SMyClient>>& Sessions() const { return sessions_; }
  // The first session with `id`, or null.
  SMyClient* FindClientById(std::uint16_t id);
  // Sends `type` with `fields` to every logged-in session whose handshake is done.
  void SendToAllLoggedIn(std::uint16_t type, const UFieldData& fields);
  // Sends 301 {103 id, 104 icon, 112 flags, 102 shown name} to all logged-in sessions.
  void NotifyUserChange(const SMyClient& client);
  // Sets or clears away; notifies only on a change.
  void SetAway(SMyClient& client, bool away);
  // Copies the access set, takes the cleaned nickname and the display name, notifies.
  void ApplyLoginIdentity(SMyClient& client, std::string_view nickname,
                          const std::array<std::uint8_t, 8>& access,
                          std::string_view accountName);
  // Applies fields 102, 104, 113 and 215 of `fields` (and the access set when given), notifies.
  void ApplyUserOptions(SMyClient& client, const UFieldData& fields,
                        const std::array<std::uint8_t, 8>* access,
                        std::string_view accountName);
  // After an account change: updates every session of `login` (sends 354 on an access change,
  // 301 when the shown identity changed).
  void RefreshAfterAccountChange(std::string_view login, std::string_view accountName,
                                 const std::array<std::uint8_t, 8>& access);
  // Raises the peak and refreshes the statistics view.
  void RefreshStatistics();
  // Temporary ban of `address` from now on (the table of the ban subsystem).
  void AddTemporaryBan(UIPv4 address);
  bool IsTemporarilyBanned(UIPv4 address);

  // ---- console log
  void LogMessage(const SMyClient* client, std::string_view format,
                  std::initializer_list<UFormatArg> args = {});
  void LogAddressMessage(std::optional<UIPv4> address, std::string_view format,
                         std::initializer_list<UFormatArg> args = {});
  void LogServerMessage(std::string_view format, std::initializer_list<UFormatArg> args = {});

  // ---- listeners (for tests and the console)
  std::uint16_t TransactionPort() const;
  std::uint16_t TransferPort() const;
  std::size_t PendingHandshakeCount() const { return pending_.size(); }
  std::size_t PendingTransferCount() const { return pendingTransfers_.size(); }

 private:
  struct PendingHandshake {
    std::unique_ptr<UTransaction> connection;
    UIPv4 address;
  };

  void MainTick();
  void AcceptConnections(std::uint32_t now);
  void ProcessHandshakes(std::uint32_t now);
  void CreateSession(std::unique_ptr<UTransaction> connection, UIPv4 address,
                     std::uint32_t now);
  void ServeSessions(std::uint32_t now);
  // Serves one session's complete requests; false when the session was closed for flooding.
  void ServeSession(SMyClient& client, std::uint32_t now);
  void Dispatch(SMyClient& client, URequestHandle& request, UFieldData& fields);
  void RemoveClient(std::size_t index);
  void SweepPendingTransfers();
  std::size_t SessionsFrom(UIPv4 address) const;
  void Terminate(std::string_view reason);

  UEventLoop& loop_;
  const UClock& clock_;
  SMyAppOptions options_;
  SMyCoreSettings settings_;
  CMyConsoleLog consoleLog_;
  std::shared_ptr<bool> alive_;

  std::unique_ptr<UTransaction> listener_;
  std::unique_ptr<UTransport> transferListener_;
  std::uint16_t portInUse_ = 0;

  std::vector<PendingHandshake> pending_;
  std::vector<std::unique_ptr<SMyClient>> sessions_;
  std::vector<std::unique_ptr<UTransport>> pendingTransfers_;
  std::unique_ptr<UFieldData> tickFields_;

  std::unordered_map<std::uint16_t, TransactionHandler> handlers_;
  std::unordered_map<std::uint16_t, TransactionHandler> loginHandlers_;

  std::uint16_t nextClientId_ = 0;
  SMyFloodGuard floodGuard_;
  SMyStatistics stats_;
  std::vector<std::pair<UIPv4, std::uint32_t>> tempBans_;  // replaced by the ban table

  std::uint16_t errorCount_ = 0;
  std::uint32_t errorWindowStart_ = 0;
  std::uint16_t resetCount_ = 0;

  bool tickQueued_ = false;
  bool quitting_ = false;
  bool ended_ = false;
  std::function<void()> quitHook_;
};

}  // namespace cvs
