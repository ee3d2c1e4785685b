// accounts/AccountStore.h
// The accounts on disk: one folder per account inside the "Users" folder, named by the account's
// login and holding the record file "UserData" (accounts/SMyAccountRecord.h), optionally with its
// own "Files" and "News" roots. There is no other index: the accounts are the sub-folders of
// "Users". Every call goes to the disk; nothing is cached.
//
// `users` is the location of the "Users" folder; an empty path means it is unknown. Logins are
// byte strings as received. Looking an account up folds ASCII case: an existing folder whose name
// matches the login ignoring the case of A-Z is the account (an exact match is preferred). New
// folders keep the case of the record's login. A login that cannot name a folder directly inside
// "Users" (empty, "." or "..", containing "/" or NUL) never reaches the file system: it names no
// account, and creating or renaming to it raises (4, 119).
//
// Errors are framework errors. (4, 102) means there is no such account (also: Users unknown, login
// empty); (4, 104) "the folder does not exist" is possible when a path part is not a folder; login
// treats both as a missing account and every other error as a damaged one. Account folders are
// created with permission bits 0700, records with 0600; records are replaced through a temporary
// file, so a failed write leaves the old record whole.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "accounts/SMyAccountRecord.h"

namespace cvs {

inline constexpr std::string_view kAccountRecordFileName = "UserData";
inline constexpr std::string_view kAccountFilesFolderName = "Files";
inline constexpr std::string_view kAccountNewsFolderName = "News";
inline constexpr std::string_view kHeadAdminAccountName = "administrator";

// Returns the record of the account `login`.
// Raises (4, 102) when `users` is unknown, `login` is empty or there is no such account folder;
// (4, 103) when the folder has no "UserData"; (1, 8) when "UserData" holds fewer than 734 bytes
// (longer files are fine: only the first 734 bytes count); (1, 7) when its version is not 1;
// otherwise the mapped file-system error.
SMyAccountRecord ReadAccount(const std::filesystem::path& users, std::string_view login);

// Creates the folder Users/<record.login> (its full stored length, up to 32 bytes) and its
// "UserData" holding `record`. Raises (4, 102) when `users` is unknown or missing; (4, 119) when
// the login cannot name a folder; (4, 115) when an entry of that name, ignoring ASCII case, exists
// already; otherwise the mapped file-system error. On any failure nothing of the new account
// remains.
void CreateAccount(const std::filesystem::path& users, const SMyAccountRecord& record);

// Replaces the "UserData" of the existing account record.login with `record`. Never creates an
// account. Raises (4, 102) when there is no such account, (4, 103) when its folder has no
// "UserData", otherwise the mapped file-system error; on failure the old record stays intact.
void WriteAccount(const std::filesystem::path& users, const SMyAccountRecord& record);

// Renames the folder of the account `oldLogin` to the record's login cut to 31 bytes (only the
// folder: the record itself is written by WriteAccount). A change of letter case alone renames
// the folder to the new case. Raises (4, 102) when `users` is unknown, `oldLogin` is empty or
// names no account; (4, 119) when the new login cannot name a folder; (4, 115) when another entry
// already has the new name ignoring ASCII case; otherwise the mapped file-system error.
void RenameAccount(const std::filesystem::path& users, std::string_view oldLogin,
                   const SMyAccountRecord& record);

// Deletes the folder of the account `login` with everything in it (its "Files" and "News"
// included). Does nothing when `users` is unknown or `login` is empty. Raises (4, 102) when there
// is no such account, otherwise the mapped file-system error.
void DeleteAccount(const std::filesystem::path& users, std::string_view login);

// Returns true iff an account folder exists for the record's login cut to 31 bytes. False when
// `users` is unknown, the login is empty or the folder cannot be looked up. Never raises.
bool AccountExists(const std::filesystem::path& users, const SMyAccountRecord& record);

// Returns Users/<account folder of `login`>/Files when that is a folder (a symbolic link to a
// folder counts), else `sharedFiles`. Computed afresh on every call; never raises.
std::filesystem::path UserFilesRoot(const std::filesystem::path& users, std::string_view login,
                                    const std::filesystem::path& sharedFiles);

// As UserFilesRoot, for the account's own "News" folder and the shared `sharedNews`.
std::filesystem::path UserNewsRoot(const std::filesystem::path& users, std::string_view login,
                                   const std::filesystem::path& sharedNews);

// Creates or updates the head admin account `login` (used by the console). When the account cannot
// be read it is created: name "administrator", login `login`, the head admin access set and the
// password given (or none). Otherwise the stored record is kept, with the given password when
// one is given and not empty and, when `resetAccess`, the access set replaced by the head admin
// set, and written back. The password is plain text; at most 31 bytes of it are stored,
// scrambled as clients scramble it. Returns false when `login` is empty, true when done.
// Raises the error of CreateAccount or WriteAccount (an existing but unreadable account makes
// CreateAccount raise (4, 115)).
bool MakeHeadAdminAccount(const std::filesystem::path& users, std::string_view login,
                          std::optional<std::string_view> plainPassword, bool resetAccess);

}  // namespace cvs
