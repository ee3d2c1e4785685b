#include "accounts/LoginName.h"

#include <algorithm>

namespace cvs {
namespace {

constexpr std::size_t kSanitizedLoginMax = 255;

bool IsRefusedByte(unsigned char c) {
  if (c <= 0x1F) return true;
  switch (c) {
    case 0x22: case 0x2A: case 0x2F: case 0x3A: case 0x3C:
    case 0x3E: case 0x3F: case 0x5C: case 0x7C:
    case 0x81: case 0x8D: case 0x8E: case 0x8F: case 0x90: case 0x9D: case 0x9E:
      return true;
    default:
      return false;
  }
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool SanitizeLogin(std::string& login) {
  std::string copy = login.substr(0, kSanitizedLoginMax);
  if (!copy.empty() && copy.front() == '.') copy.front() = '-';
  for (char& c : copy) {
    if (IsRefusedByte(static_cast<unsigned char>(c))) c = '-';
  }
  for (auto it = copy.rbegin(); it != copy.rend() && (*it == ' ' || *it == '.'); ++it) *it = '-';
  if (LoginsEqualIgnoringCase(copy, login)) return false;
  login = std::move(copy);
  return true;
}

bool LoginsEqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

bool IsUsableAccountFolderName(std::string_view login) {
  return !login.empty() && login != "." && login != ".." && login.size() <= kSanitizedLoginMax &&
         login.find('/') == std::string_view::npos && login.find('\0') == std::string_view::npos;
}

}  // namespace cvs
