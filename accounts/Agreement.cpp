/*
 * Replaces the application's agreement text with a fresh load of its file and reports the outcome
 * on the console. The old text is dropped first, so the application holds an agreement only after
 * a successful load. Each failure outcome logs its own line and returns.
 */
#include "accounts/Agreement.h"

#include "core/CMyApplication.h"
#include "files/ServerFileLoader.h"

namespace cvs {

void ReloadAgreement(CMyApplication& app, bool isReload) {
  std::optional<std::string>& agreement = app.Agreement();
  // Dropped before loading, so that a missing, too large or unreadable file leaves no stale
  // agreement behind.
  agreement.reset();
  SMyLoadedFile file = LoadServerFile(app.DataFolder(), kAgreementFileName);
  switch (file.outcome) {
    case LoadOutcome::kMissing:
      app.LogServerMessage("Could not find file \xD2%#s\xD3", {kAgreementFileName});
      return;
    // file.limit is the size limit that the loader applied, and it appears in the message.
    case LoadOutcome::kTooLarge:
      // The console has no windows: the alert becomes a line titled like the alert.
      app.ConsoleLog().Append(
          "Attention", UFormat(kConsoleMessageLimit,
                               "<%#s> is larger that %lu bytes and cannot be used as agreement.",
                               {kAgreementFileName, file.limit}));
      return;
    case LoadOutcome::kUnreadable:
      app.LogServerMessage("Could not load file \xD2%#s\xD3", {kAgreementFileName});
      return;
    case LoadOutcome::kLoaded:
      // Only this outcome sets the agreement again.
      agreement = std::move(file.data);
      app.LogServerMessage(isReload ? "Reloaded file \xD2%#s\xD3" : "Loaded file \xD2%#s\xD3",
                           {kAgreementFileName});
      return;
  }
}

}  // namespace cvs
