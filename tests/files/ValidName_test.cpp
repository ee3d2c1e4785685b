/*
 * Checks MakeValidName's character and length rules, IsAliasName's .lnk test, and how system error
 * numbers map to file-system error ids and to raised errors.
 */
#include "files/ValidName.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/UError.h"
#include "files/FileSysErrors.h"

namespace cvs {
namespace {

TEST(ValidName, MakeValidNameTable) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Reserved punctuation, bytes below 0x20 and a leading dot turn into '-', each byte on its own;
  // 0x7F and some high bytes stay while others are replaced. Trailing dots and spaces become '-'
  // but inner ones stay, as in a . b. Length is cut to 255 first: 254 n plus '. x' becomes 254 n
  // plus '.', whose dot then trails and becomes '-'.
  const Case kCases[] = {
      {"report.txt", "report.txt"},
      {".profile", "-profile"},
      {"name?", "name-"},
      {"a/b\\c:d*e\"f<g>h|i", "a-b-c-d-e-f-g-h-i"},
      {std::string("x\0y\x1F\x7F", 5), std::string("x-y-\x7F", 5)},
      {"\x81\x8D\x8E\x8F\x90\x9D\x9E\x80\xD2", "-------\x80\xD2"},
      {"ends. . ", "ends----"},
      {"...", "---"},
      {"..", "--"},
      {"a . b", "a . b"},
      {"", ""},
      {std::string(300, 'n'), std::string(255, 'n')},
      {std::string(254, 'n') + ". x", std::string(254, 'n') + "-"},  // cut, then trailing
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(MakeValidName(c.in), c.out);
  }
}

TEST(ValidName, AliasNames) {
  // The suffix matches without regard to case and needs at least one byte before it.
  EXPECT_TRUE(IsAliasName("Music.lnk"));
  EXPECT_TRUE(IsAliasName("x.LnK"));
  EXPECT_FALSE(IsAliasName(".lnk"));
  EXPECT_FALSE(IsAliasName("x.lnk2"));
  EXPECT_FALSE(IsAliasName("xlnk"));
}

TEST(FileSysErrors, SystemErrorTable) {
  struct Case {
    int err;
    std::uint16_t missing;
    SMyErrorId id;
  };
  // Only ENOENT depends on the second argument, giving 102 or 103; ENOMEM falls in class 3, and an
  // unlisted number such as EPIPE gives {1, 1}.
  const Case kCases[] = {
      {ENOENT, kErrNoSuchItem, {4, 102}},    {ENOENT, kErrNoSuchFile, {4, 103}},
      {ENOTDIR, kErrNoSuchItem, {4, 104}},   {EEXIST, kErrNoSuchItem, {4, 115}},
      {ENOTEMPTY, kErrNoSuchItem, {4, 115}}, {EBUSY, kErrNoSuchItem, {4, 116}},
      {ETXTBSY, kErrNoSuchItem, {4, 116}},   {EACCES, kErrNoSuchItem, {4, 117}},
      {EPERM, kErrNoSuchItem, {4, 117}},     {ENAMETOOLONG, kErrNoSuchItem, {4, 119}},
      {EINVAL, kErrNoSuchItem, {4, 119}},    {ELOOP, kErrNoSuchItem, {4, 128}},
      {EXDEV, kErrNoSuchItem, {4, 129}},     {EROFS, kErrNoSuchItem, {4, 111}},
      {ENOSPC, kErrNoSuchItem, {4, 101}},    {EDQUOT, kErrNoSuchItem, {4, 101}},
      {EIO, kErrNoSuchItem, {4, 106}},       {ENOTSUP, kErrNoSuchItem, {4, 110}},
      {ENOMEM, kErrNoSuchItem, {3, 101}},    {EPIPE, kErrNoSuchItem, {1, 1}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.err);
    EXPECT_EQ(MapSystemError(c.err, c.missing), c.id);
  }
  // ThrowSystemError raises the mapped code and keeps the system number as the error's extra
  // value.
  try {
    ThrowSystemError(EXDEV);
    ADD_FAILURE();
  } catch (const UError& e) {
    EXPECT_EQ(e.Code(), kErrNotSameDisk);
    EXPECT_EQ(e.Extra(), EXDEV);
  }
}

}  // namespace
}  // namespace cvs
