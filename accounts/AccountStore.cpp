/*
 * Implements the account store on top of the Users folder. Every lookup goes through
 * FindAccountFolder: it tries the exact name first, then scans the folder for a name that matches
 * ignoring case. Record files are written whole through WriteRecordFile. Creating, renaming or
 * deleting an account is followed by SyncFolder on Users so that the entry change reaches the
 * disk. Nothing is kept between calls.
 */
#include "accounts/AccountStore.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "accounts/LoginName.h"
#include "accounts/SMyAccessSet.h"
#include "core/UError.h"
#include "files/AtomicFile.h"
#include "files/FileSysErrors.h"

namespace cvs {
namespace {

namespace fs = std::filesystem;

// Create and write cut the login to kAccountLoginCapacity instead, so these two limits can differ.
constexpr std::size_t kFolderLoginMax = 31;  // rename and exists use at most 31 bytes
constexpr std::size_t kHeadAdminPasswordMax = 31;
constexpr mode_t kAccountFolderMode = 0700;
constexpr unsigned kAccountRecordMode = 0600;

[[noreturn]] void ThrowNoAccount() { ThrowError(kErrClassFileSys, 102); }

struct FolderEntry {
  std::string name;
  // is_directory follows symbolic links. When the type cannot be read, the entry counts as not a
  // folder.
  bool isFolder = false;  // a folder, or a symbolic link to one
};

// Returns the entries of `users` whose names equal `login` ignoring ASCII case. An empty list
// when `users` does not exist; raises the mapped error when it cannot be listed.
std::vector<FolderEntry> EntriesIgnoringCase(const fs::path& users, std::string_view login) {
  std::vector<FolderEntry> found;
  std::error_code ec;
  fs::directory_iterator it(users, ec);
  // A missing Users folder means no matches. Any other error to open it, or a later error while
  // stepping through it, ends the loop and is raised below.
  if (ec == std::errc::no_such_file_or_directory) return found;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!LoginsEqualIgnoringCase(name, login)) continue;
    std::error_code typeError;
    const bool isFolder = it->is_directory(typeError);
    found.push_back({std::move(name), isFolder});
  }
  if (ec) ThrowSystemError(ec.value());
  return found;
}

// Returns the folder of the account `login`: Users/<login> when it is a folder, else the folder
// whose name matches ignoring ASCII case (the smallest name when several do); nothing when there
// is none or `login` cannot name a folder inside `users`.
std::optional<fs::path> FindAccountFolder(const fs::path& users, std::string_view login) {
  // Names that fail this check are turned away before any path is built from them.
  if (users.empty() || !IsUsableAccountFolderName(login)) return std::nullopt;
  const fs::path exact = users / std::string(login);
  std::error_code ec;
  // An error here counts as "not a folder", and the case-ignoring scan still runs.
  if (fs::is_directory(exact, ec)) return exact;
  std::optional<std::string> best;
  for (FolderEntry& entry : EntriesIgnoringCase(users, login)) {
    // Entries that are not folders are skipped. Among several matches the bytewise smallest name
    // wins: for the login "BOB" with folders "Bob" and "bob", "Bob" is chosen because 'B' (0x42)
    // sorts before 'b'.
    if (entry.isFolder && (!best || entry.name < *best)) best = std::move(entry.name);
  }
  if (!best) return std::nullopt;
  return users / *best;
}

fs::path FindAccountFolderOrThrow(const fs::path& users, std::string_view login) {
  // An unknown Users folder and an empty login both give the same "no account" error as a failed
  // lookup.
  if (users.empty() || login.empty()) ThrowNoAccount();
  std::optional<fs::path> folder = FindAccountFolder(users, login);
  if (!folder) ThrowNoAccount();
  return *folder;
}

void WriteRecordFile(const fs::path& folder, const SMyAccountRecord& record) {
  const auto image = EncodeAccountRecord(record);
  WriteFileAtomically(folder / std::string(kAccountRecordFileName), image, kAccountRecordMode);
}

fs::path AccountRoot(const fs::path& users, std::string_view login, std::string_view folderName,
                     const fs::path& shared) {
  // A listing error raised by the lookup is caught, so these roots fall back to the shared one and
  // never raise.
  try {
    const std::optional<fs::path> folder = FindAccountFolder(users, login);
    if (!folder) return shared;
    fs::path root = *folder / std::string(folderName);
    std::error_code ec;
    if (fs::is_directory(root, ec)) return root;
  } catch (const UError&) {
    // An account folder that cannot be looked up has no root of its own.
  }
  return shared;
}

}  // namespace

SMyAccountRecord ReadAccount(const fs::path& users, std::string_view login) {
  const fs::path folder = FindAccountFolderOrThrow(users, login);
  // Reads no more than one record image. DecodeAccountRecord then rejects a file that is too short
  // or has the wrong version.
  const std::vector<std::uint8_t> bytes =
      ReadFileStart(folder / std::string(kAccountRecordFileName), kAccountRecordSize);
  return DecodeAccountRecord(bytes);
}

