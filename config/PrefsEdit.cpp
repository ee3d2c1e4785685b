/*
 * Applies named edits to a copy of the preference record, normalizes the trackers, and reports
 * what changed so callers can act on it.
 */
#include "config/PrefsEdit.h"

#include "config/PrefsSettings.h"

namespace cvs {

SMyPrefsChanges ComparePrefs(const SMyServerPrefs& before, const SMyServerPrefs& after) {
  SMyPrefsChanges changes;
  changes.restartNeeded =
      before.serverAddress != after.serverAddress || before.serverPort != after.serverPort;
  // Only the fields of the mode in effect after the edit are compared, so editing the inactive
  // mode's fields never reports a banner change.
  bool local = after.HasOption(prefBannerLocal);
  if (local != before.HasOption(prefBannerLocal)) {
    changes.bannerChanged = true;
  } else if (local) {
    changes.bannerChanged =
        before.bannerFile != after.bannerFile || before.bannerLink != after.bannerLink;
  } else {
    changes.bannerChanged = before.bannerUrl != after.bannerUrl;
  }
  changes.adminLoginChanged = before.adminLogin != after.adminLogin;
  return changes;
}

SMyPrefsEditResult AcceptPrefsEdit(const SMyServerPrefs& current,
                                   std::span<const SMyPrefsEdit> edits) {
  SMyPrefsEditResult result;
  result.prefs = current;
  for (const SMyPrefsEdit& edit : edits) {
    const SMyPrefsSetting* setting = FindPrefsSetting(edit.setting);
    if (!setting) {
      result.unknown.push_back(edit.setting);
    } else if (!SetPrefsSettingText(result.prefs, *setting, edit.text)) {
      result.refused.push_back(edit.setting);
    }
  }
  // Tracker ports and the listing check run after all edits, so they see the final addresses and
  // server name whatever the edit order.
  SetTrackerDefaultPorts(result.prefs);
  result.listingCleared = ClearUnusableTrackerListing(result.prefs);
  result.changes = ComparePrefs(current, result.prefs);
  return result;
}

}  // namespace cvs
