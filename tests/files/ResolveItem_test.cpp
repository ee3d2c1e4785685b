/*
 * Tests ResolveItem, which maps a client root, a path record of folder levels and an optional item
 * name onto a file reference, along with the item-kind queries and FindFolder. Expectation flags
 * set what the result must be (existing, absent, file, folder, link followed or not), and whether
 * a failed expectation returns no reference or raises a file-system error. The fixture builds a
 * root beside an outside folder, with links that lead out, stay in, chain, loop, dangle or hold a
 * relative target, plus .lnk names that are not links. A sweep of hostile levels and names
 * requires every returned location to canonicalise to the root or below it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/FileSysErrors.h"
#include "files/PathRecord.h"
#include "files/RecordBuilder.h"
#include "files/TempTree.h"
#include "files/UFileSys.h"
#include "support/ErrorAssert.h"

namespace cvs {
namespace {

using testing::PathRecord;
using testing::TempTree;

// Flag sets named after the operations they model: listing follows links and wants a folder,
// downloading follows links and wants a file, info only needs the item to exist, and creating a
// folder needs the parent but not the name. The Quiet forms make a failure return no reference, as
// the table's quiet and raising pairs show.
constexpr ResolveExpect kList = kExpectExistsQuiet | kExpectFolderQuiet | kExpectFollowAliases;
constexpr ResolveExpect kDownload = kExpectExistsQuiet | kExpectFileQuiet | kExpectFollowAliases;
constexpr ResolveExpect kInfo = kExpectExistsQuiet;
constexpr ResolveExpect kNewFolder = kExpectParentExistsQuiet | kExpectNotExistsQuiet;

// A client root "root" and, beside it, folders an administrator shares through aliases.
class ResolveItemTest : public ::testing::Test {
 protected:
  // Song.lnk holds a relative target, read against the link's folder, while the other links hold
  // absolute ones; real.lnk is a real folder and Plain.lnk a regular file, so a .lnk name alone
  // makes no link.
  ResolveItemTest() {
    tree_.Folder("root/Docs/sub");
    tree_.File("root/Docs/a.txt", "a");
    tree_.File("root/file.txt", "f");
    tree_.Folder("root/x/y");
    tree_.Folder("root/a-b/z");
    tree_.Folder("root/real.lnk/f");  // a real folder whose name ends in ".lnk"
    tree_.File("root/Plain.lnk", "not a link");
    tree_.Folder("outside/music");
    tree_.File("outside/music/track.mp3", "t");
    tree_.File("outside/song.mp3", "s");
    tree_.File("outside/secret.txt", "secret");
    tree_.Link("root/Music.lnk", tree_.At("outside/music"));
    tree_.Link("root/Song.lnk", "../outside/song.mp3");  // relative to the link's folder
    tree_.Link("root/Broken.lnk", tree_.At("nowhere"));
    tree_.Link("root/Chain.lnk", tree_.At("root/Music.lnk"));
    tree_.Link("root/Loop1.lnk", tree_.At("root/Loop2.lnk"));
    tree_.Link("root/Loop2.lnk", tree_.At("root/Loop1.lnk"));
    tree_.Link("root/Inner.lnk", tree_.At("root/Docs"));
  }

  // A fresh reference on every call, so no case works on a reference another case has used.
  UFileRef Root() const { return UFileRef{tree_.At("root")}; }

  TempTree tree_;
};

TEST_F(ResolveItemTest, ResolveTable) {
  struct Case {
    const char* label;
    std::vector<std::string> levels;
    std::optional<std::string> name;
    ResolveExpect expect;
    const char* result;   // location inside the tree; nullptr: none or error
    std::uint16_t error;  // 0: no error
  };
  // The table pins several rules. Levels holding two dots are skipped, and a slash or backslash in
  // a level becomes '-', but in the name the same characters raise 119 even under quiet flags. A
  // leading dot in the name becomes '-', and a name is also tried with .lnk appended. A followed
  // relative link keeps its unnormalised location. A dangling link counts as existing, and
  // dangling, looping or fake .lnk items raise 128 when links must be followed.
  const Case kCases[] = {
      {"root itself", {}, {}, kList, "root", 0},
      {"name in a level", {"Docs"}, "a.txt", kDownload, "root/Docs/a.txt", 0},
      {"last level is the name", {"Docs", "a.txt"}, {}, kDownload, "root/Docs/a.txt", 0},
      {"one level is the name", {"Docs"}, {}, kList, "root/Docs", 0},
      {"level with two dots skipped", {"x", "a..b", "y"}, {}, kList, "root/x/y", 0},
      {"backslash in a level", {"a\\b", "z"}, {}, kList, "root/a-b/z", 0},
      {"slash in a level", {"a/b", "z"}, {}, kList, "root/a-b/z", 0},
      {"zero byte in a level", {std::string("Do\0cs", 5)}, "a.txt", kDownload, nullptr, 0},
      {"zero byte in a level raising", {std::string("Do\0cs", 5)}, "a.txt", 0, nullptr, 104},
      {"missing quiet", {"Docs"}, "nope", kInfo, nullptr, 0},
      {"missing raising", {"Docs"}, "nope", kExpectExists, nullptr, 102},
      {"missing file raising", {"Docs"}, "nope", kExpectExists | kExpectFile, nullptr, 103},
      {"missing folder raising", {"Docs"}, "nope", kExpectExists | kExpectFolder, nullptr, 104},
      {"path missing quiet", {"nodir"}, "x", kNewFolder, nullptr, 0},
      {"path missing raising", {"nodir"}, "x", 0, nullptr, 104},
      {"path through a file", {"file.txt"}, "x", kNewFolder, nullptr, 0},
      {"new name free", {"Docs"}, "new", kNewFolder, "root/Docs/new", 0},
      {"must not exist quiet", {"Docs"}, "a.txt", kNewFolder, nullptr, 0},
      {"must not exist raising", {"Docs"}, "a.txt", kExpectNotExists, nullptr, 115},
      {"broken alias exists", {}, "Broken.lnk", kExpectNotExistsQuiet, nullptr, 0},
      {"file is no folder quiet", {}, "file.txt", kList, nullptr, 0},
      {"file is no folder", {}, "file.txt", kExpectFolder, nullptr, 125},
      {"folder is no file", {}, "Docs", kExpectFile, nullptr, 124},
      {"alias level leads out",
       {"Music.lnk"},
       "track.mp3",
       kDownload,
       "outside/music/track.mp3",
       0},
      {"chained alias level", {"Chain.lnk"}, "track.mp3", kDownload, "outside/music/track.mp3", 0},
      {"alias inside the root", {"Inner.lnk"}, "a.txt", kDownload, "root/Docs/a.txt", 0},
      {"alias to a file as a level", {"Song.lnk"}, "x", kNewFolder, nullptr, 0},
      {"alias to a file as a level raising", {"Song.lnk"}, "x", 0, nullptr, 104},
      {"plain file named .lnk as a level", {"Plain.lnk"}, "x", kNewFolder, nullptr, 0},
      {"real folder named .lnk", {"real.lnk"}, "f", kList, "root/real.lnk/f", 0},
      {"alias kept without follow", {}, "Song.lnk", kInfo, "root/Song.lnk", 0},
      {"alias followed", {}, "Song.lnk", kDownload, "root/../outside/song.mp3", 0},
      {"name found with .lnk appended", {}, "Song", kDownload, "root/../outside/song.mp3", 0},
      {"folder alias followed", {}, "Chain.lnk", kList, "outside/music", 0},
      {"broken alias quiet", {}, "Broken.lnk", kDownload, nullptr, 0},
      {"broken alias raising",
       {},
       "Broken.lnk",
       kExpectExists | kExpectFollowAliases,
       nullptr,
       128},
      {"loop raising", {}, "Loop1.lnk", kExpectFollowAliases, nullptr, 128},
      {"plain .lnk file raising", {}, "Plain.lnk", kExpectFollowAliases, nullptr, 128},
      {"broken alias not followed", {}, "Broken.lnk", kInfo, "root/Broken.lnk", 0},
      {"leading dot", {}, ".profile", kNewFolder, "root/-profile", 0},
      {"name ending in a dot", {}, "report.", kNewFolder, nullptr, 119},
      {"name with slash", {}, "a/b", kNewFolder, nullptr, 119},
      {"name with backslash", {}, "a\\b", kNewFolder, nullptr, 119},
      {"name with colon", {}, "a:b", kNewFolder, nullptr, 119},
      {"name ..", {}, "..", kNewFolder, nullptr, 119},
      {"empty name", {}, "", kInfo, nullptr, 119},
      {"zero byte in the name", {}, std::string("a\0b", 3), kNewFolder, nullptr, 119},
      {"last level .. as the name", {"Docs", ".."}, {}, kInfo, nullptr, 119},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    const std::string record = PathRecord(c.levels);
    const auto name = c.name ? std::optional<std::string_view>(*c.name) : std::nullopt;
    // Raising cases check only the code; the result comparison below is for cases that return.
    if (c.error != 0) {
      EXPECT_FRAMEWORK_ERROR(ResolveItem(Root(), record, name, c.expect), kErrClassFileSys,
                             c.error);
      continue;
    }
    const std::optional<UFileRef> ref = ResolveItem(Root(), record, name, c.expect);
    if (c.result == nullptr) {
      // The streamed location is evaluated only when the check fails, which is exactly when ref
      // holds a value, so the dereference is reached only then.
      EXPECT_FALSE(ref) << ref->location;
    } else {
      EXPECT_TRUE(ref);
      if (ref) {
        EXPECT_EQ(ref->location, tree_.At(c.result));
      }
    }
  }
}

TEST_F(ResolveItemTest, ShortRecordsAddressTheRoot) {
  // The records are: empty; a count and level header with no name bytes; and a count of 0 followed
  // by a level D the count leaves out. Each yields no levels, so the root itself is returned.
  for (const std::string& record : {std::string(), PathRecord({"ab"}).substr(0, 5),
                                    PathRecord({}) + "\0\0\x01"
                                                     "D"}) {
    const std::optional<UFileRef> ref = ResolveItem(Root(), record, std::nullopt, kList);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->location, tree_.At("root"));
  }
}

TEST_F(ResolveItemTest, LocationsBeyond4095BytesFail) {
  // "/." steps keep naming the same folder while they make the location long.
  std::string longRoot = tree_.At("root");
  while (longRoot.size() < 4000) longRoot += "/.";
  // The root location is now at least 4000 bytes yet names the same folder, and a short path under
  // it still resolves.
  const UFileRef root{longRoot};
  ASSERT_TRUE(ResolveItem(root, PathRecord({"Docs"}), "a.txt", kDownload));
  const std::string tooLong(kMaxLocationLength - longRoot.size(), 'n');  // one byte over
  // Past the limit the quiet new-folder flags return nothing, while no flags at all raise 104.
  EXPECT_FALSE(ResolveItem(root, PathRecord({"Docs"}), tooLong, kNewFolder));
  EXPECT_FRAMEWORK_ERROR(ResolveItem(root, PathRecord({"Docs"}), tooLong, 0), kErrClassFileSys,
                         104);
  const std::string level(100, 'L');
  std::vector<std::string> levels(2, level);
  // Two 100-byte levels and the name add 204 bytes after the root, and this location fails quietly
  // as well.
  EXPECT_FALSE(ResolveItem(root, PathRecord(levels), "x", kNewFolder));
}

// The canonical form of `location`, or of its folder when it does not exist.
std::string Canonical(const std::string& location) {
  // realpath with a null buffer returns malloc'd memory, hence the std::free deleter; it also
  // resolves links, '.' and '..', giving the item's real place.
  std::unique_ptr<char, void (*)(void*)> real(realpath(location.c_str(), nullptr), std::free);
  if (real) return real.get();
  // A missing item is placed by canonicalising its folder and re-adding the last component; if
  // that folder is missing too, '?' is returned, which never matches the root prefix and so fails
  // the check.
  const std::size_t slash = location.rfind('/');
  std::unique_ptr<char, void (*)(void*)> parent(
      realpath(location.substr(0, slash).c_str(), nullptr), std::free);
  return parent ? std::string(parent.get()) + location.substr(slash) : std::string("?");
}

TEST_F(ResolveItemTest, HostileNamesAndRecordsStayInsideTheRoot) {
  const std::string z("\0", 1);
  // 600 '..' levels make a record of 2 + 600 × 5 = 3002 bytes and twenty 255-dot levels one of
  // 5162 bytes, so both are also cut at 2048.
  std::vector<std::string> ups(600, "..");
  const std::vector<std::vector<std::string>> kRecords = {
      {},
      {".."},
      {"..", ".."},
      {"..", "outside"},
      {"../outside"},
      {"..\\outside"},
      {"Docs", "..", ".."},
      {"Docs/../../outside"},
      {"/"},
      {"/tmp"},
      {tree_.At("outside")},
      {"."},
      {".", "."},
      {"...."},
      {". ."},
      {z + ".."},
      {"..", z},
      {"Docs" + z + "/../..", "outside"},
      ups,
      std::vector<std::string>(20, std::string(255, '.')),
  };
  const std::vector<std::optional<std::string>> kNames = {
      std::nullopt,
      "..",
      "../outside",
      "../outside/secret.txt",
      "/etc/passwd",
      tree_.At("outside/secret.txt"),
      "\\..\\outside",
      "..\\",
      ".",
      "...",
      ". .",
      "..." + z,
      z + "..",
      "secret.txt" + z + "/../..",
      "outside",
      ".lnk",
      "secret.txt.",
      std::string(255, '.'),
      std::string(300, 'x'),
  };
  // Each of the 20 records is tried with each of the 19 names under each of the 6 flag sets, 2280
  // calls in all.
  const ResolveExpect kExpects[] = {kList, kDownload, kInfo, kNewFolder, kExpectFollowAliases, 0};
  const std::string rootReal = Canonical(tree_.At("root"));
  int resolved = 0;
  for (const auto& levels : kRecords) {
    const std::string record = PathRecord(levels);
    for (const auto& name : kNames) {
      for (const ResolveExpect expect : kExpects) {
        std::optional<UFileRef> ref;
        try {
          ref = ResolveItem(Root(), record, name, expect);
        } catch (const UError&) {
          continue;  // refused: fine
        }
        // No reference is also an acceptable refusal; only returned references are checked.
        if (!ref) continue;
        ++resolved;
        const std::string real = Canonical(ref->location);
        // Requiring the root plus '/' as prefix stops a sibling whose name merely begins with the
        // root's name from passing.
        EXPECT_TRUE(real == rootReal || real.starts_with(rootReal + "/"))
            << ref->location << " -> " << real;
        EXPECT_EQ(ref->location.find('\0'), std::string::npos);
      }
    }
  }
  EXPECT_GT(resolved, 0);  // the table does reach the resolver's success paths
}

TEST_F(ResolveItemTest, VeryLongRecordIsCutAt2048Bytes) {
  // Skipped levels fill exactly 2048 bytes (2 + 7 * 258 + 240); the next level ("Docs") lies
  // beyond and is not seen, so the name is looked up in the root.
  std::vector<std::string> levels(7, std::string(255, '.'));
  levels.push_back(std::string(237, '.'));
  ASSERT_EQ(PathRecord(levels).size(), kMaxPathRecordSize);
  levels.push_back("Docs");
  // With Docs unseen, a.txt is sought in the root, where it is absent, while file.txt, which the
  // root holds, resolves.
  EXPECT_FALSE(ResolveItem(Root(), PathRecord(levels), "a.txt", kDownload));
  EXPECT_TRUE(ResolveItem(Root(), PathRecord(levels), "file.txt", kDownload));
  levels.assign(8, "..");  // short skipped levels: now "Docs" lies inside the first 2048 bytes
  levels.push_back("Docs");
  // Eight '..' levels take only 2 + 8 × 5 = 42 bytes, so Docs is read and a.txt is found under it.
  EXPECT_TRUE(ResolveItem(Root(), PathRecord(levels), "a.txt", kDownload));
}

TEST_F(ResolveItemTest, ItemKinds) {
  struct Case {
    const char* name;
    ItemKind kind;
    const char* after;  // the reference after GetItemKind
  };
  // A missing item whose folder exists is kMissing and one whose folder is missing is kNoParent;
  // dangling, looping and fake .lnk items are all kUnattachedAlias, while real.lnk is kFolder.
  const Case kCases[] = {
      {"nope", ItemKind::kMissing, "root/nope"},
      {"nodir/nope", ItemKind::kNoParent, "root/nodir/nope"},
      {"file.txt", ItemKind::kFile, "root/file.txt"},
      {"Docs", ItemKind::kFolder, "root/Docs"},
      {"real.lnk", ItemKind::kFolder, "root/real.lnk"},
      {"Song.lnk", ItemKind::kAliasToFile, "root/../outside/song.mp3"},
      {"Chain.lnk", ItemKind::kAliasToFolder, "outside/music"},
      {"Broken.lnk", ItemKind::kUnattachedAlias, "root/Broken.lnk"},
      {"Loop1.lnk", ItemKind::kUnattachedAlias, "root/Loop1.lnk"},
      {"Plain.lnk", ItemKind::kUnattachedAlias, "root/Plain.lnk"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // PeekItemKind runs first on the original location; GetItemKind must agree, then moves a
    // resolved link's reference to its target (Song.lnk in its relative form) and leaves the shown
    // others in place.
    UFileRef ref{tree_.At(std::string("root/") + c.name)};
    EXPECT_EQ(PeekItemKind(ref), c.kind);
    EXPECT_EQ(GetItemKind(ref), c.kind);
    EXPECT_EQ(ref.location, tree_.At(c.after));
  }
}

TEST_F(ResolveItemTest, FindFolderFollowsAliases) {
  // The link is made here, after the fixture, and is found by the bare name Files because lookup
  // also tries the name with .lnk appended.
  tree_.Link("root/Files.lnk", tree_.At("outside/music"));
  const std::optional<UFileRef> found = FindFolder(Root(), "Files");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->location, tree_.At("outside/music"));
  // A file is no folder and a missing base yields nothing, but an invalid name raises 119 instead
  // of returning nothing.
  EXPECT_FALSE(FindFolder(Root(), "file.txt"));
  EXPECT_FALSE(FindFolder(UFileRef{tree_.At("nowhere")}, "Files"));
  EXPECT_FRAMEWORK_ERROR(FindFolder(Root(), "a/b"), kErrClassFileSys, 119);
}

}  // namespace
}  // namespace cvs
