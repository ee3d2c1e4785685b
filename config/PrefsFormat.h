// config/PrefsFormat.h
// Layout of the "Prefs" file. All integers are big-endian; texts are length-prefixed strings (a
// length byte followed by that many bytes, no padding).
//
//   offset  size  content
//        0     2  format version (kPrefsVersion when written; 4 and 5 are read)
//        2     2  window visibility bits
//        4    24  three window rectangles (toolbar, log, statistics): left, top, right, bottom
//       28    26  reserved, zero
//       54     2  per-address session limit
//       56     4  server address, first octet first
//       60     4  option flags
//       64     2  server port
//       66     2  total download limit
//       68     2  per-client download limit
//       70     1  shortcut prompts (1 true, 0 false)
//       71     1  reserved, zero
//       72     4  tracker id
//       76        strings: reserved, reserved, reserved, server name, reserved, description,
//                 head administrator login, local banner file, banner link, remote banner
//                 address, then per tracker entry: address, spare (version 5 only), password.
//                 Reserved strings are written empty and skipped when read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cvs {

inline constexpr std::uint16_t kPrefsVersion = 5;
inline constexpr std::uint16_t kPrefsVersionWithoutSpare = 4;
inline constexpr std::size_t kPrefsMinSize = 96;      // shorter files are not read
inline constexpr std::size_t kPrefsReadLimit = 8192;  // bytes looked at when reading

inline constexpr std::size_t kPrefsVersionOffset = 0;
inline constexpr std::size_t kPrefsVisibilityOffset = 2;
inline constexpr std::size_t kPrefsRectsOffset = 4;
inline constexpr std::size_t kPrefsReservedOffset = 28;
inline constexpr std::size_t kPrefsReservedSize = 26;
inline constexpr std::size_t kPrefsConnectionsPerAddressOffset = 54;
inline constexpr std::size_t kPrefsServerAddressOffset = 56;
inline constexpr std::size_t kPrefsOptionsOffset = 60;
inline constexpr std::size_t kPrefsServerPortOffset = 64;
inline constexpr std::size_t kPrefsMaxDownloadsOffset = 66;
inline constexpr std::size_t kPrefsMaxDownloadsPerClientOffset = 68;
inline constexpr std::size_t kPrefsShortcutPromptsOffset = 70;
inline constexpr std::size_t kPrefsTrackerIdOffset = 72;
inline constexpr std::size_t kPrefsStringsOffset = 76;

}  // namespace cvs
