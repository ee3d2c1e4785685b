/*
 * Builds the default tracker list and applies the fix-ups that keep a loaded record usable.
 * RepairPrefs fills zero or empty fields with their defaults, then recomputes every tracker's
 * default port, so the ports follow the final addresses. ClearUnusableTrackerListing switches the
 * listing option off when registrations would lack a server name or any tracker address.
 */
#include "config/SMyServerPrefs.h"

namespace cvs {

std::array<SMyTrackerEntry, kTrackerCount> SMyServerPrefs::DefaultTrackers() {
  std::array<SMyTrackerEntry, kTrackerCount> trackers{};
  trackers[0].address = std::string(kDefaultTrackerHost);
  // Empty entries also get 5499, since an empty address holds no colon.
  for (SMyTrackerEntry& entry : trackers) entry.defaultPort = TrackerDefaultPort(entry.address);
  return trackers;
}

std::uint16_t TrackerDefaultPort(std::string_view address) {
  // "host" gives 5499; "host:5600" gives 0, the port then coming from the text.
  return address.find(':') == std::string_view::npos ? kDefaultTrackerPort : 0;
}

void SetTrackerDefaultPorts(SMyServerPrefs& prefs) {
  for (SMyTrackerEntry& entry : prefs.trackers)
    entry.defaultPort = TrackerDefaultPort(entry.address);
}

void RepairPrefs(SMyServerPrefs& prefs, std::uint32_t randomId) {
  if (prefs.trackerId == 0) prefs.trackerId = randomId;
  SMyTrackerEntry& first = prefs.trackers[0];
  if (first.address.empty()) {
    first.address = std::string(kDefaultTrackerHost);
    first.spare.clear();
    first.password.clear();
  }
  if (prefs.serverPort == 0) prefs.serverPort = kDefaultServerPort;
  if (prefs.maxDownloads == 0) prefs.maxDownloads = kDefaultMaxDownloads;
  if (prefs.maxDownloadsPerClient == 0) prefs.maxDownloadsPerClient = kDefaultMaxDownloadsPerClient;
  if (prefs.adminLogin.empty()) prefs.adminLogin = std::string(kDefaultAdminLogin);
  SetTrackerDefaultPorts(prefs);
}

bool ClearUnusableTrackerListing(SMyServerPrefs& prefs) {
  if (!prefs.HasOption(prefListWithTrackers)) return false;
  bool anyAddress = false;
  for (const SMyTrackerEntry& entry : prefs.trackers) anyAddress |= !entry.address.empty();
  if (anyAddress && !prefs.serverName.empty()) return false;
  prefs.SetOption(prefListWithTrackers, false);
  return true;
}

}  // namespace cvs
