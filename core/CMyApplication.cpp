// Start-up, failures and quitting of the application.
#include "core/CMyApplication.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "accounts/Agreement.h"
#include "config/PrefsFile.h"
#include "core/Handlers.h"
#include "core/UClock.h"
#include "core/UError.h"
#include "log/ULogFiles.h"
#include "files/UFileSys.h"
#include "net/NetErrors.h"
#include "net/UEventLoop.h"
#include "net/UTransport.h"
#include "protocol/TransactionCodes.h"
#include "protocol/UFieldData.h"
#include "protocol/UTransaction.h"

namespace cvs {
namespace {

// HandleError resets the server once more than 100 errors fall within 300 seconds of the window's
// first error, and Reset ends the process on its eleventh call.
constexpr std::uint16_t kErrorLimit = 100;
constexpr std::uint32_t kErrorWindowSeconds = 300;
constexpr std::uint16_t kResetLimit = 10;
// Free heap goes back to the system after a second without ticks, or at least ten seconds after
// the last trim even while ticks keep coming.
constexpr std::chrono::milliseconds kTrimDelay{1000};
constexpr std::chrono::seconds kTrimAtLeastEvery{10};

// Returns free heap pages to the system.
void ReleaseFreeMemory() { malloc_trim(0); }

// The diagnostic trace.
void Trace(std::string_view text) {
  // The view need not end in a null byte, so its length is passed as the precision.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

}  // namespace

CMyApplication::CMyApplication(UEventLoop& loop, const UClock& clock, SMyAppOptions options)
    : loop_(loop),
      clock_(clock),
      options_(std::move(options)),
      banList_(options_.dataFolder.empty() ? std::filesystem::path(".") : options_.dataFolder),
      consoleLog_(clock, options_.consoleSink),
      alive_(std::make_shared<bool>(true)),
      tickFields_(std::make_unique<UFieldData>()) {
  // Members are initialized before this body runs, so banList_ applies the same "." fallback
  // itself.
  if (options_.dataFolder.empty()) options_.dataFolder = ".";
  RegisterServerHandlers(*this);
}

// Posted tick callbacks hold their own copy of alive_, so one that runs after destruction sees
// false and does nothing.
CMyApplication::~CMyApplication() { *alive_ = false; }

bool CMyApplication::Start() {
  LogServerMessage("cvserver %s", {CVS_VERSION});

  // The folders beside the program.
  try {
    folders_ = OpenStartupFolders(options_.dataFolder.string());
  } catch (const UError& e) {
    LogServerMessage("Cannot open the folders \xD2Users\xD3, \xD2" "Files\xD3 and \xD2News\xD3: %s",
                     {e.Description()});
    // If the folders cannot be opened, the start goes on with the three locations set to their
    // paths under the data folder.
    folders_.users.location = (options_.dataFolder / "Users").string();
    folders_.files.location = (options_.dataFolder / "Files").string();
    folders_.news.location = (options_.dataFolder / "News").string();
  }

  UTransaction::SetMaxSize(kServerMaxTransactionSize);

  // The settings must be loaded before ReloadBanner and before the listener address and port are
  // read from them.
  prefs_ = LoadPrefs(options_.dataFolder);
  try {
    banList_.LoadBanSet();
  } catch (const UError& e) {
    LogServerMessage("Cannot read the ban list: %s", {e.Description()});
  }
  ReloadBanner();
  ReloadAgreement(*this, false);

  UIPv4 serverAddress{prefs_.serverAddress};
  // A --port value wins over the saved port for this run only.
  std::uint16_t port = options_.portOverride.value_or(prefs_.serverPort);
  auto requestTick = [this](auto&, int) { RequestTick(); };
  // Tells the catch whether the transaction listener opened before the failure.
  bool listening = false;
  try {
    auto listener = UTransaction::New(loop_);
    listener->SetLocalAddress(serverAddress);
    listener->Listen(UAddressRecord::Numeric(serverAddress, port));
    listener->SetNotify(requestTick);
    listener_ = std::move(listener);
    listening = true;
    // The transfer port must exist: a port of 65535 has no next one.
    if (port == 0xFFFF) ThrowError(kErrClassNet, kNetErrBadAddress);
    auto transfers = UTransport::New(loop_, kTransportStream);
    transfers->SetLocalAddress(serverAddress);
    transfers->Listen(
        UAddressRecord::Numeric(serverAddress, static_cast<std::uint16_t>(port + 1)));
    transfers->SetNotify(requestTick);
    transferListener_ = std::move(transfers);
  } catch (const UError& e) {
    consoleLog_.Append("Server Error",
                       "Please change the \"Server IP\" or \"Server port number\" from "
                       "\"Options/General\" and restart the server");
    Trace("Cannot bind to the specified address because it is incorrect or it is already in "
          "use. Please change the \"Server IP\" or \"Server port number\" from "
          "\"Options/General\" and restart the server.");
    Trace(e.Description() + " (" + e.IdentityText() + ")");
    // With the transaction listener open but no transfer listener, Start still reports success,
    // but it returns before the start line and before the tracker and trim timers are created, so
    // those pointers stay null.
    if (!listening) return false;
    portInUse_ = port;
    return true;
  }

  portInUse_ = port;
  std::string address = listener_->GetTransport()->GetLocalAddressText();
  // Example: port 5501 gives "address:5501", while port 5500 leaves the address without a port.
  if (port != 5500) address.append(":").append(std::to_string(port));
  LogServerMessage("Corvane Server started %s", {address});

  try {
    trackerTransport_ = UTransport::New(loop_, kTransportDatagram);
    trackerTransport_->SetLocalAddress(serverAddress);
  } catch (const UError& e) {
    // A tracker socket failure is only logged, and the server runs on with a null tracker
    // transport.
    LogServerMessage("Cannot open the tracker socket: %s", {e.Description()});
    trackerTransport_.reset();
  }
  trackerTimer_ = std::make_unique<UTimer>(loop_);
  trimTimer_ = std::make_unique<UTimer>(loop_);
  if (prefs_.HasOption(prefListWithTrackers)) StartTrackerTimer();
  return true;
}

std::uint16_t CMyApplication::TransactionPort() const {
  // 0 means no listener is open.
  return listener_ && listener_->GetTransport() ? listener_->GetTransport()->GetLocalPort() : 0;
}

std::uint16_t CMyApplication::TransferPort() const {
  return transferListener_ ? transferListener_->GetLocalPort() : 0;
}

void CMyApplication::RegisterHandler(std::uint16_t code, TransactionHandler handler) {
  // A later registration for the same code replaces the earlier handler.
  handlers_[code] = handler;
}

void CMyApplication::RegisterLoginHandler(std::uint16_t code, TransactionHandler handler) {
  loginHandlers_[code] = handler;
}

void CMyApplication::RequestTick() {
  // Only one pass is posted at a time, and none after QuitNow.
  if (tickQueued_ || ended_) return;
  tickQueued_ = true;
  loop_.Post([this, alive = alive_] {
    if (!*alive) return;
    // Cleared before the pass, so a request made during the pass queues one more.
    tickQueued_ = false;
    RunTick();
  });
}

void CMyApplication::RunTick() {
  // TrimWhenQuiet measures quiet from this stamp; the trim timer is started only when idle, so a
  // busy run re-arms it instead of stacking starts.
  lastActivity_ = std::chrono::steady_clock::now();
  if (trimTimer_ && !trimTimer_->IsRunning()) {
    trimTimer_->Start(kTrimDelay, false, [this] { TrimWhenQuiet(); });
  }
  try {
    MainTick();
  } catch (const UError& e) {
    HandleError(e);
  } catch (const std::bad_alloc&) {
    HandleError(UError(kErrClassMemory, kErrOutOfMemory));
  } catch (const std::exception&) {
    HandleError(UError(kErrClassProgram, kErrUnknown));
  }
}

// Free memory goes back to the system once the server has been quiet for a second (and at
// least every ten seconds while it is busy).
void CMyApplication::TrimWhenQuiet() {
  auto now = std::chrono::steady_clock::now();
  auto quiet = now - lastActivity_;
  // Example: ticks at 0 ms and 600 ms, and the timer fires at 1000 ms; quiet is 400 ms and the
  // last trim is recent, so it re-arms for 600 ms and trims at 1600 ms if no tick came.
  if (quiet >= kTrimDelay || now - lastTrim_ >= kTrimAtLeastEvery) {
    ReleaseFreeMemory();
    lastTrim_ = now;
    return;
  }
  trimTimer_->Start(std::chrono::duration_cast<std::chrono::milliseconds>(kTrimDelay - quiet),
                    false, [this] { TrimWhenQuiet(); });
}

// ---- failures

void CMyApplication::HandleError(const UError& error) {
  std::uint32_t now = clock_.Now();
  // Example: a first error at second 1000 opens a window, the 101st error up to second 1300
  // resets, and an error at second 1301 opens a new window with a count of 1.
  if (errorCount_ == 0 || now - errorWindowStart_ > kErrorWindowSeconds) {
    errorCount_ = 1;
    errorWindowStart_ = now;
  } else if (++errorCount_ > kErrorLimit) {
    Trace("Too many errors! Resetting...");
    try {
      Reset();
    } catch (...) {
      Trace("Reset failed! Terminating...");
      Terminate("Reset failed! Terminating...");
      return;
    }
  }
  try {
    // A failure to write the log is only traced, so it does not feed back into this handler.
    AppendErrorLog(options_.dataFolder, clock_.WallNow(), error.Description(),
                   error.IdentityText());
  } catch (const UError& e) {
    Trace("Cannot write \"Error Log.txt\": " + e.Description());
  }
  RequestTick();
}

void CMyApplication::Reset() {
  // The eleventh reset terminates instead.
  if (++resetCount_ > kResetLimit) {
    Trace("Too many resets! Terminating...");
    Terminate("Too many resets! Terminating...");
    return;
  }
  stats_.currentConnections = 0;
  // Clients are not told; clearing errorCount_ makes the next error open a new window.
  sessions_.clear();
  pending_.clear();
  pendingTransfers_.clear();
  errorCount_ = 0;
  LogServerMessage("SERVER RESET - too many errors");
  RefreshStatistics();
}

void CMyApplication::Terminate(std::string_view reason) {
  // Tests pass a callback, and the method then returns to its caller; otherwise _Exit ends the
  // process at once, without destructors or atexit handlers.
  if (options_.terminate) {
    options_.terminate(reason);
    return;
  }
  std::_Exit(EXIT_FAILURE);
}

// ---- quitting

bool CMyApplication::RequestQuit() {
  // With clients connected and Confirm Quit on, nothing happens here, and false lets the console
  // offer the choices.
  if (sessions_.empty() || !prefs_.HasOption(prefConfirmQuit)) {
    QuitNow();
    return true;
  }
  return false;
}

void CMyApplication::QuitPolitely(std::string_view message) {
  if (message.empty()) {
    QuitNow();
    return;
  }
  quitting_ = true;
  UFieldData fields;
  fields.AddField(kFieldData, message.data(), message.size());
  SendToAllLoggedIn(kTranDisconnectMsg, fields);
  LogServerMessage("Waiting for clients to disconnect...");
  // The requested pass lets the tick see the quitting state.
  RequestTick();
}

void CMyApplication::QuitNow() {
  // Repeat calls do nothing, and the flag also stops RequestTick from queuing passes.
  if (ended_) return;
  ended_ = true;
  if (trackerTimer_) trackerTimer_->Stop();
  if (options_.savePrefsOnQuit) {
    try {
      SavePrefs(options_.dataFolder, prefs_);
    } catch (const UError& e) {
      // A save failure is logged, and the loop is still stopped.
      LogServerMessage("Cannot save the settings: %s", {e.Description()});
    }
  }
  loop_.Stop();
}

// ---- console log

void CMyApplication::LogMessage(const SMyClient* client, std::string_view format,
                                std::initializer_list<UFormatArg> args) {
  std::string actor;
  if (client) {
    actor = client->displayName;
    // The actor is the display name, or the address when that name is empty; a null client leaves
    // it empty, as for server messages.
    if (actor.empty()) actor = AddressToText(client->address);
  }
  consoleLog_.Append(actor, UFormat(kConsoleMessageLimit, format, args));
}

void CMyApplication::LogAddressMessage(std::optional<UIPv4> address, std::string_view format,
                                       std::initializer_list<UFormatArg> args) {
  consoleLog_.Append(address ? AddressToText(*address) : std::string(),
                     UFormat(kConsoleMessageLimit, format, args));
}

void CMyApplication::LogServerMessage(std::string_view format,
                                      std::initializer_list<UFormatArg> args) {
  consoleLog_.Append({}, UFormat(kConsoleMessageLimit, format, args));
}

}  // namespace cvs
