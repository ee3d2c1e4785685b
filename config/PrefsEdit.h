// config/PrefsEdit.h
// Accepting an edited set of settings (the Options dialog, or a command line setting values by
// name): every pure step, so the caller only has to act on the result (restart notice, banner
// reload, tracker timer, sounds, saving, head administrator check).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/SMyServerPrefs.h"

namespace cvs {

// The notice shown when the server address or port changed.
inline constexpr std::string_view kRestartTitle = "Restart the server";
inline constexpr std::string_view kRestartMessage =
    "Changes of the Server IP or Port Number will only take effect after the server is "
    "restarted.";

// One edited value: the setting's key or label (FindPrefsSetting) and the text entered.
struct SMyPrefsEdit {
  std::string setting;
  std::string text;
};

// What differs between two records, for the actions that follow an accepted edit.
struct SMyPrefsChanges {
  bool restartNeeded = false;      // server address or port changed: show the restart notice
  bool bannerChanged = false;      // reload the banner
  bool adminLoginChanged = false;  // run the head administrator check
};

// Returns the changes from `before` to `after`. The banner changed when its mode changed, or,
// in mode Local, the banner file or link changed, or, in mode Remote, the remote address changed.
SMyPrefsChanges ComparePrefs(const SMyServerPrefs& before, const SMyServerPrefs& after);

struct SMyPrefsEditResult {
  SMyServerPrefs prefs;              // the record to keep
  std::vector<std::string> refused;  // names whose text was refused (SetPrefsSettingText)
  std::vector<std::string> unknown;  // names that match no setting; nothing was changed for them
  bool listingCleared = false;       // "List with Corvane Trackers:" was switched off
  SMyPrefsChanges changes;           // from `current` to `prefs`
};

// Applies `edits` in order to a copy of `current` through SetPrefsSettingText, then sets the
// tracker default ports from the addresses and switches prefListWithTrackers off when no tracker
// entry has an address or the server name is empty (ClearUnusableTrackerListing).
SMyPrefsEditResult AcceptPrefsEdit(const SMyServerPrefs& current,
                                   std::span<const SMyPrefsEdit> edits);

}  // namespace cvs
