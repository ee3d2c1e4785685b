// accounts/LoginName.h
// Logins as account folder names: the console's clean-up of typed logins, the ASCII case folding
// that decides whether two logins name the same account, and the test that keeps a login from
// naming anything but a folder directly inside "Users".
#pragma once

#include <string>
#include <string_view>

namespace cvs {

// The console alert shown when SanitizeLogin changed a login.
inline constexpr std::string_view kInvalidLoginTitle = "Invalid Login";
inline constexpr std::string_view kInvalidLoginText =
    "You have used invalid characters in your account login. It has been changed to a valid "
    "alternative.";

// Makes a login typed on the console usable as a folder name. Works on a copy of at most 255
// bytes: a leading "." becomes "-"; every control byte 0x00-0x1F, every one of " * / : < > ? \ |
// and every byte 0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E becomes "-"; then trailing spaces and
// dots become "-". When the copy differs from `login` (length first, then bytes with ASCII letters
// folded) `login` is replaced by it and the result is true: the caller then shows the alert above.
// A non-empty result never names anything outside its folder ("." and ".." cannot survive, "/"
// and NUL are replaced).
bool SanitizeLogin(std::string& login);

// Returns true iff `a` and `b` are equal with ASCII letters A-Z and a-z folded together; other
// bytes must be equal.
bool LoginsEqualIgnoringCase(std::string_view a, std::string_view b);

// Returns true iff `login` can be the name of a folder directly inside "Users": not empty, not "."
// or "..", at most 255 bytes and without "/" or NUL. Logins from clients are otherwise untouched.
bool IsUsableAccountFolderName(std::string_view login);

}  // namespace cvs
