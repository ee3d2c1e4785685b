/*
 * Exercises the account store on a real temporary folder, where each account is a folder under
 * Users holding a 734-byte UserData file and is looked up by login with case folded. The tests
 * cover create, read, write, rename and delete and how read errors are told apart. They also check
 * that logins with path parts or a NUL byte never reach outside Users, and that a failed write or
 * create leaves no trace. The last ones check the per-account Files and News roots and setting up
 * the head admin account.
 */
#include "accounts/AccountStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "accounts/AccessBits.h"
#include "support/ErrorAssert.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

namespace cvs {
namespace {

namespace fs = std::filesystem;

class AccountStoreTest : public ::testing::Test {
 protected:
  // Users is created anew for each test inside that test's own temporary root.
  void SetUp() override { fs::create_directory(users_); }

  static SMyAccountRecord Record(std::string login, std::string password = "") {
    SMyAccountRecord record;
    record.name = "Name of " + login;
    record.login = std::move(login);
    record.password = ScrambleText(password);
    // One access bit is set so equality checks also cover the access bytes.
    SetAccess(record.access, accDownloadFile, true);
    return record;
  }
  static std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void PutFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  }
  // If stat fails, st stays zeroed and the mode reads as 0, which fails the expectation plainly.
  static unsigned Mode(const fs::path& p) {
    struct stat st {};
    stat(p.c_str(), &st);
    return st.st_mode & 0777;
  }
  std::vector<std::string> UsersEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(users_)) {
      names.push_back(entry.path().filename().string());
    }
    // Sorted so expectations do not depend on directory iteration order.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Declared before root_ and users_, which are initialised from it in declaration order.
  test::TempFolder temp_;
  fs::path root_ = temp_.Path();
  fs::path users_ = root_ / "Users";
};

TEST_F(AccountStoreTest, CreateThenReadWithFoldedCase) {
  const SMyAccountRecord record = Record("Guest", "pw");
  CreateAccount(users_, record);
  EXPECT_EQ(UsersEntries(), std::vector<std::string>{"Guest"});  // the case as sent
  // The folder is made 0700, and the file is made 0600 and holds the full image.
  EXPECT_EQ(Mode(users_ / "Guest"), 0700u);
  EXPECT_EQ(Mode(users_ / "Guest" / "UserData"), 0600u);
  EXPECT_EQ(fs::file_size(users_ / "Guest" / "UserData"), 734u);
  for (const char* login : {"Guest", "guest", "GUEST"}) {
    SCOPED_TRACE(login);
    EXPECT_EQ(ReadAccount(users_, login), record);
  }
  // A login differing only in case collides with Guest, raises (4, 115) and makes no second
  // folder.
  EXPECT_FRAMEWORK_ERROR(CreateAccount(users_, Record("gUeSt")), 4, 115);
  EXPECT_EQ(UsersEntries(), std::vector<std::string>{"Guest"});
}

TEST_F(AccountStoreTest, ExactFolderNameWinsOverFoldedMatch) {
  CreateAccount(users_, Record("Bob"));
  fs::create_directory(users_ / "bob");  // made by hand beside it
  PutFile(users_ / "bob" / "UserData", FileBytes(users_ / "Bob" / "UserData"));
  SMyAccountRecord other = Record("bob");
  other.name = "the other";
  // The write goes to the exact-case folder bob, leaving Bob's record as it was.
  WriteAccount(users_, other);
  EXPECT_EQ(ReadAccount(users_, "bob").name, "the other");
  EXPECT_EQ(ReadAccount(users_, "Bob").name, "Name of Bob");
  // Bob sorts before bob because 'B' is 0x42 and 'b' is 0x62, so the folded lookup of BOB picks
  // Bob.
  EXPECT_EQ(ReadAccount(users_, "BOB").name, "Name of Bob");  // the smallest name of the two
}

