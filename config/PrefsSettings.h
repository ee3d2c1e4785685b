// config/PrefsSettings.h
// The editable settings by name: one table row per control of the Options window, with the
// control's label, a short key for command lines, and reading and writing the setting as text
// under the rules of accepting the Options dialog. Settings without a control (tracker id,
// shortcut prompts, window placement) are not listed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "config/SMyServerPrefs.h"

namespace cvs {

enum class EPrefsSettingKind : std::uint8_t {
  kNumber,           // decimal within [minimum, maximum]; refused text keeps the old value
  kText,             // cut to `limit`
  kFlag,             // an option flag: "on" or "off"
  kBannerMode,       // the prefBannerLocal flag: "Local" or "Remote"
  kServerAddress,    // "a.b.c.d"; each invalid field becomes 0
  kTrackerAddress,   // tracker entry `tracker`'s address, through CleanAddressText
  kTrackerPassword,  // tracker entry `tracker`'s password; a secret
};

// One row of the settings table. Rows are static: pointers to them stay valid for the run.
struct SMyPrefsSetting {
  std::string_view label;  // the control's label, e.g. "Server port number:"
  std::string_view key;    // a short key, e.g. "port"
  std::string_view tab;    // the Options window's tab, e.g. "General"
  EPrefsSettingKind kind;
  bool secret = false;  // shown masked, never in the clear

  // Number settings.
  std::uint16_t SMyServerPrefs::*number = nullptr;
  std::uint16_t minimum = 0;
  std::uint16_t maximum = 0;
  // Text settings.
  std::string SMyServerPrefs::*text = nullptr;
  std::size_t limit = 0;
  bool cleanAddress = false;   // passes through CleanAddressText
  std::string_view whenEmpty;  // replaces an empty text (the head administrator login)
  // Flag settings.
  std::uint32_t flag = 0;
  // Tracker settings: the entry's index, 0 to 4.
  std::size_t tracker = 0;
};

// The text shown for a secret that is set. Empty secrets show as empty text.
inline constexpr std::string_view kMaskedSecretText = "********";

// Returns every setting in the order of the Options window's tabs.
std::span<const SMyPrefsSetting> PrefsSettings();

// Returns the setting whose key or label is `name` (a label matches with or without its
// trailing ":"), or nullptr when none does.
const SMyPrefsSetting* FindPrefsSetting(std::string_view name);

// Returns the setting's value as text: a number in decimal, a flag as "on" or "off", the banner
// mode as "Local" or "Remote", the server address as "a.b.c.d", a text as its bytes; a secret as
// kMaskedSecretText when set and empty when not.
std::string GetPrefsSettingText(const SMyServerPrefs& prefs, const SMyPrefsSetting& setting);

// Stores `text` in the setting as accepting the Options dialog does: a number that is not a
// decimal in the accepted range keeps the old value; the server address takes four decimal
// fields separated by "." and every field that is not 0 to 255 becomes 0; texts are cut to their
// maximum length, an empty head administrator login becomes "admin", the remote banner address
// and the tracker addresses pass through CleanAddressText. A flag takes on/off, yes/no,
// true/false or 1/0; the banner mode Local or Remote (letter case is ignored for both), anything
// else keeps the old value. Returns true when the text was taken, false when it was refused
// (an old value kept or a server-address field set to 0). Tracker default ports are not
// touched (see AcceptPrefsEdit).
bool SetPrefsSettingText(SMyServerPrefs& prefs, const SMyPrefsSetting& setting,
                         std::string_view text);

}  // namespace cvs
