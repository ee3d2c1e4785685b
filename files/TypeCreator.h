// files/TypeCreator.h
// The 4-byte type and creator codes every file item carries. They are not stored anywhere: they
// are derived from the item's name through a fixed table of extensions.
#pragma once

#include <cstdint>
#include <string_view>

namespace cvs {

// The four bytes of `code` as a big-endian 32-bit value: FourCC("JPEG") == 0x4A504547.
constexpr std::uint32_t FourCC(const char (&code)[5]) {
  return (std::uint32_t{static_cast<std::uint8_t>(code[0])} << 24) |
         (std::uint32_t{static_cast<std::uint8_t>(code[1])} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(code[2])} << 8) |
         std::uint32_t{static_cast<std::uint8_t>(code[3])};
}

struct STypeCreator {
  std::uint32_t type = 0;
  std::uint32_t creator = 0;
  friend bool operator==(const STypeCreator&, const STypeCreator&) = default;
};

inline constexpr STypeCreator kDefaultTypeCreator{FourCC("BINA"), FourCC("dosa")};
inline constexpr STypeCreator kFolderTypeCreator{FourCC("fldr"), 0};
inline constexpr STypeCreator kAliasTypeCreator{FourCC("alis"), 0};
// Partial uploads end in ".cpf" and always get this pair.
inline constexpr STypeCreator kPartialTypeCreator{FourCC("CVft"), FourCC("CRVC")};

// Returns the codes for a file named `name` (a bare name or a location; the text after the last
// "/" or "\" is used). The extension is the text after the last "."; only one of 1 to 3
// characters is looked up, ASCII letters compared without case. Anything else gives
// kDefaultTypeCreator. The file need not exist. Never raises.
STypeCreator TypeAndCreatorForName(std::string_view name);

}  // namespace cvs
