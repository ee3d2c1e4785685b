/*
 * Tests CMyBanList, which keeps the ban file "Banned" in one folder alongside an in-memory set of
 * enforced addresses. SaveBanList writes the file, leaves the previous file's bytes in
 * "Banned.bak" and rebuilds the set. LoadBanList reads the entries back, and LoadBanSet fills the
 * set from disk; a new object needs that call because its set starts empty. The tests check what
 * damaged files, unreadable files and failed saves leave on disk and in the set, and that the list
 * is capped at 500 entries.
 */
#include "bans/CMyBanList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/UError.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

namespace cvs {
namespace {

namespace fs = std::filesystem;

// Every entry shares one date text and differs in the last address byte, so 10.1.2.last identifies
// it.
SMyPermBanInfo Ban(std::uint8_t last, std::uint8_t active = 1, std::string_view note = "") {
  SMyPermBanInfo info;
  info.active = active;
  info.address = {10, 1, 2, last};
  SetBanDateText(info, "12/15/25 10:00:00");
  SetBanNote(info, note);
  return info;
}

class CMyBanListTest : public ::testing::Test {
 protected:
  std::string FileBytes(std::string_view name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void PutFile(std::string_view name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream(folder_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  // Expected file bytes for a list, taken from the codec so the comparisons use the same encoding.
  static std::string Image(const std::vector<SMyPermBanInfo>& list) {
    const auto bytes = EncodeBanFile(list);
    return std::string(bytes.begin(), bytes.end());
  }

  test::TempFolder temp_;
  fs::path folder_ = temp_.Path();
};

TEST_F(CMyBanListTest, SaveWritesTheFileAndRebuildsTheSet) {
  CMyBanList bans(folder_);
  // The active bytes are 1, 0 and 2; only the first entry is enforced.
  const std::vector<SMyPermBanInfo> first = {Ban(1), Ban(2, 0), Ban(3, 2, "note")};
  bans.SaveBanList(first);
  EXPECT_EQ(FileBytes("Banned"), Image(first));
  // A first save has no earlier file, so no backup is made, and no temporary file is left
  // afterwards.
  EXPECT_FALSE(fs::exists(folder_ / "Banned.bak"));
  EXPECT_FALSE(fs::exists(folder_ / "Banned.tmp"));
  EXPECT_EQ(bans.LoadBanList(), first);
  // Only entries whose active byte is 1 are enforced.
  EXPECT_EQ(bans.BanSet(), (std::vector<BanAddress>{{10, 1, 2, 1}}));
  EXPECT_FALSE(bans.IsPermanentlyBanned({10, 1, 2, 2}));

  const std::vector<SMyPermBanInfo> second = {Ban(2), Ban(4)};
  bans.SaveBanList(second);
  EXPECT_EQ(FileBytes("Banned"), Image(second));
  EXPECT_EQ(FileBytes("Banned.bak"), Image(first));
  EXPECT_FALSE(bans.IsPermanentlyBanned({10, 1, 2, 1}));
  EXPECT_TRUE(bans.IsPermanentlyBanned({10, 1, 2, 2}));

  CMyBanList restarted(folder_);
  EXPECT_TRUE(restarted.BanSet().empty());
  restarted.LoadBanSet();
  EXPECT_EQ(restarted.BanSet(), bans.BanSet());

  bans.SaveBanList({});  // deleting every entry removes the file
  EXPECT_FALSE(fs::exists(folder_ / "Banned"));
  EXPECT_EQ(FileBytes("Banned.bak"), Image(second));
  EXPECT_TRUE(bans.BanSet().empty());
  EXPECT_TRUE(bans.LoadBanList().empty());
}

TEST_F(CMyBanListTest, LoadingOddFiles) {
  CMyBanList bans(folder_);
  EXPECT_TRUE(bans.LoadBanList().empty());  // no file

  auto wrongVersion = EncodeBanFile(std::vector<SMyPermBanInfo>{Ban(1)});
  // Byte 1 is the version's low byte, so this makes the version 2.
  wrongVersion[1] = 2;
  PutFile("Banned", wrongVersion);
  bans.LoadBanSet();
  EXPECT_TRUE(bans.BanSet().empty());
  EXPECT_TRUE(fs::exists(folder_ / "Banned"));  // left alone

  PutFile("Banned", {0x00, 0x01, 0x00, 0x00, 0x00, 0x00});
  EXPECT_TRUE(bans.LoadBanList().empty());
  EXPECT_FALSE(fs::exists(folder_ / "Banned"));  // count 0: deleted

  auto damaged = EncodeBanFile(std::vector<SMyPermBanInfo>{Ban(1), Ban(2), Ban(3)});
  damaged[6 + 41 + 40] = 64;  // the second entry's note length
  PutFile("Banned", damaged);
  bans.LoadBanSet();
  EXPECT_EQ(bans.BanSet(), (std::vector<BanAddress>{{10, 1, 2, 1}}));
}

TEST_F(CMyBanListTest, UnreadableFileIsKeptAndReported) {
  fs::create_directory(folder_ / "Banned");  // exists, cannot be read as a file
  CMyBanList bans(folder_);
  EXPECT_THROW(bans.LoadBanList(), UError);
  // Adding a ban fails as well, and the set stays empty.
  EXPECT_THROW(bans.AddPermanentBan({1, 2, 3, 4}, "", 1765800000), UError);
  EXPECT_THROW(bans.LoadBanSet(), UError);
  EXPECT_TRUE(bans.BanSet().empty());
  EXPECT_TRUE(fs::is_directory(folder_ / "Banned"));
}

TEST_F(CMyBanListTest, FailedSaveKeepsTheOldList) {
  CMyBanList bans(folder_);
  const std::vector<SMyPermBanInfo> older = {Ban(9)};
  const std::vector<SMyPermBanInfo> current = {Ban(1), Ban(2)};
  bans.SaveBanList(older);
  bans.SaveBanList(current);
  std::vector<SMyPermBanInfo> big;
  // Each entry is 41 fixed bytes plus an 18-byte note, 59 bytes in all, so the list needs 6 + 20 ×
  // 59 = 1186 bytes, far over the 200-byte limit.
  for (std::uint8_t i = 0; i < 20; ++i) big.push_back(Ban(i, 1, "a long enough note"));
  {
    FileSizeLimit diskFull(200);
    EXPECT_THROW(bans.SaveBanList(big), UError);
  }
  // The failed save changes neither file nor the enforced set.
  EXPECT_EQ(FileBytes("Banned"), Image(current));
  EXPECT_EQ(FileBytes("Banned.bak"), Image(older));
  EXPECT_FALSE(fs::exists(folder_ / "Banned.tmp"));
  EXPECT_TRUE(bans.IsPermanentlyBanned({10, 1, 2, 1}));
  EXPECT_FALSE(bans.IsPermanentlyBanned({10, 1, 2, 5}));
}

TEST_F(CMyBanListTest, AddPermanentBanTakesEffectAtOnce) {
  CMyBanList bans(folder_);
  // The 70-byte note is stored cut to 63, and with no earlier file no backup appears.
  bans.AddPermanentBan({1, 2, 3, 4}, std::string(70, 'n'), 1765800000);
  EXPECT_TRUE(bans.IsPermanentlyBanned({1, 2, 3, 4}));
  const std::vector<SMyPermBanInfo> list = bans.LoadBanList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], MakePermBan({1, 2, 3, 4}, std::string(63, 'n'), 1765800000));
  EXPECT_FALSE(fs::exists(folder_ / "Banned.bak"));
}

TEST_F(CMyBanListTest, ListNeverGrowsPast500) {
  CMyBanList bans(folder_);
  std::vector<SMyPermBanInfo> full;
  for (int i = 0; i < 500; ++i) {
    SMyPermBanInfo info = Ban(static_cast<std::uint8_t>(i));
    // The low byte alone repeats after 256, so the third address byte carries i >> 8; i = 300
    // gives 10.1.1.44.
    info.address[2] = static_cast<std::uint8_t>(i >> 8);
    full.push_back(info);
  }
  bans.SaveBanList(full);

  // Adding to a full list puts the new ban first and drops the old first entry, while the other
  // 499 entries keep their order.
  bans.AddPermanentBan({7, 7, 7, 1}, "first extra", 1765800000);
  std::vector<SMyPermBanInfo> list = bans.LoadBanList();
  ASSERT_EQ(list.size(), 500u);
  EXPECT_EQ(list[0].address, (BanAddress{7, 7, 7, 1}));
  EXPECT_TRUE(std::equal(list.begin() + 1, list.end(), full.begin() + 1));

  // A further add replaces the previous extra ban, which is then no longer enforced.
  bans.AddPermanentBan({7, 7, 7, 2}, "second extra", 1765800000);
  list = bans.LoadBanList();
  ASSERT_EQ(list.size(), 500u);
  EXPECT_EQ(list[0].address, (BanAddress{7, 7, 7, 2}));
  EXPECT_TRUE(std::equal(list.begin() + 1, list.end(), full.begin() + 1));
  EXPECT_FALSE(bans.IsPermanentlyBanned({7, 7, 7, 1}));
  EXPECT_TRUE(bans.IsPermanentlyBanned({7, 7, 7, 2}));
}

}  // namespace
}  // namespace cvs
