// files/ServerFileLoader.h
// Loads a whole file that the operator placed in the program folder (the agreement, a local
// banner), following aliases. A file whose type code (from its name) is "TEXT" may hold at most
// 65,535 bytes and has every CR LF pair turned into a single CR; any other file at most 262,140
// bytes, kept as it is.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace cvs {

inline constexpr std::size_t kMaxTextFileSize = 65535;
inline constexpr std::size_t kMaxOtherFileSize = 262140;

enum class LoadOutcome { kLoaded, kMissing, kTooLarge, kUnreadable };

struct SMyLoadedFile {
  LoadOutcome outcome = LoadOutcome::kMissing;
  std::string data;            // the contents when loaded
  std::uint32_t typeCode = 0;  // from the name of the file found (the alias target)
  std::size_t limit = 0;       // the size limit that applied
};

// Loads `name` from `folder`. Never raises: a missing file, one above its limit and one that
// cannot be read (or whose name is not allowed) are told by the outcome.
SMyLoadedFile LoadServerFile(const std::filesystem::path& folder, std::string_view name);

}  // namespace cvs
