/*
 * Checks TypeAndCreatorForName, which picks type and creator codes from the extension of an item's
 * last path component alone, with no file needed.
 */
#include "files/TypeCreator.h"

#include <gtest/gtest.h>

namespace cvs {
namespace {

TEST(TypeCreator, NamesToCodes) {
  struct Case {
    const char* name;
    STypeCreator codes;
  };
  // Matching ignores case and trailing spaces and uses only the text after the last dot, so
  // archive.tar.gz and photo.jpeg get the default while upload.txt.cpf gets the partial codes.
  // Slash and backslash both separate components, and a name with no dot or an empty extension
  // gets the default.
  const Case kCases[] = {
      {"photo.jpg", {FourCC("JPEG"), FourCC("GKON")}},
      {"PHOTO.JPG", {FourCC("JPEG"), FourCC("GKON")}},
      {"photo.jpeg", kDefaultTypeCreator},
      {"page.html", kDefaultTypeCreator},
      {"archive.tar.gz", kDefaultTypeCreator},
      {"README", kDefaultTypeCreator},
      {"trailing.", kDefaultTypeCreator},
      {"song.Mp3", {FourCC("MP3 "), FourCC("MAmp")}},
      {"main.c", {FourCC("TEXT"), FourCC("CWIE")}},
      {"x.h", {FourCC("TEXT"), FourCC("CWIE")}},
      {"clip.qt", {FourCC("MooV"), FourCC("TVOD")}},
      {"a.au", {FourCC("ULAW"), FourCC("TVOD")}},
      {"big.zip", {FourCC("ZIP "), FourCC("ZIP ")}},
      {"upload.txt.cpf", kPartialTypeCreator},
      {"news.cnz", {FourCC("CVNZ"), FourCC("CRVC")}},
      {"notes.txt", {FourCC("TEXT"), FourCC("ttxt")}},
      {"data.DAT", {FourCC("BINA"), FourCC("hDmp")}},
      {"c", kDefaultTypeCreator},                  // no dot: "c" is not an extension
      {"x.c ", {FourCC("TEXT"), FourCC("CWIE")}},  // padded with spaces: same key as "C"
      {"/srv/dir.jpg/file", kDefaultTypeCreator},  // only the last component counts
      {"dir.txt\\pic.gif", {FourCC("GIFf"), FourCC("GKON")}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TypeAndCreatorForName(c.name), c.codes);
  }
}

}  // namespace
}  // namespace cvs
