// files/ValidName.h
// Name rules of the file tree: cleaning a name a client gives for a new item, and the checks
// that keep a client's names inside its folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cvs {

// Longest item name kept by MakeValidName.
inline constexpr std::size_t kMaxItemNameLength = 255;

// Cleans the name in `bytes[0..length)` in place and returns its new length: at most 255 bytes
// are kept; a leading "." becomes "-"; every byte 0x00-0x1F, '"', '*', '/', ':', '<', '>', '?',
// '\', '|' and 0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E becomes "-"; then trailing spaces and
// dots become "-" from the end until another byte is met. Never raises.
std::size_t MakeValidName(std::uint8_t* bytes, std::size_t length);

// The same on a string: returns the cleaned copy of `name`.
std::string MakeValidName(std::string_view name);

// Returns true when a client may give `name` to an item: it is not empty, not "..", does not
// end in ".", and holds no "/", "\", ":" or zero byte.
bool IsAcceptableItemName(std::string_view name);

// Returns true when `name` ends in ".lnk" (ASCII case ignored) and is at least 5 bytes long:
// the name of an alias.
bool IsAliasName(std::string_view name);

}  // namespace cvs
