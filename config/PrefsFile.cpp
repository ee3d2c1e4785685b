/*
 * Reads and writes the settings record as the file "Prefs" in a data folder, with PrefsCodec
 * turning bytes into a record and back. A UError while reading, or bytes that DecodePrefs rejects,
 * fall back to the defaults. Either way RepairPrefs then runs with a freshly drawn id, which it
 * uses only when the record's tracker id is 0.
 */
#include "config/PrefsFile.h"

#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "config/PrefsCodec.h"
#include "config/PrefsFormat.h"
#include "core/UError.h"
#include "files/AtomicFile.h"

namespace cvs {
namespace {

constexpr const char* kPrefsFileName = "Prefs";

}  // namespace

std::uint32_t RandomTrackerId() {
  std::uint32_t value = 0;
  // Loops until the value is nonzero because 0 means an unset id; when getrandom fails or returns
  // fewer bytes, std::random_device supplies the value instead.
  while (value == 0) {
    if (::getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
      value = std::random_device{}();
    }
  }
  return value;
}

SMyServerPrefs LoadPrefs(const std::filesystem::path& dataFolder) {
  std::optional<SMyServerPrefs> loaded;
  try {
    const std::vector<std::uint8_t> bytes =
        ReadFileStart(dataFolder / kPrefsFileName, kPrefsReadLimit);
    loaded =
        DecodePrefs(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const UError&) {
    // A missing or unreadable file gives the defaults.
  }
  SMyServerPrefs prefs = loaded ? std::move(*loaded) : SMyServerPrefs{};
  RepairPrefs(prefs, RandomTrackerId());
  return prefs;
}

void SavePrefs(const std::filesystem::path& dataFolder, const SMyServerPrefs& prefs) {
  // 0600: the record holds the tracker passwords.
  WriteFileAtomically(dataFolder / kPrefsFileName, EncodePrefs(prefs), S_IRUSR | S_IWUSR);
}

}  // namespace cvs
