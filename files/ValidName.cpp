// files/ValidName.cpp
#include "files/ValidName.h"

namespace cvs {
namespace {

// Bytes 0x00-0x1F and the bytes listed below are refused; every other byte passes, including the
// rest of 0x80-0xFF.
bool IsForbiddenByte(std::uint8_t b) {
  if (b <= 0x1F) return true;
  switch (b) {
    case '"':
    case '*':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '\\':
    case '|':
    case 0x81:
    case 0x8D:
    case 0x8E:
    case 0x8F:
    case 0x90:
    case 0x9D:
    case 0x9E:
      return true;
    default:
      return false;
  }
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// The length is cut to kMaxItemNameLength first, so only the kept bytes are scanned and the
// returned length is at most 255.
std::size_t MakeValidName(std::uint8_t* bytes, std::size_t length) {
  if (length > kMaxItemNameLength) length = kMaxItemNameLength;
  if (length > 0 && bytes[0] == '.') bytes[0] = '-';
  for (std::size_t i = 0; i < length; ++i) {
    if (IsForbiddenByte(bytes[i])) bytes[i] = '-';
  }
  // Trailing spaces and dots are replaced, not removed, walking back from the end: "a. ." keeps
  // length 4 and becomes "a---", and ".." becomes "--".
  for (std::size_t i = length; i > 0 && (bytes[i - 1] == ' ' || bytes[i - 1] == '.'); --i) {
    bytes[i - 1] = '-';
  }
  return length;
}

std::string MakeValidName(std::string_view name) {
  std::string cleaned(name);
  // The in-place form works on the string's own buffer, and resize can only shrink it.
  cleaned.resize(MakeValidName(reinterpret_cast<std::uint8_t*>(cleaned.data()), cleaned.size()));
  return cleaned;
}

bool IsAcceptableItemName(std::string_view name) {
  // The explicit length 4 keeps the zero byte in the set; a plain literal would stop before it.
  return !name.empty() && name != ".." && name.back() != '.' &&
         name.find_first_of(std::string_view("\\/:\0", 4)) == std::string_view::npos;
}

bool IsAliasName(std::string_view name) {
  // Five bytes are required, so ".lnk" alone is not an alias name.
  if (name.size() < 5) return false;
  const std::string_view tail = name.substr(name.size() - 4);
  return tail[0] == '.' && LowerAscii(tail[1]) == 'l' && LowerAscii(tail[2]) == 'n' &&
         LowerAscii(tail[3]) == 'k';
}

}  // namespace cvs