TEST_F(AccountStoreTest, ReadErrorsTellMissingFromDamaged) {
  CreateAccount(users_, Record("good"));
  const std::string image = FileBytes(users_ / "good" / "UserData");
  fs::create_directory(users_ / "nodata");
  fs::create_directory(users_ / "short");
  PutFile(users_ / "short" / "UserData", image.substr(0, 733));
  fs::create_directory(users_ / "long");
  PutFile(users_ / "long" / "UserData", image + "trailing");
  fs::create_directory(users_ / "version");
  PutFile(users_ / "version" / "UserData", std::string("\x00\x02", 2) + image.substr(2));
  PutFile(users_ / "plainfile", image);

  struct Case {
    fs::path users;
    std::string login;
    std::uint16_t cls;
    std::uint16_t code;
  };
  // An empty login, an empty or absent Users path, an absent folder and a plain file in place of a
  // folder all raise (4, 102); a folder without UserData raises (4, 103); short and wrong-version
  // files pass on the codec's (1, 8) and (1, 7).
  const Case kCases[] = {
      {users_, "", 4, 102},        {fs::path(), "good", 4, 102},  {root_ / "None", "good", 4, 102},
      {users_, "missing", 4, 102}, {users_, "plainfile", 4, 102}, {users_, "nodata", 4, 103},
      {users_, "short", 1, 8},     {users_, "version", 1, 7},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.login + " in " + c.users.string());
    EXPECT_FRAMEWORK_ERROR(ReadAccount(c.users, c.login), c.cls, c.code);
  }
  // Bytes past the first 734 are ignored.
  EXPECT_EQ(ReadAccount(users_, "long").login, "good");
}

TEST_F(AccountStoreTest, LoginsNeverReachOutsideUsers) {
  // A record planted beside Users and one inside Users itself must not be reachable.
  CreateAccount(users_, Record("real"));
  const std::string image = FileBytes(users_ / "real" / "UserData");
  PutFile(root_ / "UserData", image);
  PutFile(users_ / "UserData", image);
  fs::create_directory(root_ / "outside");
  PutFile(root_ / "outside" / "UserData", image);

  // Covers parent references, the current folder, a root slash and a login with a NUL byte after
  // real.
  for (std::string login :
       {std::string(".."), std::string("."), std::string("../outside"),
        std::string("real/../../outside"), std::string("/"), std::string("real\0x", 6)}) {
    SCOPED_TRACE(login);
    EXPECT_FRAMEWORK_ERROR(ReadAccount(users_, login), 4, 102);
    EXPECT_FRAMEWORK_ERROR(WriteAccount(users_, Record(login)), 4, 102);
    EXPECT_FRAMEWORK_ERROR(DeleteAccount(users_, login), 4, 102);
    // Create and rename refuse these logins with (4, 119), unlike the (4, 102) of lookups.
    EXPECT_FRAMEWORK_ERROR(CreateAccount(users_, Record(login)), 4, 119);
    EXPECT_FRAMEWORK_ERROR(RenameAccount(users_, "real", Record(login)), 4, 119);
    EXPECT_FALSE(AccountExists(users_, Record(login)));
    // With no usable account folder, the shared root is returned.
    EXPECT_EQ(UserFilesRoot(users_, login, root_ / "Files"), root_ / "Files");
  }
  // The planted records outside Users are left untouched.
  EXPECT_TRUE(fs::exists(root_ / "outside" / "UserData"));
  EXPECT_EQ(FileBytes(root_ / "UserData"), image);
}

TEST_F(AccountStoreTest, WriteReplacesRecordOfExistingAccountOnly) {
  CreateAccount(users_, Record("Ann", "old"));
  SMyAccountRecord changed = Record("ann", "new");  // lowered login finds the folder
  SetAccess(changed.access, 50, true);
  WriteAccount(users_, changed);
  EXPECT_EQ(ReadAccount(users_, "Ann"), changed);
  EXPECT_EQ(Mode(users_ / "Ann" / "UserData"), 0600u);
  EXPECT_EQ(UsersEntries(), std::vector<std::string>{"Ann"});
  // No temporary file is left once the write completes.
  EXPECT_FALSE(fs::exists(users_ / "Ann" / "UserData.tmp"));

  EXPECT_FRAMEWORK_ERROR(WriteAccount(users_, Record("nobody")), 4, 102);
  EXPECT_FRAMEWORK_ERROR(WriteAccount(fs::path(), changed), 4, 102);
  fs::create_directory(users_ / "empty");
  // A folder without UserData raises (4, 103), and the file is not created.
  EXPECT_FRAMEWORK_ERROR(WriteAccount(users_, Record("empty")), 4, 103);
  EXPECT_FALSE(fs::exists(users_ / "empty" / "UserData"));  // modify never creates
}

