/*
 * Checks file-system operations on a throwaway tree: renaming, moving, deleting into a trash
 * folder, creating items, making aliases (symbolic links named with .lnk) and opening the startup
 * folders. Each failure is asserted by its kErrClassFileSys code, and several tests check that a
 * failed call leaves the items as they were. The fixture builds root with a.txt and b.txt, a Dest
 * folder that already holds an a.txt, and Box/Inner; Ref turns a tree-relative path into a
 * UFileRef on its full location.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "files/FileSysErrors.h"
#include "files/TempTree.h"
#include "files/UFileSys.h"
#include "support/ErrorAssert.h"

namespace cvs {
namespace {

using testing::TempTree;

class FileOpsTest : public ::testing::Test {
 protected:
  // Dest/a.txt shares its name with root/a.txt, which the move clash and the trash numbering below
  // rely on.
  FileOpsTest() {
    tree_.Folder("root/Dest");
    tree_.Folder("root/Box/Inner");
    tree_.File("root/a.txt", "A");
    tree_.File("root/Dest/a.txt", "kept");
    tree_.File("root/b.txt", "B");
  }
  UFileRef Ref(const std::string& relative) const { return UFileRef{tree_.At(relative)}; }
  std::string Trash() const { return tree_.At("Trash"); }

  TempTree tree_;
};

TEST_F(FileOpsTest, RenameNeverReplacesAndFollowsTheName) {
  UFileRef ref = Ref("root/a.txt");
  // 115 marks an existing item at the new name; the checks on b.txt and ref.location show neither
  // changed.
  EXPECT_FRAMEWORK_ERROR(RenameItem(ref, "b.txt"), kErrClassFileSys, 115);
  EXPECT_EQ(tree_.Read("root/b.txt"), "B");
  EXPECT_EQ(ref.location, tree_.At("root/a.txt"));
  RenameItem(ref, "a.txt");  // same name: nothing to do
  RenameItem(ref, "c.txt");
  EXPECT_EQ(ref.location, tree_.At("root/c.txt"));
  EXPECT_EQ(tree_.Read("root/c.txt"), "A");
  // Names with a slash, the two dot names, the empty name, a trailing dot or a colon are refused
  // with 119.
  for (const char* bad : {"x/y", "..", ".", "", "end.", "a:b"}) {
    SCOPED_TRACE(bad);
    EXPECT_FRAMEWORK_ERROR(RenameItem(ref, bad), kErrClassFileSys, 119);
  }
  // An alias is renamed itself, not its target.
  tree_.Link("root/L.lnk", tree_.At("root/b.txt"));
  UFileRef alias = Ref("root/L.lnk");
  // The link is renamed in place and b.txt keeps its contents.
  RenameItem(alias, "M.lnk");
  EXPECT_TRUE(tree_.Exists("root/M.lnk"));
  EXPECT_EQ(tree_.Read("root/b.txt"), "B");
  // The assignment points alias at a missing item, which reports 102.
  EXPECT_FRAMEWORK_ERROR(RenameItem(alias = Ref("root/none"), "x"), kErrClassFileSys, 102);
}

TEST_F(FileOpsTest, RenameLengthRules) {
  const std::size_t folder = tree_.At("root").size();
  ASSERT_LT(folder + 1 + 110, kMaxRenamedLocationLength);
  UFileRef ref = Ref("root/a.txt");
  // The new location is folder, a slash and the name, so a name of 248 - folder bytes gives 249
  // bytes and fails with 130, while one byte less gives exactly 248 and passes.
  EXPECT_FRAMEWORK_ERROR(RenameItem(ref, std::string(248 - folder, 'n')), kErrClassFileSys, 130);
  RenameItem(ref, std::string(247 - folder, 'n'));  // exactly 248 bytes
  // A folder whose deepest location is "/Inner/" + 100 bytes below it.
  tree_.File("root/Box/Inner/" + std::string(100, 'f'));
  // "/Inner/" is 7 bytes, plus the 100-byte file name below it.
  const std::size_t inner = 7 + 100;
  UFileRef box = Ref("root/Box");
  // For a folder the length counts down to its deepest item: folder + 1 + name + 107 reaching 249
  // bytes fails with 131 rather than 130.
  EXPECT_FRAMEWORK_ERROR(RenameItem(box, std::string(248 - folder - inner, 'b')), kErrClassFileSys,
                         131);
  RenameItem(box, std::string(247 - folder - inner, 'b'));
  EXPECT_TRUE(tree_.Exists("root/" + std::string(247 - folder - inner, 'b') + "/Inner"));
}

TEST_F(FileOpsTest, MoveRules) {
  UFileRef file = Ref("root/a.txt");
  // Moving onto a folder that holds a same-named item is refused with 115 and both copies stay.
  EXPECT_FRAMEWORK_ERROR(MoveItem(file, Ref("root/Dest")), kErrClassFileSys, 115);
  EXPECT_EQ(tree_.Read("root/Dest/a.txt"), "kept");
  EXPECT_EQ(tree_.Read("root/a.txt"), "A");
  UFileRef box = Ref("root/Box");
  // A folder can go neither into itself nor below itself; 122 covers both.
  EXPECT_FRAMEWORK_ERROR(MoveItem(box, Ref("root/Box")), kErrClassFileSys, 122);
  EXPECT_FRAMEWORK_ERROR(MoveItem(box, Ref("root/Box/Inner")), kErrClassFileSys, 122);
  tree_.Link("root/ToInner.lnk", tree_.At("root/Box/Inner"));  // also through an alias
  EXPECT_FRAMEWORK_ERROR(MoveItem(box, Ref("root/ToInner.lnk")), kErrClassFileSys, 122);
  // A missing destination reports 104.
  EXPECT_FRAMEWORK_ERROR(MoveItem(box, Ref("root/nowhere")), kErrClassFileSys, 104);
  MoveItem(box, Ref("root/Dest"));
  // A successful move updates the reference to the new location.
  EXPECT_EQ(box.location, tree_.At("root/Dest/Box"));
  EXPECT_TRUE(tree_.Exists("root/Dest/Box/Inner"));
  // "Boxes" starts like "Box" but is not inside it.
  tree_.Folder("root/Boxes");
  UFileRef moved = Ref("root/Dest/Box");
  // A plain prefix test on the paths would refuse this move.
  MoveItem(moved, Ref("root/Boxes"));
  EXPECT_TRUE(tree_.Exists("root/Boxes/Box/Inner"));
}

TEST_F(FileOpsTest, DeleteMovesIntoTrashUnderUniqueNames) {
  // Items land in the trash under their own names; a clash gets " 2" appended, as the second a.txt
  // shows.
  DeleteItem(Ref("root/a.txt"), Trash());
  DeleteItem(Ref("root/Dest/a.txt"), Trash());
  DeleteItem(Ref("root/Box"), Trash());
  EXPECT_FALSE(tree_.Exists("root/a.txt"));
  EXPECT_EQ(tree_.Read("Trash/a.txt"), "A");
  EXPECT_EQ(tree_.Read("Trash/a.txt 2"), "kept");
  EXPECT_TRUE(tree_.Exists("Trash/Box/Inner"));
  struct stat st {};
  ASSERT_EQ(stat(Trash().c_str(), &st), 0);
  // The trash folder is private to its owner.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A 255-byte name is cut to make room for the number.
  const std::string longName(255, 'L');
  tree_.File("root/" + longName, "1");
  tree_.File("Trash/" + longName, "0");
  DeleteItem(Ref("root/" + longName), Trash());
  // 253 L bytes plus " 2" is 255 bytes again.
  EXPECT_EQ(tree_.Read("Trash/" + std::string(253, 'L') + " 2"), "1");
  // A vanished item: nothing to do.
  DeleteItem(Ref("root/vanished"), Trash());
}

TEST_F(FileOpsTest, DeleteReportsFailures) {
  tree_.File("NotAFolder", "x");
  // A trash location that is a file reports 104 and the item stays.
  EXPECT_FRAMEWORK_ERROR(DeleteItem(Ref("root/b.txt"), tree_.At("NotAFolder")), kErrClassFileSys,
                         104);
  EXPECT_EQ(tree_.Read("root/b.txt"), "B");
  // The folder that holds the trash cannot go into it.
  EXPECT_FRAMEWORK_ERROR(DeleteItem(Ref("root"), tree_.At("root/Box/Trash")), kErrClassFileSys,
                         122);
  EXPECT_TRUE(tree_.Exists("root/b.txt"));
}

TEST_F(FileOpsTest, CreateNeverReplacesOrFollows) {
  CreateFolder(Ref("root/New"));
  // Creating never replaces: an existing folder or file gives 115 and keeps its contents.
  EXPECT_FRAMEWORK_ERROR(CreateFolder(Ref("root/New")), kErrClassFileSys, 115);
  // FolderAccess::kPrivate gives mode 0700.
  CreateFolder(Ref("root/Private"), FolderAccess::kPrivate);
  struct stat st {};
  ASSERT_EQ(stat(tree_.At("root/Private").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  CreateFile(Ref("root/New/empty"));
  EXPECT_EQ(tree_.Read("root/New/empty"), "");
  EXPECT_FRAMEWORK_ERROR(CreateFile(Ref("root/b.txt")), kErrClassFileSys, 115);
  EXPECT_EQ(tree_.Read("root/b.txt"), "B");
  // A dangling link is never followed to create its target.
  tree_.Link("root/dangling", tree_.At("created-outside"));
  // The dangling link itself counts as an existing item, so 115 is reported and nothing is made at
  // its target.
  EXPECT_FRAMEWORK_ERROR(CreateFile(Ref("root/dangling")), kErrClassFileSys, 115);
  EXPECT_FALSE(tree_.Exists("created-outside"));
  // A missing parent folder gives 104, and a NUL byte inside the name gives 119.
  EXPECT_FRAMEWORK_ERROR(CreateFile(Ref("root/none/x")), kErrClassFileSys, 104);
  EXPECT_FRAMEWORK_ERROR(CreateFile(UFileRef{tree_.At("root/a") + std::string("\0b", 2)}),
                         kErrClassFileSys, 119);
}

TEST_F(FileOpsTest, MakeAlias) {
  // The alias name gets .lnk appended, and a reference built on it reports the target's location.
  MakeAlias(tree_.At("root/Dest/b.txt"), Ref("root/b.txt"));
  UFileRef alias = Ref("root/Dest/b.txt.lnk");
  EXPECT_EQ(GetItemKind(alias), ItemKind::kAliasToFile);
  EXPECT_EQ(alias.location, tree_.At("root/b.txt"));
  // The .lnk name is already taken, so a second alias at the same place fails with 115 even for
  // another target.
  EXPECT_FRAMEWORK_ERROR(MakeAlias(tree_.At("root/Dest/b.txt"), Ref("root/a.txt")),
                         kErrClassFileSys, 115);
  // No second ".lnk"; an alias of an alias points at the first alias.
  MakeAlias(tree_.At("root/Box/b.txt.LNK"), Ref("root/Dest/b.txt.lnk"));
  char target[4096] = {};
  ASSERT_GT(readlink(tree_.At("root/Box/b.txt.LNK").c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(std::string(target), tree_.At("root/Dest/b.txt.lnk"));
  // The target is written absolute even when the item's location is relative.
  const std::string cwd = std::string(getcwd(target, sizeof target));
  ASSERT_EQ(chdir(tree_.At("root").c_str()), 0);
  // Both paths are relative to root here, yet the link text must come out absolute.
  MakeAlias("Box/rel", UFileRef{"a.txt"});
  // Restores the working directory so later tests resolve paths as before.
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  char relTarget[4096] = {};
  ASSERT_GT(readlink(tree_.At("root/Box/rel.lnk").c_str(), relTarget, sizeof relTarget - 1), 0);
  EXPECT_EQ(std::string(relTarget), tree_.At("root/a.txt"));
}

TEST(StartupFolders, CreatesMissingFoldersAndFollowsAliases) {
  TempTree tree;
  tree.Folder("data");
  tree.Folder("shared");
  tree.Link("data/Files.lnk", tree.At("shared"));
  // Users, Files and News are looked up under the data folder and created when missing; Users is
  // created private.
  const SMyStartupFolders folders = OpenStartupFolders(tree.At("data"));
  EXPECT_EQ(folders.users.location, tree.At("data/Users"));
  // The Files alias is followed instead of a real Files folder being made, which is why data/Files
  // never appears.
  EXPECT_EQ(folders.files.location, tree.At("shared"));
  EXPECT_EQ(folders.news.location, tree.At("data/News"));
  struct stat st {};
  ASSERT_EQ(stat(tree.At("data/Users").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(tree.Exists("data/News"));
  EXPECT_FALSE(tree.Exists("data/Files"));
  // Running again finds them.
  EXPECT_EQ(OpenStartupFolders(tree.At("data")).users.location, tree.At("data/Users"));
  tree.Folder("bad");
  tree.File("bad/News", "not a folder");
  // A News item that is a file gives 125, and a missing data folder gives 104.
  EXPECT_FRAMEWORK_ERROR(OpenStartupFolders(tree.At("bad")), kErrClassFileSys, 125);
  EXPECT_FRAMEWORK_ERROR(OpenStartupFolders(tree.At("missing")), kErrClassFileSys, 104);
}

}  // namespace
}  // namespace cvs
