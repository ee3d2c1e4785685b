/*
 * Builds a small temporary tree and checks the folder-listing calls against it. It covers the
 * codes, sizes and dates each entry reports with and without following symbolic links, item
 * counts, and the errors for missing folders and non-folders. It also covers the single-item
 * queries for size, dates, codes, free space and read-only state. List turns a listing into a map
 * keyed by name, so tests look entries up without depending on the order ListFolder returns them.
 */
#include "files/ListFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "files/FileSysErrors.h"
#include "files/TempTree.h"
#include "support/ErrorAssert.h"

namespace cvs {
namespace {

using testing::TempTree;

class ListFolderTest : public ::testing::Test {
 protected:
  // The root gets seven direct entries: Sub, three files (one starting with a dot) and three links
  // whose targets lie outside it; elsewhere/missing is never created, so Gone.lnk dangles.
  ListFolderTest() {
    tree_.Folder("root/Sub/inner");
    tree_.File("root/Sub/one.txt", "1");
    tree_.File("root/photo.JPG", "12345");
    tree_.File("root/.hidden", "h");
    tree_.File("root/part.cpf", "p");
    tree_.Folder("elsewhere/folder");
    tree_.File("elsewhere/folder/x", "");
    tree_.File("elsewhere/tune.mp3", "abc");
    tree_.Link("root/Tune.lnk", tree_.At("elsewhere/tune.mp3"));
    tree_.Link("root/Shared.lnk", tree_.At("elsewhere/folder"));
    tree_.Link("root/Gone.lnk", tree_.At("elsewhere/missing"));
  }

  std::map<std::string, SMyFolderEntry> List(bool follow) {
    std::map<std::string, SMyFolderEntry> byName;
    for (SMyFolderEntry& e : ListFolder(UFileRef{tree_.At("root")}, follow)) {
      // Every entry must come back with flags 0, whatever its kind.
      EXPECT_EQ(e.flags, 0);
      // emplace keeps the first of two equal names, so a duplicate would shrink the map and fail
      // the size checks in the test.
      byName.emplace(e.name, std::move(e));
    }
    return byName;
  }

  TempTree tree_;
};

TEST_F(ListFolderTest, EntriesWithAndWithoutFollowingAliases) {
  struct Expected {
    const char* name;
    STypeCreator unfollowed;
    std::uint32_t unfollowedSize;
    STypeCreator followed;
    std::uint32_t followedSize;
  };
  // A file reports its byte count (photo.JPG holds 5 bytes) and a folder its item count (Sub holds
  // inner and one.txt, so 2; Shared.lnk's target holds only x, so 1). An unfollowed link reports
  // alias codes and size 0, and Gone.lnk keeps them even when followed because its target is
  // missing.
  const Expected kEntries[] = {
      {"Sub", kFolderTypeCreator, 2, kFolderTypeCreator, 2},
      {"photo.JPG", {FourCC("JPEG"), FourCC("GKON")}, 5, {FourCC("JPEG"), FourCC("GKON")}, 5},
      {".hidden", kDefaultTypeCreator, 1, kDefaultTypeCreator, 1},
      {"part.cpf", kPartialTypeCreator, 1, kPartialTypeCreator, 1},
      {"Tune.lnk", kAliasTypeCreator, 0, {FourCC("MP3 "), FourCC("MAmp")}, 3},
      {"Shared.lnk", kAliasTypeCreator, 0, kFolderTypeCreator, 1},
      {"Gone.lnk", kAliasTypeCreator, 0, kAliasTypeCreator, 0},
  };
  const auto unfollowed = List(false);
  const auto followed = List(true);
  // Both listings include the dot file and the dangling link, so each must hold all seven names.
  EXPECT_EQ(unfollowed.size(), std::size(kEntries));
  EXPECT_EQ(followed.size(), std::size(kEntries));
  for (const Expected& e : kEntries) {
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(unfollowed.contains(e.name) && followed.contains(e.name));
    EXPECT_EQ(unfollowed.at(e.name).codes, e.unfollowed);
    EXPECT_EQ(unfollowed.at(e.name).size, e.unfollowedSize);
    EXPECT_EQ(followed.at(e.name).codes, e.followed);
    EXPECT_EQ(followed.at(e.name).size, e.followedSize);
  }
}

TEST_F(ListFolderTest, DatesComeFromTheItemOrTheTarget) {
  // 1 March 2000 00:00:00 UTC on the target; the link keeps its own (current) time.
  const timespec times[2] = {{951868800, 0}, {951868800, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, tree_.At("elsewhere/tune.mp3").c_str(), times, 0), 0);
  // 5184000 is 60 × 86400 seconds: the 31 days of January and the 29 of leap-year February that
  // come before 1 March 2000.
  const SMyDateRecord march{2000, 0, 5184000};
  EXPECT_EQ(List(true).at("Tune.lnk").dates.modified, march);
  // Without following, the link's own time from when the fixture made it is read, so it must
  // differ from the target's.
  EXPECT_NE(List(false).at("Tune.lnk").dates.modified, march);
  const SMyItemDates dates = GetItemDates(UFileRef{tree_.At("elsewhere/tune.mp3")});
  EXPECT_EQ(dates.modified, march);
  EXPECT_NE(dates.created, kUnknownDate);
}

TEST_F(ListFolderTest, CountsAndFailures) {
  // Links count like any entry, the dangling Gone.lnk included, giving 7; an empty folder gives 0.
  EXPECT_EQ(CountFolderItems(tree_.At("root")), 7u);
  EXPECT_EQ(CountFolderItems(tree_.At("root/Sub/inner")), 0u);
  // A missing folder and, two lines below, a plain file given as a folder all raise the same code,
  // 104.
  EXPECT_FRAMEWORK_ERROR(CountFolderItems(tree_.At("nowhere")), kErrClassFileSys, 104);
  EXPECT_FRAMEWORK_ERROR(ListFolder(UFileRef{tree_.At("nowhere")}, true), kErrClassFileSys, 104);
  EXPECT_FRAMEWORK_ERROR(ListFolder(UFileRef{tree_.At("root/photo.JPG")}, true), kErrClassFileSys,
                         104);
}

TEST_F(ListFolderTest, SizesAndCodesOfSingleItems) {
  EXPECT_EQ(GetDataSize(UFileRef{tree_.At("root/photo.JPG")}), 5u);
  // The same missing item raises 103 from GetDataSize but 102 from GetItemDates.
  EXPECT_FRAMEWORK_ERROR(GetDataSize(UFileRef{tree_.At("root/none")}), kErrClassFileSys, 103);
  EXPECT_FRAMEWORK_ERROR(GetItemDates(UFileRef{tree_.At("root/none")}), kErrClassFileSys, 102);
  // No file is needed: the codes come from the .gif extension of the name alone.
  EXPECT_EQ(GetTypeAndCreator(UFileRef{tree_.At("root/not-there.gif")}),
            (STypeCreator{FourCC("GIFf"), FourCC("GKON")}));
  const UFileRef root{tree_.At("root")};
  const std::uint64_t free = GetFreeSpace(root);
  EXPECT_GT(free, 0u);
  // A missing folder asks its nearest existing enclosing folder (same disk, about the same).
  const std::uint64_t missing = GetFreeSpace(UFileRef{tree_.At("root/a/b/c")});
  // The gap may reach 1 << 26 bytes (64 MiB), room for other disk activity between the two calls.
  EXPECT_LT((missing > free ? missing - free : free - missing), std::uint64_t{1} << 26);
  EXPECT_FALSE(IsVolumeReadOnly(root));
}

}  // namespace
}  // namespace cvs