void CreateAccount(const fs::path& users, const SMyAccountRecord& record) {
  if (users.empty()) ThrowNoAccount();
  const std::string login = record.login.substr(0, kAccountLoginCapacity);
  if (!IsUsableAccountFolderName(login)) ThrowError(kErrClassFileSys, 119);
  // Any matching entry blocks creation, even one that is not a folder.
  if (!EntriesIgnoringCase(users, login).empty()) ThrowError(kErrClassFileSys, 115);
  const fs::path folder = users / login;
  // mkdir also fails when the folder appears between the check above and this call. The errno is
  // raised as the mapped error.
  if (::mkdir(folder.c_str(), kAccountFolderMode) != 0) ThrowSystemError(errno);
  try {
    WriteRecordFile(folder, record);
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    throw;
  }
  SyncFolder(users);
}

void WriteAccount(const fs::path& users, const SMyAccountRecord& record) {
  const std::string login = record.login.substr(0, kAccountLoginCapacity);
  const fs::path folder = FindAccountFolderOrThrow(users, login);
  std::error_code ec;
  // A folder without a record is refused rather than filled. When the existence test itself fails,
  // its system code is attached to the 103.
  if (!fs::exists(folder / std::string(kAccountRecordFileName), ec)) {
    ThrowError(kErrClassFileSys, 103, ec ? std::optional<std::int32_t>(ec.value()) : std::nullopt);
  }
  WriteRecordFile(folder, record);
}

void RenameAccount(const fs::path& users, std::string_view oldLogin,
                   const SMyAccountRecord& record) {
  const fs::path from = FindAccountFolderOrThrow(users, oldLogin);
  const std::string newLogin = record.login.substr(0, kFolderLoginMax);
  if (!IsUsableAccountFolderName(newLogin)) ThrowError(kErrClassFileSys, 119);
  const std::string fromName = from.filename().string();
  // Only the account's own folder may match, so a change of letter case alone, such as "bob" to
  // "Bob", passes this check.
  for (const FolderEntry& entry : EntriesIgnoringCase(users, newLogin)) {
    if (entry.name != fromName) ThrowError(kErrClassFileSys, 115);
  }
  std::error_code ec;
  fs::rename(from, users / newLogin, ec);
  if (ec) ThrowSystemError(ec.value());
  SyncFolder(users);
}

void DeleteAccount(const fs::path& users, std::string_view login) {
  // Unlike the other operations, these cases return quietly instead of raising 102.
  if (users.empty() || login.empty()) return;
  const fs::path folder = FindAccountFolderOrThrow(users, login);
  std::error_code ec;
  fs::remove_all(folder, ec);
  if (ec) ThrowSystemError(ec.value());
  SyncFolder(users);
}

bool AccountExists(const fs::path& users, const SMyAccountRecord& record) {
  const std::string login = record.login.substr(0, kFolderLoginMax);
  if (users.empty() || login.empty()) return false;
  // Listing errors mean "does not exist", which keeps the promise never to raise.
  try {
    return FindAccountFolder(users, login).has_value();
  } catch (const UError&) {
    return false;
  }
}

fs::path UserFilesRoot(const fs::path& users, std::string_view login, const fs::path& sharedFiles) {
  return AccountRoot(users, login, kAccountFilesFolderName, sharedFiles);
}

fs::path UserNewsRoot(const fs::path& users, std::string_view login, const fs::path& sharedNews) {
  return AccountRoot(users, login, kAccountNewsFolderName, sharedNews);
}

bool MakeHeadAdminAccount(const fs::path& users, std::string_view login,
                          std::optional<std::string_view> plainPassword, bool resetAccess) {
  if (login.empty()) return false;
  SMyAccountRecord record;
  bool isNew = false;
  try {
    // Any read error marks the account as new, a damaged record included. Creating it then fails
    // because its folder already exists.
    record = ReadAccount(users, login);
  } catch (const UError&) {
    record = SMyAccountRecord{};
    isNew = true;
  }
  // Forces the version that DecodeAccountRecord accepts, so the written record can be read back.
  record.version = kAccountRecordVersion;
  // The plain password is cut to 31 bytes before it is scrambled. When no password is given, or it
  // is empty, the stored one stays.
  if (plainPassword && !plainPassword->empty()) {
    record.password = ScrambleText(plainPassword->substr(0, kHeadAdminPasswordMax));
  }
  if (isNew) {
    record.name = std::string(kHeadAdminAccountName);
    record.login = std::string(login);
    record.access = HeadAdminAccessSet();
    CreateAccount(users, record);
  } else {
    if (resetAccess) record.access = HeadAdminAccessSet();
    WriteAccount(users, record);
  }
  return true;
}

}  // namespace cvs