TEST_F(AccountStoreTest, FailedWriteKeepsTheOldRecord) {
  const SMyAccountRecord old = Record("ann", "old");
  CreateAccount(users_, old);
  const std::string before = FileBytes(users_ / "ann" / "UserData");
  {
    // The 734-byte image does not fit the 100-byte limit, so WriteAccount throws while diskFull is
    // in scope.
    FileSizeLimit diskFull(100);
    EXPECT_THROW(WriteAccount(users_, Record("ann", "new")), UError);
  }
  // The old image survives byte for byte, and the temporary is removed.
  EXPECT_EQ(FileBytes(users_ / "ann" / "UserData"), before);
  EXPECT_FALSE(fs::exists(users_ / "ann" / "UserData.tmp"));
}

TEST_F(AccountStoreTest, FailedCreateLeavesNothingBehind) {
  {
    FileSizeLimit diskFull(100);
    EXPECT_THROW(CreateAccount(users_, Record("newbie")), UError);
  }
  // The partly made account folder is removed as well.
  EXPECT_TRUE(UsersEntries().empty());
  EXPECT_FRAMEWORK_ERROR(ReadAccount(users_, "newbie"), 4, 102);
  EXPECT_FRAMEWORK_ERROR(CreateAccount(fs::path(), Record("newbie")), 4, 102);
  EXPECT_FRAMEWORK_ERROR(CreateAccount(root_ / "None", Record("newbie")), 4, 102);
  // An empty login is refused like other unusable logins, with (4, 119).
  EXPECT_FRAMEWORK_ERROR(CreateAccount(users_, Record("")), 4, 119);
}

TEST_F(AccountStoreTest, RenameMovesTheFolderOnly) {
  const SMyAccountRecord ann = Record("ann", "pw");
  CreateAccount(users_, ann);
  fs::create_directory(users_ / "ann" / "Files");
  CreateAccount(users_, Record("bob"));

  // BOB folds onto the existing bob, so the rename raises (4, 115).
  EXPECT_FRAMEWORK_ERROR(RenameAccount(users_, "ann", Record("BOB")), 4, 115);
  EXPECT_FRAMEWORK_ERROR(RenameAccount(users_, "nobody", Record("carl")), 4, 102);
  EXPECT_FRAMEWORK_ERROR(RenameAccount(users_, "", Record("carl")), 4, 102);

  // Anne plus 30 x is 34 bytes; cut to 31 it keeps 27 x, which newName spells out.
  RenameAccount(users_, "ANN", Record("Anne" + std::string(30, 'x')));  // cut to 31 bytes
  const std::string newName = "Anne" + std::string(27, 'x');
  EXPECT_EQ(UsersEntries(), (std::vector<std::string>{newName, "bob"}));
  EXPECT_EQ(ReadAccount(users_, newName), ann);  // the record is unchanged
  // Only the folder is renamed, with its Files subfolder; the login stored in UserData stays ann.
  EXPECT_TRUE(fs::is_directory(users_ / newName / "Files"));

  // A rename to a case variant of the same login is allowed.
  RenameAccount(users_, "bob", Record("Bob"));  // a change of case alone
  EXPECT_EQ(UsersEntries(), (std::vector<std::string>{newName, "Bob"}));
}

TEST_F(AccountStoreTest, DeleteRemovesEverything) {
  CreateAccount(users_, Record("Ann"));
  // Nested content is removed along with the folder.
  fs::create_directories(users_ / "Ann" / "Files" / "sub");
  PutFile(users_ / "Ann" / "Files" / "sub" / "f", "x");
  DeleteAccount(users_, "ann");
  EXPECT_TRUE(UsersEntries().empty());

  EXPECT_FRAMEWORK_ERROR(DeleteAccount(users_, "ann"), 4, 102);
  DeleteAccount(users_, "");         // nothing to do
  DeleteAccount(fs::path(), "ann");  // nothing to do
}

TEST_F(AccountStoreTest, AccountExistsLooksAtTheFirst31Bytes) {
  const std::string login31(31, 'q');
  CreateAccount(users_, Record(login31));
  EXPECT_TRUE(AccountExists(users_, Record(login31)));
  // Only the first 31 bytes of the login count, compared with case folded, so 31 Q followed by z
  // matches.
  EXPECT_TRUE(AccountExists(users_, Record(std::string(31, 'Q') + "z")));
  EXPECT_FALSE(AccountExists(users_, Record("q")));
  EXPECT_FALSE(AccountExists(users_, Record("")));
  EXPECT_FALSE(AccountExists(fs::path(), Record(login31)));
  PutFile(users_ / "file", "x");
  // A plain file named like the login is not an account.
  EXPECT_FALSE(AccountExists(users_, Record("file")));
}

