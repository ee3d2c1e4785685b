/*
 * Tests LoadPrefs and SavePrefs against a real Prefs file in a temporary folder. Loading falls
 * back to repaired defaults with a fresh nonzero tracker id when the file is missing or cannot be
 * decoded, repairs stored zeros, and never writes. Saving writes exactly the encoded record with
 * owner-only read and write permission and replaces any older file. It raises a file-system
 * framework error when the folder is missing.
 */
#include "config/PrefsFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "config/PrefsCodec.h"
#include "config/PrefsFormat.h"
#include "support/ErrorAssert.h"
#include "support/TempFolder.h"

namespace cvs {
namespace {

class PrefsFileTest : public testing::Test {
 protected:
  std::filesystem::path PrefsPath() const { return dir_ / "Prefs"; }
  std::string ReadPrefs() const {
    std::ifstream in(PrefsPath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void WritePrefs(const std::string& bytes) const {
    std::ofstream(PrefsPath(), std::ios::binary) << bytes;
  }
  std::filesystem::perms Perms() const {
    // Masking with perms::all drops the bits beyond the nine rwx bits before comparing.
    return std::filesystem::status(PrefsPath()).permissions() & std::filesystem::perms::all;
  }

  test::TempFolder temp_;
  // Declared after temp_ so the folder exists before its path is read, since members initialise in
  // declaration order.
  std::filesystem::path dir_ = temp_.Path();
};

// A missing file gives a limit of 5 connections per address, whereas a stored 0 is kept by repair
// as no limit.
TEST_F(PrefsFileTest, MissingFileGivesRepairedDefaultsAndSavesVersion5) {
  SMyServerPrefs prefs = LoadPrefs(dir_);
  EXPECT_EQ(prefs.serverPort, 5500);
  EXPECT_EQ(prefs.maxDownloads, 100);
  EXPECT_EQ(prefs.maxDownloadsPerClient, 10);
  EXPECT_EQ(prefs.maxConnectionsPerAddress, 5);
  EXPECT_EQ(prefs.options, prefPlaySounds | prefConfirmQuit);
  EXPECT_EQ(prefs.adminLogin, "admin");
  EXPECT_EQ(prefs.trackers[0].address, kDefaultTrackerHost);
  EXPECT_EQ(prefs.trackers[0].defaultPort, 5499);
  EXPECT_NE(prefs.trackerId, 0u);
  EXPECT_EQ(prefs.windowVisibility, 7);
  EXPECT_FALSE(std::filesystem::exists(PrefsPath()));  // loading never writes

  SavePrefs(dir_, prefs);
  std::string bytes = ReadPrefs();
  EXPECT_GE(bytes.size(), kPrefsMinSize);
  EXPECT_EQ(bytes.substr(0, 2), std::string("\0\5", 2));
  EXPECT_EQ(Perms(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // The saved file decodes back to the same record, tracker id included.
  EXPECT_EQ(LoadPrefs(dir_), prefs);
  // Only the file itself is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

// Each damaged file yields defaults: the edited name and port are gone, and the tracker id is a
// new nonzero one, not the stored 42.
TEST_F(PrefsFileTest, UnreadableContentsGiveDefaultsNotAPartialLoad) {
  SMyServerPrefs edited;
  edited.serverName = "Alpha";
  edited.serverPort = 6000;
  edited.trackerId = 42;
  const std::string good = EncodePrefs(edited);
  const std::string cases[] = {
      "",                                       // empty
      good.substr(0, kPrefsMinSize - 1),        // short
      std::string("\0\3", 2) + good.substr(2),  // unknown version
      good.substr(0, good.size() - 1),          // last string cut
  };
  for (const std::string& bytes : cases) {
    WritePrefs(bytes);
    SMyServerPrefs prefs = LoadPrefs(dir_);
    EXPECT_EQ(prefs.serverName, "");
    EXPECT_EQ(prefs.serverPort, 5500);
    EXPECT_NE(prefs.trackerId, 42u);
    EXPECT_NE(prefs.trackerId, 0u);
  }
  WritePrefs(good);
  EXPECT_EQ(LoadPrefs(dir_).serverName, "Alpha");
  EXPECT_EQ(LoadPrefs(dir_).trackerId, 42u);
}

TEST_F(PrefsFileTest, StoredZerosAreRepairedOnLoad) {
  SMyServerPrefs stored;
  stored.serverPort = 0;
  stored.maxDownloads = 0;
  stored.maxConnectionsPerAddress = 0;
  stored.adminLogin.clear();
  stored.trackers[0] = {"", 0, "x", "secret"};
  WritePrefs(EncodePrefs(stored));
  SMyServerPrefs prefs = LoadPrefs(dir_);
  EXPECT_EQ(prefs.serverPort, 5500);
  EXPECT_EQ(prefs.maxDownloads, 100);
  EXPECT_EQ(prefs.maxConnectionsPerAddress, 0);
  EXPECT_EQ(prefs.adminLogin, "admin");
  EXPECT_EQ(prefs.trackers[0].address, kDefaultTrackerHost);
  // The password is cleared along with the empty address that repair replaced.
  EXPECT_EQ(prefs.trackers[0].password, "");
  EXPECT_NE(prefs.trackerId, 0u);
}

// A 500-byte file that does not decode loads as defaults, then a shorter record is saved over it
// while it has a looser 0644 mode.
TEST_F(PrefsFileTest, SaveReplacesAnOpenFileAndTightensItsMode) {
  WritePrefs(std::string(500, 'x'));
  ::chmod(PrefsPath().c_str(), 0644);
  SMyServerPrefs prefs = LoadPrefs(dir_);
  prefs.serverName = "Alpha";
  SavePrefs(dir_, prefs);
  EXPECT_EQ(ReadPrefs(), EncodePrefs(prefs));  // no stale bytes past the new end
  EXPECT_EQ(Perms(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(PrefsFileTest, SaveIntoAMissingFolderRaisesAFileSystemError) {
  // Saving into a folder that does not exist raises a framework error of class kErrClassFileSys
  // with code 102.
  EXPECT_FRAMEWORK_ERROR(SavePrefs(dir_ / "missing", SMyServerPrefs{}), kErrClassFileSys, 102);
}

}  // namespace
}  // namespace cvs
