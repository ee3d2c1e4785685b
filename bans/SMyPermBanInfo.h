// bans/SMyPermBanInfo.h
// A permanent ban entry and the ban list file "Banned" that holds them.
//
// The entry, 104 bytes in memory:
//   offset size  field
//        0    1  active: 1 = enforced; any other value = kept but not enforced
//        1    4  address, network order
//        5    1  date length (0..32)
//        6   34  date text: when the ban was made
//       40    1  note length (0..63)
//       41   63  note: free text of whoever made the ban
//
// The file, big-endian: version (2 bytes, 1), entry count (4 bytes), then the entries one after
// another, each as its bytes 0..39 exactly as they stand (all 34 date bytes whatever the date
// length) followed by the note length byte and that many note bytes: 41 to 104 bytes per entry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bans/BanAddress.h"

namespace cvs {

inline constexpr std::uint16_t kBanFileVersion = 1;
inline constexpr std::size_t kBanFileHeaderSize = 6;
inline constexpr std::size_t kBanEntryFixedSize = 40;  // active, address, date length and text
inline constexpr std::size_t kBanEntryMaxSize = 104;
inline constexpr std::size_t kBanDateCapacity = 34;
inline constexpr std::size_t kBanDateTextMax = 32;
inline constexpr std::size_t kBanNoteCapacity = 63;

struct SMyPermBanInfo {
  std::uint8_t active = 1;
  BanAddress address{};
  std::uint8_t dateLength = 0;
  std::array<std::uint8_t, kBanDateCapacity> dateText{};
  std::uint8_t noteLength = 0;
  std::array<std::uint8_t, kBanNoteCapacity> note{};

  friend bool operator==(const SMyPermBanInfo&, const SMyPermBanInfo&) = default;
};

// Returns true iff the entry is enforced (its active byte is 1).
inline bool IsActiveBan(const SMyPermBanInfo& info) { return info.active == 1; }

// Returns the date text (at most 34 bytes, however large the stored length).
std::string BanDateText(const SMyPermBanInfo& info);
// Stores `text` cut to 32 bytes as the date text; the unused date bytes become zero.
void SetBanDateText(SMyPermBanInfo& info, std::string_view text);
// Returns the note (at most 63 bytes, however large the stored length).
std::string BanNote(const SMyPermBanInfo& info);
// Stores `text` cut to 63 bytes as the note; the unused note bytes become zero.
void SetBanNote(SMyPermBanInfo& info, std::string_view text);

// Returns a new active entry for `address`, made at wall time `when` (the short date-time text cut
// to 32 bytes), with `note` cut to 63 bytes.
SMyPermBanInfo MakePermBan(const BanAddress& address, std::string_view note, std::time_t when);

// Returns the file image of `entries`, in their order. A stored note length above 63 is written
// as 63.
std::vector<std::uint8_t> EncodeBanFile(std::span<const SMyPermBanInfo> entries);

// What a ban list file holds.
enum class BanFileState {
  kEntries,       // the entries that could be read (possibly none)
  kWrongVersion,  // a version other than 1: no entries; the file is left alone
  kNoEntries,     // an entry count of 0: no entries; such a file is not kept
};

struct SMyBanFileContent {
  BanFileState state = BanFileState::kEntries;
  std::vector<SMyPermBanInfo> entries;
};

// Parses a ban list file image. Reading stops quietly at the first entry that is cut short or whose
// note length is above 63 (the entries before it are the list), and at a header cut short.
// Never reads outside `bytes` and never raises.
SMyBanFileContent DecodeBanFile(std::span<const std::uint8_t> bytes);

}  // namespace cvs
