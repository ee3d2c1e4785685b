// Applying edited settings, the banner and tracker announcements.
#include <cctype>

#include "config/PrefsEdit.h"
#include "config/PrefsFile.h"
#include "core/CMyApplication.h"
#include "core/UError.h"
#include "files/ServerFileLoader.h"
#include "files/TypeCreator.h"
#include "net/UEventLoop.h"
#include "net/UTransport.h"
#include "tracker/TrackerDatagram.h"

namespace cvs {
namespace {

// Tracker announcements repeat every 300000 ms, which is five minutes.
constexpr std::chrono::milliseconds kTrackerPeriod{300000};

// Only ASCII A to Z are changed. Every other byte, including Mac OS Roman bytes above 127, stays
// as it is.
std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

// Compares the settings before and after the edit, once tracker ports and listings have been
// normalized. Returns the restart notice, or an empty string. The prefs are saved on every call,
// even when nothing changed.
std::string CMyApplication::ApplyOptions(const SMyServerPrefs& edited) {
  SMyServerPrefs before = prefs_;
  prefs_ = edited;
  SetTrackerDefaultPorts(prefs_);
  ClearUnusableTrackerListing(prefs_);
  SMyPrefsChanges changes = ComparePrefs(before, prefs_);
  std::string notice;
  if (changes.restartNeeded) {
    notice = std::string(kRestartMessage);
    LogServerMessage("%s", {notice});
  }
  if (changes.bannerChanged) ReloadBanner();
  // Tracker registration is only started or stopped when a tracker timer exists. Starting it also
  // sends one round at once.
  if (trackerTimer_) {
    if (prefs_.HasOption(prefListWithTrackers)) {
      StartTrackerTimer();
    } else {
      trackerTimer_->Stop();
    }
  }
  SavePrefs(options_.dataFolder, prefs_);
  if (changes.adminLoginChanged && adminCheckHook_) adminCheckHook_();
  return notice;
}

void CMyApplication::StartTrackerTimer() {
  trackerTimer_->Start(kTrackerPeriod, true, [this] { SendTrackerRegistrations(); });
  SendTrackerRegistrations();
}

void CMyApplication::SendTrackerRegistrations() {
  if (!trackerTransport_) return;
  for (const SMyTrackerDatagram& datagram : BuildTrackerDatagrams(
           prefs_, portInUse_, static_cast<std::uint32_t>(sessions_.size()))) {
    try {
      trackerTransport_->SendTo(UAddressRecord::Text(datagram.address, datagram.defaultPort),
                                datagram.bytes.data(), datagram.bytes.size());
    } catch (const UError&) {
      // Fire and forget: a tracker that cannot be reached is tried again at the next tick.
    }
  }
}

void CMyApplication::ReloadBanner() {
  // The banner is cleared first. Every early return therefore leaves no banner, except the remote
  // case with a nonempty URL.
  banner_ = SMyBanner{};
  if (!prefs_.HasOption(prefBannerLocal)) {
    banner_.url = prefs_.bannerUrl;
    if (!banner_.url.empty()) banner_.typeCode = FourCC("URL ");
    return;
  }
  if (prefs_.bannerFile.empty()) return;
  SMyLoadedFile file = LoadServerFile(options_.dataFolder, prefs_.bannerFile);
  if (file.outcome != LoadOutcome::kLoaded) return;
  std::string extension;
  // The extension is the last four bytes, lowercased, and only for names longer than four bytes.
  // For example, Logo.JPG gives .jpg and the JPEG type, while a name of exactly .gif gets no
  // extension.
  if (prefs_.bannerFile.size() > 4) {
    extension = LowerAscii(std::string_view(prefs_.bannerFile).substr(prefs_.bannerFile.size() - 4));
  }
  std::uint32_t type = file.typeCode;
  // Each known type is picked by either its extension or the file's type code. An unknown file
  // keeps its own type code.
  if (extension == ".jpg" || type == FourCC("JPEG") || type == FourCC("JFIF")) {
    banner_.typeCode = FourCC("JPEG");
  } else if (extension == ".gif" || type == FourCC("GIFf")) {
    banner_.typeCode = FourCC("GIFf");
  } else if (extension == ".pct" || type == FourCC("PICT")) {
    banner_.typeCode = FourCC("PICT");
  } else if (extension == ".bmp" || extension == ".dib" || type == FourCC("BMP ")) {
    banner_.typeCode = FourCC("BMP ");
  } else {
    banner_.typeCode = type;
  }
  banner_.data = std::move(file.data);
  // A local banner links to bannerLink, not to bannerUrl.
  banner_.url = prefs_.bannerLink;
}

}  // namespace cvs
