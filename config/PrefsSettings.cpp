/*
 * Builds the settings table once and converts each setting between the record and text. Table
 * keeps the 29 rows in a function-local static, so every pointer FindPrefsSetting returns stays
 * valid for the run. GetPrefsSettingText and SetPrefsSettingText dispatch on a row's kind and
 * reach the record through its member pointer, option flag or tracker index. The small parsers
 * below turn text into numbers, switches and the four address bytes.
 */
#include "config/PrefsSettings.h"

#include <array>
#include <optional>

#include "config/CleanAddressText.h"

namespace cvs {
namespace {

using Kind = EPrefsSettingKind;

// Starts from a value-initialized row, so each kind-specific field keeps its default until a
// builder below sets it: null member pointers, zero limits, no cleaning and no replacement text.
SMyPrefsSetting Row(std::string_view label, std::string_view key, std::string_view tab, Kind kind) {
  SMyPrefsSetting s{};
  s.label = label;
  s.key = key;
  s.tab = tab;
  s.kind = kind;
  return s;
}

SMyPrefsSetting Number(std::string_view label, std::string_view key,
                       std::uint16_t SMyServerPrefs::*member, std::uint16_t minimum,
                       std::uint16_t maximum) {
  SMyPrefsSetting s = Row(label, key, "General", Kind::kNumber);
  s.number = member;
  s.minimum = minimum;
  s.maximum = maximum;
  return s;
}

SMyPrefsSetting Text(std::string_view label, std::string_view key, std::string_view tab,
                     std::string SMyServerPrefs::*member, std::size_t limit) {
  SMyPrefsSetting s = Row(label, key, tab, Kind::kText);
  s.text = member;
  s.limit = limit;
  return s;
}

SMyPrefsSetting Flag(std::string_view label, std::string_view key, std::string_view tab,
                     std::uint32_t flag) {
  SMyPrefsSetting s = Row(label, key, tab, Kind::kFlag);
  s.flag = flag;
  return s;
}

// Address rows are cut to 255 bytes and cleaned; any other kind given here is treated as a
// password, cut to 31 bytes and marked secret so it is shown masked.
SMyPrefsSetting Tracker(std::string_view label, std::string_view key, std::size_t index,
                        Kind kind) {
  SMyPrefsSetting s = Row(label, key, "Trackers", kind);
  s.tracker = index;
  if (kind == Kind::kTrackerAddress) {
    s.limit = kMaxTrackerAddressLength;
    s.cleanAddress = true;
  } else {
    s.limit = kMaxTrackerPasswordLength;
    s.secret = true;
  }
  return s;
}

std::array<SMyPrefsSetting, 29> MakeTable() {
  // The banner URL and the admin login each need one field beyond what Text sets, so they are
  // built first and copied into the list below.
  SMyPrefsSetting url =
      Text("URL:", "banner-url", "Banner", &SMyServerPrefs::bannerUrl, kMaxBannerUrlLength);
  url.cleanAddress = true;
  SMyPrefsSetting login = Text("Admin Account Login:", "admin-login", "Admin",
                               &SMyServerPrefs::adminLogin, kMaxAdminLoginLength);
  login.whenEmpty = kDefaultAdminLogin;
  // Row order is both the display order of PrefsSettings and the search order of FindPrefsSetting;
  // adding a row means raising the size 29 here and in Table.
  return {
      Number("Server port number:", "port", &SMyServerPrefs::serverPort, kMinServerPort,
             kMaxServerPort),
      Number("Maximum simultaneous downloads:", "max-downloads", &SMyServerPrefs::maxDownloads,
             kMinDownloadLimit, kMaxDownloadLimit),
      Number("Maximum simultaneous downloads/client:", "max-downloads-per-client",
             &SMyServerPrefs::maxDownloadsPerClient, kMinDownloadLimit, kMaxDownloadLimit),
      Number("Maximum simultaneous connections/IP:", "max-connections-per-ip",
             &SMyServerPrefs::maxConnectionsPerAddress, kMinConnectionsPerAddress,
             kMaxConnectionsPerAddress),
      Flag("Log Downloads to file", "log-downloads", "General", prefLogDownloads),
      Flag("Log Uploads to file", "log-uploads", "General", prefLogUploads),
      Flag("Log Connects to file", "log-connects", "General", prefLogConnects),
      Flag("Log Account Changes to file", "log-account-changes", "General", prefLogAccountChanges),
      Flag("Play Sounds", "play-sounds", "General", prefPlaySounds),
      Flag("Confirm Quit", "confirm-quit", "General", prefConfirmQuit),
      Text("Name:", "name", "Info", &SMyServerPrefs::serverName, kMaxServerNameLength),
      Text("Description:", "description", "Info", &SMyServerPrefs::serverDescription,
           kMaxServerDescriptionLength),
      Row("Banner mode", "banner-mode", "Banner", Kind::kBannerMode),
      Text("Banner:", "banner-file", "Banner", &SMyServerPrefs::bannerFile, kMaxBannerFileLength),
      Text("Link:", "banner-link", "Banner", &SMyServerPrefs::bannerLink, kMaxBannerLinkLength),
      url,
      Flag("List with Corvane Trackers:", "list-with-trackers", "Trackers", prefListWithTrackers),
      Tracker("Tracker 1 Address", "tracker1-address", 0, Kind::kTrackerAddress),
      Tracker("Tracker 1 Password", "tracker1-password", 0, Kind::kTrackerPassword),
      Tracker("Tracker 2 Address", "tracker2-address", 1, Kind::kTrackerAddress),
      Tracker("Tracker 2 Password", "tracker2-password", 1, Kind::kTrackerPassword),
      Tracker("Tracker 3 Address", "tracker3-address", 2, Kind::kTrackerAddress),
      Tracker("Tracker 3 Password", "tracker3-password", 2, Kind::kTrackerPassword),
      Tracker("Tracker 4 Address", "tracker4-address", 3, Kind::kTrackerAddress),
      Tracker("Tracker 4 Password", "tracker4-password", 3, Kind::kTrackerPassword),
      Tracker("Tracker 5 Address", "tracker5-address", 4, Kind::kTrackerAddress),
      Tracker("Tracker 5 Password", "tracker5-password", 4, Kind::kTrackerPassword),
      login,
      Row("Server IP:", "server-ip", "IP", Kind::kServerAddress),
  };
}

const std::array<SMyPrefsSetting, 29>& Table() {
  // Built on first use and kept until exit; initialization of a function-local static runs once
  // even with concurrent callers.
  static const std::array<SMyPrefsSetting, 29> table = MakeTable();
  return table;
}

std::string_view WithoutColon(std::string_view label) {
  if (!label.empty() && label.back() == ':') label.remove_suffix(1);
  return label;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Lowers only A to Z by adding 32, so bytes outside the ASCII letters, including Mac Roman
    // accented letters, must match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Returns the decimal number in `text` (surrounding blanks allowed) when it lies in
// [minimum, maximum].
std::optional<std::uint16_t> ParseNumber(std::string_view text, std::uint32_t minimum,
                                         std::uint32_t maximum) {
  text = TrimSpaces(text);
  // Five digits bound the value to 99999, so the uint32 accumulator cannot overflow; "065535" has
  // six characters and is refused even though its value is in range.
  if (text.empty() || text.size() > 5) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  // For the server port, "5500" passes [1, 65532], while "0" and "65533" return nullopt.
  if (value < minimum || value > maximum) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

std::optional<bool> ParseSwitch(std::string_view text) {
  text = TrimSpaces(text);
  for (std::string_view on : {"on", "yes", "true", "1"}) {
    if (EqualsIgnoringAsciiCase(text, on)) return true;
  }
  for (std::string_view off : {"off", "no", "false", "0"}) {
    if (EqualsIgnoringAsciiCase(text, off)) return false;
  }
  return std::nullopt;
}

// Stores the four fields of "a.b.c.d"; a field that is missing or not 0 to 255 becomes 0.
// Returns true when all four were valid.
bool SetServerAddress(SMyServerPrefs& prefs, std::string_view text) {
  bool allValid = true;
  for (std::size_t i = 0; i < 4; ++i) {
    // Only the first three fields end at a dot and the fourth takes the rest, so "1.2.3.4.5" gives
    // the field "4.5", which fails ParseNumber and becomes 0.
    std::size_t dot = i < 3 ? text.find('.') : std::string_view::npos;
    std::string_view field = text.substr(0, dot);
    text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    std::optional<std::uint16_t> value = ParseNumber(field, 0, 255);
    allValid &= value.has_value();
    prefs.serverAddress[i] = static_cast<std::uint8_t>(value.value_or(0));
  }
  return allValid;
}

std::string& TrackerText(SMyServerPrefs& prefs, const SMyPrefsSetting& setting) {
  SMyTrackerEntry& entry = prefs.trackers.at(setting.tracker);
  return setting.kind == Kind::kTrackerAddress ? entry.address : entry.password;
}

}  // namespace

std::span<const SMyPrefsSetting> PrefsSettings() { return Table(); }

const SMyPrefsSetting* FindPrefsSetting(std::string_view name) {
  for (const SMyPrefsSetting& setting : Table()) {
    // Keys compare exactly, while labels compare with one trailing colon dropped on both sides, so
    // "Server port number" and "Server port number:" find the same row. Matching is case-sensitive
    // and the first match in table order wins.
    if (name == setting.key || WithoutColon(name) == WithoutColon(setting.label)) return &setting;
  }
  return nullptr;
}

std::string GetPrefsSettingText(const SMyServerPrefs& prefs, const SMyPrefsSetting& setting) {
  switch (setting.kind) {
    case Kind::kNumber:
      return std::to_string(prefs.*setting.number);
    case Kind::kText:
      return prefs.*setting.text;
    case Kind::kFlag:
      return prefs.HasOption(setting.flag) ? "on" : "off";
    case Kind::kBannerMode:
      return prefs.HasOption(prefBannerLocal) ? "Local" : "Remote";
    case Kind::kServerAddress: {
      const auto& a = prefs.serverAddress;
      return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
             std::to_string(a[3]);
    }
    case Kind::kTrackerAddress:
      return prefs.trackers.at(setting.tracker).address;
    case Kind::kTrackerPassword:
      // A password never leaves as text: any nonempty password reads back as the mask.
      return prefs.trackers.at(setting.tracker).password.empty() ? std::string()
                                                                 : std::string(kMaskedSecretText);
  }
  return {};
}

bool SetPrefsSettingText(SMyServerPrefs& prefs, const SMyPrefsSetting& setting,
                         std::string_view text) {
  switch (setting.kind) {
    case Kind::kNumber: {
      std::optional<std::uint16_t> value = ParseNumber(text, setting.minimum, setting.maximum);
      if (value) prefs.*setting.number = *value;
      return value.has_value();
    }
    case Kind::kFlag:
    case Kind::kBannerMode: {
      std::optional<bool> on;
      if (setting.kind == Kind::kFlag) {
        on = ParseSwitch(text);
      } else if (EqualsIgnoringAsciiCase(TrimSpaces(text), "Local")) {
        on = true;
      } else if (EqualsIgnoringAsciiCase(TrimSpaces(text), "Remote")) {
        on = false;
      }
      // Banner mode writes the fixed prefBannerLocal bit rather than the row's flag field, which
      // stays 0 for that row.
      if (on) prefs.SetOption(setting.kind == Kind::kFlag ? setting.flag : prefBannerLocal, *on);
      return on.has_value();
    }
    case Kind::kServerAddress:
      // Unlike the other kinds, every field is stored even when some are refused, so a false
      // result here still changes the address.
      return SetServerAddress(prefs, text);
    case Kind::kText:
    case Kind::kTrackerAddress:
    case Kind::kTrackerPassword: {
      // The replacement is checked after cutting or cleaning, so an empty admin login becomes
      // "admin"; rows without whenEmpty store the empty text.
      std::string value = setting.cleanAddress ? CleanAddressText(text, setting.limit)
                                               : std::string(text.substr(0, setting.limit));
      if (value.empty() && !setting.whenEmpty.empty()) value = std::string(setting.whenEmpty);
      (setting.kind == Kind::kText ? prefs.*setting.text : TrackerText(prefs, setting)) =
          std::move(value);
      return true;
    }
  }
  return false;
}

}  // namespace cvs
