// config/PrefsFile.h
// Reading and writing the settings file "Prefs" in the server's data folder.
#pragma once

#include <cstdint>
#include <filesystem>

#include "config/SMyServerPrefs.h"

namespace cvs {

// Returns the settings read from `<dataFolder>/Prefs`. Never fails: a missing, unreadable,
// short, unknown-version or truncated file gives the defaults (never a partial load). The
// repairs of RepairPrefs are applied in both cases, a missing tracker id drawn from
// RandomTrackerId. The shortcut-prompt flag is whatever the file holds (false by default).
SMyServerPrefs LoadPrefs(const std::filesystem::path& dataFolder);

// Writes `prefs` to `<dataFolder>/Prefs` in format version 5. The record goes to a temporary
// file in the same folder, created readable and writable by the owner only (0600, it holds the
// tracker passwords), is flushed to disk and renamed over the old file, so a failure leaves the
// old file whole. Raises a class-4 framework error mapped from errno (the errno as the extra
// value) when the file cannot be written.
// REQUIRES: `dataFolder` exists.
void SavePrefs(const std::filesystem::path& dataFolder, const SMyServerPrefs& prefs);

// Returns a nonzero random 32-bit value from the operating system's random source.
std::uint32_t RandomTrackerId();

}  // namespace cvs
