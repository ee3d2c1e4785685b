/*
 * Cleans logins typed on the console into folder names and compares logins with ASCII-only case
 * folding. SanitizeLogin uses that comparison to tell whether its cleaned copy differs from the
 * input.
 */
#include "accounts/LoginName.h"

#include <algorithm>

namespace cvs {
namespace {

constexpr std::size_t kSanitizedLoginMax = 255;

// Bytes that cannot be in a folder name, besides the control bytes 0x00-0x1F.
constexpr std::string_view kRefusedBytes = "\"*/:<>?\\|\x81\x8D\x8E\x8F\x90\x9D\x9E";

bool IsRefusedByte(char c) {
  return static_cast<unsigned char>(c) <= 0x1F || kRefusedBytes.find(c) != std::string_view::npos;
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool SanitizeLogin(std::string& login) {
  // Cutting first means a login longer than 255 bytes always counts as changed, since the sizes
  // then compare unequal.
  std::string copy = login.substr(0, kSanitizedLoginMax);
  if (!copy.empty() && copy.front() == '.') copy.front() = '-';
  for (char& c : copy) {
    if (IsRefusedByte(c)) c = '-';
  }
  // Walks back from the end and stops at the first byte that is neither space nor dot, so an
  // all-space copy becomes all dashes.
  for (auto it = copy.rbegin(); it != copy.rend() && (*it == ' ' || *it == '.'); ++it) *it = '-';
  if (LoginsEqualIgnoringCase(copy, login)) return false;
  login = std::move(copy);
  return true;
}

bool LoginsEqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldAscii(x) == FoldAscii(y);
         });
}

bool IsUsableAccountFolderName(std::string_view login) {
  return !login.empty() && login != "." && login != ".." && login.size() <= kSanitizedLoginMax &&
         login.find('/') == std::string_view::npos && login.find('\0') == std::string_view::npos;
}

}  // namespace cvs
