/*
 * Checks that CleanAddressText skips leading whitespace, keeps only the first word, turns each
 * byte outside 33..126 into x and cuts the result to the given limit.
 */
#include "config/CleanAddressText.h"

#include <gtest/gtest.h>

namespace cvs {
namespace {

TEST(CleanAddressText, Cases) {
  struct Case {
    std::string_view text;
    std::size_t limit;
    std::string_view expected;
  };
  // The string_view length keeps the NUL inside the text, so it is cleaned to x instead of ending
  // the input early.
  const Case kCases[] = {
      {"tracker.example.org", 255, "tracker.example.org"},
      {"  \t\r\n\v\fhost:5498 second word", 255, "host:5498"},  // first word only
      {"", 255, ""},
      {" \t ", 255, ""},
      {"a\xD2"
       "b\x7F"
       "c\x01",
       255, "axbxcx"},  // outside 33..126 becomes x
      {std::string_view("a\0b", 3), 255, "axb"},
      {"abcdef", 3, "abc"},  // cut to the limit
      {"  abcdef ghi", 4, "abcd"},
      {"~!", 255, "~!"},  // 126 and 33 are kept
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(CleanAddressText(c.text, c.limit), c.expected);
  }
  // With the limit left out, 300 bytes come back as 255, the default limit.
  EXPECT_EQ(CleanAddressText(std::string(300, 'a')).size(), 255u);
}

}  // namespace
}  // namespace cvs
