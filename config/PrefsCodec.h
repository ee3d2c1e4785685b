// config/PrefsCodec.h
// Pure conversion between SMyServerPrefs and the bytes of the "Prefs" file (PrefsFormat.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/SMyServerPrefs.h"

namespace cvs {

// Returns the file bytes of `prefs` in format version 5, every reserved field zero or empty.
// Each text is cut to its maximum length (SMyServerPrefs.h) so the record reads back the same.
std::string EncodePrefs(const SMyServerPrefs& prefs);

// Reads a record from file bytes (at most the first kPrefsReadLimit bytes are looked at).
// Returns nullopt, never a partial record, when the data is shorter than kPrefsMinSize, its
// version is neither 4 nor 5, or a string's length byte or contents lie past the end. Texts are
// cut to their maximum lengths (a tracker address is taken whole); version 4 gives empty spare
// strings. Tracker default ports are set from the addresses; no other repair is made (see
// RepairPrefs).
std::optional<SMyServerPrefs> DecodePrefs(std::string_view bytes);

}  // namespace cvs