TEST_F(AccountStoreTest, AccountRootsFollowTheAccountFolder) {
  const fs::path shared = root_ / "Files";
  const fs::path sharedNews = root_ / "News";
  CreateAccount(users_, Record("Ann"));
  EXPECT_EQ(UserFilesRoot(users_, "ann", shared), shared);

  fs::create_directory(users_ / "Ann" / "Files");
  // Once the account has a Files folder, it replaces the shared root.
  EXPECT_EQ(UserFilesRoot(users_, "ann", shared), users_ / "Ann" / "Files");
  fs::remove(users_ / "Ann" / "Files");
  EXPECT_EQ(UserFilesRoot(users_, "ann", shared), shared);  // seen again at once

  // A plain file named Files does not count.
  PutFile(users_ / "Ann" / "Files", "not a folder");
  EXPECT_EQ(UserFilesRoot(users_, "ann", shared), shared);

  fs::create_directory(root_ / "elsewhere");
  fs::create_directory_symlink(root_ / "elsewhere", users_ / "Ann" / "News");
  // A symlink to a folder counts, and the path returned is the link inside the account, not its
  // target.
  EXPECT_EQ(UserNewsRoot(users_, "ANN", sharedNews), users_ / "Ann" / "News");
  fs::remove_all(root_ / "elsewhere");  // a dangling link does not count
  EXPECT_EQ(UserNewsRoot(users_, "ann", sharedNews), sharedNews);

  EXPECT_EQ(UserFilesRoot(users_, "nobody", shared), shared);
  EXPECT_EQ(UserFilesRoot(fs::path(), "ann", shared), shared);
}

TEST_F(AccountStoreTest, MakeHeadAdminAccount) {
  // An empty login creates nothing and returns false.
  EXPECT_FALSE(MakeHeadAdminAccount(users_, "", "pw", true));

  ASSERT_TRUE(MakeHeadAdminAccount(users_, "Admin", std::string(40, 'p'), false));
  SMyAccountRecord admin = ReadAccount(users_, "admin");
  EXPECT_EQ(admin.name, "administrator");
  EXPECT_EQ(admin.login, "Admin");
  EXPECT_EQ(admin.access, HeadAdminAccessSet());
  // The password is cut to 31 bytes before scrambling, so 40 p become 31.
  EXPECT_EQ(admin.password, ScrambleText(std::string(31, 'p')));

  // An existing account keeps its access without reset, and its password without a new one.
  admin.access = SMyAccessSet{};
  SetAccess(admin.access, accNoAgreement, true);
  SetAccess(admin.access, accReserved12, true);
  WriteAccount(users_, admin);
  // With reset false, neither an absent nor an empty password changes the stored record.
  ASSERT_TRUE(MakeHeadAdminAccount(users_, "admin", std::nullopt, false));
  EXPECT_EQ(ReadAccount(users_, "admin"), admin);
  ASSERT_TRUE(MakeHeadAdminAccount(users_, "admin", "", false));
  EXPECT_EQ(ReadAccount(users_, "admin"), admin);

  // With reset true, the name and access are restored and the new password is stored, while the
  // folder keeps the name Admin.
  ASSERT_TRUE(MakeHeadAdminAccount(users_, "admin", "new", true));
  const SMyAccountRecord reset = ReadAccount(users_, "admin");
  EXPECT_EQ(reset.access, HeadAdminAccessSet());  // bit 27 and the reserved bits cleared
  EXPECT_EQ(reset.password, ScrambleText("new"));
  EXPECT_EQ(reset.name, "administrator");
  EXPECT_EQ(UsersEntries(), std::vector<std::string>{"Admin"});

  // A damaged account is not overwritten: creating it over the folder fails.
  fs::create_directory(users_ / "broken");
  PutFile(users_ / "broken" / "UserData", "short");
  // The error is (4, 115), the same as creating an existing login, and the short file is kept.
  EXPECT_FRAMEWORK_ERROR(MakeHeadAdminAccount(users_, "broken", "pw", true), 4, 115);
  EXPECT_EQ(FileBytes(users_ / "broken" / "UserData"), "short");
}

}  // namespace
}  // namespace cvs
