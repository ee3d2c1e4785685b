// core/CMyApplication.h
// The one application object of the server. It owns the listeners, the sessions, the pending
// handshakes and transfer connections, the ban state and the statistics, and runs the main tick:
// accept, handshake, flood guard, and each session's complete requests dispatched by code.
//
// The tick runs whenever a transport reports an event (coalesced: while a tick is queued, more
// requests add nothing). A framework error that escapes a tick goes to the error handler, which
// writes "Error Log.txt" and resets the server after more than 100 errors in 300 seconds.
#pragma once

#include <chrono>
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

#include "bans/CMyBanList.h"
#include "bans/TempBanTable.h"
#include "config/SMyServerPrefs.h"
#include "core/FloodGuard.h"
#include "core/SMyClient.h"
#include "core/UFormat.h"
#include "files/UFileSys.h"
#include "log/CMyConsoleLog.h"
#include "net/UAddress.h"

namespace cvs {

class CMyApplication;
class UClock;
class UError;
class UEventLoop;
class UFieldData;
class UTimer;
class UTransport;
class URequestHandle;

// A transaction handler: reads the request's fields, acts, sends exactly one reply (unless a
// framework error escapes). It must not dispose the handle or the field list.
using TransactionHandler = void (*)(CMyApplication& app, SMyClient& client,
                                    URequestHandle& request, UFieldData& fields);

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
  // Whether quitting writes "Prefs" (tests that do not care switch it off).
  bool savePrefsOnQuit = true;
};

// The banner sent after login (122) and fetched with 212: a type code (0 = none), the image
// bytes of a local banner, and the URL text.
struct SMyBanner {
  std::uint32_t typeCode = 0;
  std::string data;
  std::string url;
};

class CMyApplication {
 public:
  // REQUIRES: `loop` and `clock` outlive the application.
  CMyApplication(UEventLoop& loop, const UClock& clock, SMyAppOptions options);
  ~CMyApplication();
  CMyApplication(const CMyApplication&) = delete;
  CMyApplication& operator=(const CMyApplication&) = delete;

  // Server start: folders, transaction size limit, preferences, bans, banner and agreement,
  // listeners on P and P + 1, the start line, tracker announcements. Returns false when not
  // even the transaction listener could be opened.
  bool Start();

  // ---- settings and state
  // The settings. Change them through ApplyOptions so that their effects follow.
  SMyServerPrefs& Prefs() { return prefs_; }
  const SMyServerPrefs& Prefs() const { return prefs_; }
  // Applies edited settings as accepting the Options dialog does: keeps `edited` (already
  // range-checked), shows the restart notice when address or port changed, reloads the banner,
  // restarts or stops tracker announcements, saves "Prefs" and runs the head administrator check.
  // Returns the restart notice text when one is due (empty otherwise).
  std::string ApplyOptions(const SMyServerPrefs& edited);
  // Sends one registration datagram to each configured tracker (when switched on).
  void SendTrackerRegistrations();
  // Rebuilds the banner from the settings.
  void ReloadBanner();
  const SMyBanner& Banner() const { return banner_; }
  // The agreement text shown after login; none when no agreement is loaded.
  std::optional<std::string>& Agreement() { return agreement_; }
  // Runs after ApplyOptions when the head administrator login changed.
  void SetAdminCheckHook(std::function<void()> hook) { adminCheckHook_ = std::move(hook); }
  CMyBanList& BanList() { return banList_; }
  // The folders "Users", "Files" and "News" beside the program.
  const SMyStartupFolders& Folders() const { return folders_; }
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
  // Saves the preferences and ends the event loop.
  void QuitNow();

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
                          const SMyAccessSet& access,
                          std::string_view accountName);
  // Applies fields 102, 104, 113 and 215 of `fields` (and the access set when given), notifies.
  void ApplyUserOptions(SMyClient& client, const UFieldData& fields,
                        const SMyAccessSet* access,
                        std::string_view accountName);
  // After an account change: updates every session of `login` (sends 354 on an access change,
  // 301 when the shown identity changed).
  void RefreshAfterAccountChange(std::string_view login, std::string_view accountName,
                                 const SMyAccessSet& access);
  // Raises the peak and refreshes the statistics view.
  void RefreshStatistics();
  // Temporary ban of `address` from now on.
  void AddTemporaryBan(UIPv4 address);
  bool IsTemporarilyBanned(UIPv4 address);
  bool IsPermanentlyBanned(UIPv4 address) const;
  // Disconnects every session whose address is now permanently banned.
  void KickPermanentlyBanned();

  // ---- console log
  void LogMessage(const SMyClient* client, std::string_view format,
                  std::initializer_list<UFormatArg> args = {});
  void LogAddressMessage(std::optional<UIPv4> address, std::string_view format,
                         std::initializer_list<UFormatArg> args = {});
  void LogServerMessage(std::string_view format, std::initializer_list<UFormatArg> args = {});

  // ---- log files (each written only when its setting is on)
  void LogDownload(const SMyClient& client, std::string_view name);
  void LogUpload(const SMyClient& client, std::string_view name);
  void LogConnect(const SMyClient& client);
  void LogAccountChange(const SMyClient& client, std::string_view action,
                        std::string_view affected);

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

  void StartTrackerTimer();
  void TrimWhenQuiet();

  UEventLoop& loop_;
  const UClock& clock_;
  SMyAppOptions options_;
  SMyServerPrefs prefs_;
  SMyBanner banner_;
  std::optional<std::string> agreement_;
  CMyBanList banList_;
  CMyTempBanTable tempBans_;
  CMyConsoleLog consoleLog_;
  std::shared_ptr<bool> alive_;

  std::unique_ptr<UTransaction> listener_;
  std::unique_ptr<UTransport> transferListener_;
  std::unique_ptr<UTransport> trackerTransport_;
  std::unique_ptr<UTimer> trackerTimer_;
  // Gives memory freed after a burst (notifications to thousands of sessions) back to the
  // system a little later, so an idle server's footprint follows its sessions.
  std::unique_ptr<UTimer> trimTimer_;
  std::chrono::steady_clock::time_point lastActivity_;
  std::chrono::steady_clock::time_point lastTrim_;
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

  std::uint16_t errorCount_ = 0;
  std::uint32_t errorWindowStart_ = 0;
  std::uint16_t resetCount_ = 0;

  bool tickQueued_ = false;
  bool quitting_ = false;
  bool ended_ = false;
  std::function<void()> adminCheckHook_;
  SMyStartupFolders folders_;
};

}  // namespace cvs
