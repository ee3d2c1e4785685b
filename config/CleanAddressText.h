// config/CleanAddressText.h
// Tidies an address typed by the operator (the remote banner address, tracker addresses).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cvs {

// Returns the first word of `text`: leading white space (tab, line feed, vertical tab, form
// feed, carriage return, space) is skipped and the word ends at the next white space. Every
// byte of the word outside the visible ASCII range 33 to 126 becomes "x". The result is cut to
// `limit` bytes.
std::string CleanAddressText(std::string_view text, std::size_t limit = 255);

}  // namespace cvs
