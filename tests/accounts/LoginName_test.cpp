/*
 * Checks the login-name helpers. SanitizeLogin rewrites a login in place into an account folder
 * name and returns whether it changed anything. LoginsEqualIgnoringCase compares with ASCII-only
 * case folding. IsUsableAccountFolderName is the check that every non-empty sanitized result has
 * to pass.
 */
#include "accounts/LoginName.h"

#include <gtest/gtest.h>

namespace cvs {
namespace {

TEST(LoginName, SanitizeLogin) {
  struct Case {
    std::string in;
    std::string out;
    bool changed;
  };
  // Only the first leading dot becomes '-', so "..name. " keeps its second dot, while every
  // trailing dot or space is replaced. '/', '\\', ':', the quote and wildcard characters, control
  // bytes and the listed high bytes all become '-', 0x80 and 0xFF are kept, and 256 bytes are cut
  // to 255.
  const Case kCases[] = {
      {"admin", "admin", false},
      {"Admin Two", "Admin Two", false},
      {"..name. ", "-.name--", true},  // leading dot, trailing dot and space
      {".", "-", true},
      {"..", "--", true},
      {"../x", "-.-x", true},
      {"a/b\\c:d", "a-b-c-d", true},
      {"q\"*<>?|", "q------", true},
      {std::string("a\0b\x1F"
                   "c",
                   5),
       "a-b-c", true},
      {"\x81\x8D\x8E\x8F\x90\x9D\x9E\x80\xFF", "-------\x80\xFF", true},
      {"x..", "x--", true},
      {"", "", false},
      {std::string(256, 'a'), std::string(255, 'a'), true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    std::string login = c.in;
    EXPECT_EQ(SanitizeLogin(login), c.changed);
    EXPECT_EQ(login, c.out);
    // Ties the two functions together: any non-empty result of SanitizeLogin must be accepted as a
    // folder name.
    EXPECT_TRUE(login.empty() || IsUsableAccountFolderName(login));
  }
}

TEST(LoginName, FoldsOnlyAsciiLetters) {
  EXPECT_TRUE(LoginsEqualIgnoringCase("Guest", "gUEST"));
  EXPECT_TRUE(LoginsEqualIgnoringCase("", ""));
  EXPECT_FALSE(LoginsEqualIgnoringCase("guest", "guest "));
  EXPECT_FALSE(LoginsEqualIgnoringCase("\x80", "\x8A"));  // Mac Roman letters are not folded
  EXPECT_FALSE(LoginsEqualIgnoringCase("@", "`"));        // 0x40/0x60 are not letters
  // '[' and '{' also differ only in bit 0x20, as 'A' and 'a' do, so folding has to look at letters
  // rather than at that bit alone.
  EXPECT_FALSE(LoginsEqualIgnoringCase("[", "{"));
}

TEST(LoginName, UsableFolderNames) {
  EXPECT_TRUE(IsUsableAccountFolderName("guest"));
  EXPECT_TRUE(IsUsableAccountFolderName("...x"));
  EXPECT_TRUE(IsUsableAccountFolderName("\xA5\x80"));
  // Empty names, dot-only names, any '/' and an embedded NUL are rejected; the NUL case is built
  // with an explicit length of 3 so the string_view keeps the byte after it.
  for (std::string_view bad :
       {std::string_view(""), std::string_view("."), std::string_view(".."),
        std::string_view("a/b"), std::string_view("/"), std::string_view("a\0b", 3)}) {
    EXPECT_FALSE(IsUsableAccountFolderName(bad)) << bad;
  }
  // 256 bytes is one past the length SanitizeLogin cuts to, so 255 bytes is the longest usable
  // name.
  EXPECT_FALSE(IsUsableAccountFolderName(std::string(256, 'a')));
}

}  // namespace
}  // namespace cvs
