/*
 * Reduces typed address text to one word of visible ASCII, capped in length.
 */
#include "config/CleanAddressText.h"

namespace cvs {
namespace {

bool IsWhiteSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::string CleanAddressText(std::string_view text, std::size_t limit) {
  std::size_t i = 0;
  while (i < text.size() && IsWhiteSpace(static_cast<unsigned char>(text[i]))) ++i;
  std::string out;
  // Checking the size before each byte means a limit of 0 gives an empty string.
  for (; i < text.size() && out.size() < limit; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (IsWhiteSpace(c)) break;
    out.push_back(c >= 33 && c <= 126 ? static_cast<char>(c) : 'x');
  }
  return out;
}

}  // namespace cvs
