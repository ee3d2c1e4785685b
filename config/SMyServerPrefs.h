// config/SMyServerPrefs.h
// The server's settings record, its defaults and the limits of every setting. The application
// holds one SMyServerPrefs for the whole run; it is read from "Prefs" at start-up (PrefsFile.h),
// edited through the settings table (PrefsSettings.h) and written back after each accepted edit
// and when the server quits. A plain value: copy it freely.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace cvs {

// Option flags (bit 0 is the least significant).
inline constexpr std::uint32_t prefListWithTrackers = 1u << 0;   // send tracker registrations
inline constexpr std::uint32_t prefLogDownloads = 1u << 1;       // write "Download Log.txt"
inline constexpr std::uint32_t prefLogUploads = 1u << 2;         // write "Upload Log.txt"
inline constexpr std::uint32_t prefLogConnects = 1u << 3;        // write "Connect Log.txt"
inline constexpr std::uint32_t prefPlaySounds = 1u << 4;         // play the console's sounds
inline constexpr std::uint32_t prefConfirmQuit = 1u << 5;        // ask before quitting
inline constexpr std::uint32_t prefLogAccountChanges = 1u << 6;  // write "Account Log.txt"
inline constexpr std::uint32_t prefBannerLocal = 1u << 7;        // banner mode Local (else Remote)

// Defaults.
inline constexpr std::uint16_t kDefaultServerPort = 5500;
inline constexpr std::uint16_t kDefaultMaxDownloads = 100;
inline constexpr std::uint16_t kDefaultMaxDownloadsPerClient = 10;
inline constexpr std::uint16_t kDefaultMaxConnectionsPerAddress = 5;
inline constexpr std::uint32_t kDefaultOptions = prefPlaySounds | prefConfirmQuit;  // 0x30
inline constexpr std::string_view kDefaultAdminLogin = "admin";
inline constexpr std::uint16_t kDefaultTrackerPort = 5499;
// The tracker that entry 1 names when nothing else is configured. A reserved documentation
// domain: no third party receives the server's announcements unless the operator names one.
inline constexpr std::string_view kDefaultTrackerHost = "tracker.example.org";
inline constexpr std::uint16_t kDefaultWindowVisibility = 7;  // all three windows visible

// Accepted input of the number settings (inclusive).
inline constexpr std::uint16_t kMinServerPort = 1;
// The server listens on the port and the three after it, so the last of them must stay a port.
inline constexpr std::uint16_t kMaxServerPort = 65532;
inline constexpr std::uint16_t kMinDownloadLimit = 1;
inline constexpr std::uint16_t kMaxDownloadLimit = 65534;
inline constexpr std::uint16_t kMinConnectionsPerAddress = 0;  // 0 means no limit
inline constexpr std::uint16_t kMaxConnectionsPerAddress = 65534;

// Maximum lengths of the texts, in bytes.
inline constexpr std::size_t kMaxServerNameLength = 31;
inline constexpr std::size_t kMaxServerDescriptionLength = 127;
inline constexpr std::size_t kMaxBannerFileLength = 127;
inline constexpr std::size_t kMaxBannerLinkLength = 255;
inline constexpr std::size_t kMaxBannerUrlLength = 255;
inline constexpr std::size_t kMaxAdminLoginLength = 31;
inline constexpr std::size_t kMaxTrackerAddressLength = 255;
inline constexpr std::size_t kMaxTrackerSpareLength = 31;
inline constexpr std::size_t kMaxTrackerPasswordLength = 31;

inline constexpr std::size_t kTrackerCount = 5;
inline constexpr std::size_t kWindowCount = 3;  // toolbar, log window, statistics window

// A window rectangle: four signed 16-bit values.
struct SMyRect16 {
  std::int16_t left = 0;
  std::int16_t top = 0;
  std::int16_t right = 0;
  std::int16_t bottom = 0;
  friend bool operator==(const SMyRect16&, const SMyRect16&) = default;
};

// One tracker to announce the server to. An entry with an empty address is skipped.
struct SMyTrackerEntry {
  // A host name or dotted address, optionally followed by ":" and a port.
  std::string address;
  // The port used when the address names none: kDefaultTrackerPort when the address holds no
  // ":", else 0 (the port comes from the text). See TrackerDefaultPort.
  std::uint16_t defaultPort = kDefaultTrackerPort;
  // Kept as loaded and saved back; never shown or sent.
  std::string spare;
  // Sent to this tracker only. A secret: never shown or logged.
  std::string password;
  friend bool operator==(const SMyTrackerEntry&, const SMyTrackerEntry&) = default;
};

// The settings. A default-constructed record holds every default except the tracker id, which is
// 0 until RepairPrefs gives it a random value.
struct SMyServerPrefs {
  std::uint16_t serverPort = kDefaultServerPort;      // "Server port number:"
  std::uint16_t maxDownloads = kDefaultMaxDownloads;  // total
  std::uint16_t maxDownloadsPerClient = kDefaultMaxDownloadsPerClient;
  std::uint16_t maxConnectionsPerAddress = kDefaultMaxConnectionsPerAddress;  // 0: no limit
  std::uint32_t options = kDefaultOptions;                                    // pref* flags
  std::string serverName;
  std::string serverDescription;
  std::string bannerFile;  // local banner file
  std::string bannerLink;
  std::string bannerUrl;  // remote banner address
  std::array<SMyTrackerEntry, kTrackerCount> trackers = DefaultTrackers();
  std::string adminLogin = std::string(kDefaultAdminLogin);
  std::array<std::uint8_t, 4> serverAddress{};  // first octet first; 0.0.0.0 is any address
  std::uint32_t trackerId = 0;
  bool shortcutPrompts = false;
  std::array<SMyRect16, kWindowCount> windowRects{};
  std::uint16_t windowVisibility = kDefaultWindowVisibility;  // bit 0 toolbar, 1 log, 2 statistics

  bool HasOption(std::uint32_t flag) const { return (options & flag) != 0; }
  void SetOption(std::uint32_t flag, bool on) {
    options = on ? (options | flag) : (options & ~flag);
  }

  friend bool operator==(const SMyServerPrefs&, const SMyServerPrefs&) = default;

  // The default tracker entries: entry 1 names kDefaultTrackerHost, the others are empty.
  static std::array<SMyTrackerEntry, kTrackerCount> DefaultTrackers();
};

// Returns the default port for a tracker address: kDefaultTrackerPort when `address` holds no
// ":", else 0.
std::uint16_t TrackerDefaultPort(std::string_view address);

// Sets every tracker entry's default port from its address (TrackerDefaultPort).
void SetTrackerDefaultPorts(SMyServerPrefs& prefs);

// The repairs applied to every loaded record: a tracker id of 0 becomes `randomId`; an empty
// address in tracker entry 1 becomes kDefaultTrackerHost (its spare string and password are then
// emptied); a port of 0 becomes 5500; download limits of 0 become 100 and 10; an empty head
// administrator login becomes "admin". Then the tracker default ports are set.
// REQUIRES: randomId != 0.
void RepairPrefs(SMyServerPrefs& prefs, std::uint32_t randomId);

// Clears prefListWithTrackers when no tracker entry has an address or the server name is empty:
// registrations need both. Returns true when the flag was cleared here.
bool ClearUnusableTrackerListing(SMyServerPrefs& prefs);

}  // namespace cvs
