// files/UFileRef.h
// A file reference: the full file-system location of an item of the file tree, and the kinds of
// items a location can name. A plain value: copy it freely; releasing it is destroying it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace cvs {

// Longest location a reference holds (a 4096-byte buffer with its terminating zero).
inline constexpr std::size_t kMaxLocationLength = 4095;

struct UFileRef {
  // The location, "/"-separated; absolute, or relative to the working folder. Never holds a
  // zero byte when made by the file layer.
  std::string location;
};

// What a location names. The values are those the handlers test.
enum class ItemKind : std::uint8_t {
  kNoParent = 0,  // nothing there, and the enclosing folder does not exist either
  kMissing = 1,   // nothing there, but the enclosing folder exists
  kFile = 2,
  kFolder = 3,
  kAliasToFile = 4,
  kAliasToFolder = 5,
  kUnattachedAlias = 6,  // an alias whose target cannot be found
};

}  // namespace cvs
