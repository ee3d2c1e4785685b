// tests/core/MacRoman_test.cpp
#include "core/MacRoman.h"

#include <gtest/gtest.h>

#include <string>

namespace cvs {
namespace {

// Empty input gives empty output, and plain ASCII text with a tab passes through unchanged.
TEST(MacRoman, ToUtf8) {
  struct Case {
    std::string_view macRoman;
    std::string_view utf8;
  };
  const Case kCases[] = {
      {"plain text\tok", "plain text\tok"},
      {"\xD2"
       "Files\xD3",
       "\u201C"
       "Files\u201D"},
      {"\x80\x8E\xA5\xBD\xC6\xCA\xDB\xDE\xF0\xFF",
       "\u00C4\u00E9\u2022\u03A9\u2206\u00A0\u20AC\uFB01\uF8FF\u02C7"},
      {std::string_view("a\rb\0c\x7F", 6), "a\uFFFDb\uFFFDc\uFFFD"},  // controls, except tab
      {"", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(MacRomanToUtf8(c.macRoman), c.utf8);
  }
}

// A valid character missing from Mac Roman gives one ? however many bytes it takes, while invalid
// UTF-8 gives one ? per byte: the 5-byte overlong run yields five and the 3-byte surrogate three.
// CR passes through in this direction, although the other direction replaces it.
TEST(MacRoman, ToMacRoman) {
  struct Case {
    std::string_view utf8;
    std::string_view macRoman;
  };
  const Case kCases[] = {
      {"\u201C"
       "Files\u201D \u2122",
       "\xD2"
       "Files\xD3 \xAA"},
      {"a\rb", "a\rb"},                   // ASCII stays as it is
      {"\u4E2D\U0001F600", "??"},         // not in the character set
      {"x\xC3", "x?"},                    // cut sequence at the end
      {"\xC0\xAF\xE0\x80\xAF", "?????"},  // overlong forms
      {"\xED\xA0\x80", "???"},            // surrogate
      {"\xFF\x80"
       "a",
       "??a"},  // stray bytes
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8ToMacRoman(c.utf8), c.macRoman);
  }
}

// Converting each high byte to UTF-8 and back must return it, so no two of the 128 high bytes
// share a character.
TEST(MacRoman, EveryHighByteRoundTrips) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(Utf8ToMacRoman(MacRomanToUtf8(one)), one) << std::hex << byte;
  }
}

}  // namespace
}  // namespace cvs
