// bans/CMyBanList.h
// The permanent bans: the ban list file "Banned" in the program's folder (format in
// bans/SMyPermBanInfo.h), its previous version "Banned.bak", and the permanent ban set, the
// addresses of the file's active entries in file order, which logins and transfer connections are
// checked against. One per server, owned by the application.
//
// Saving never leaves the server without its list: the new list is written to "Banned.tmp" and
// flushed first; only then is "Banned" moved to "Banned.bak" and the new file renamed in. When
// saving fails, "Banned", "Banned.bak" and the ban set stay as they were.
#pragma once

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <vector>

#include "bans/BanAddress.h"
#include "bans/SMyPermBanInfo.h"

namespace cvs {

inline constexpr std::string_view kBanFileName = "Banned";
inline constexpr std::string_view kBanBackupFileName = "Banned.bak";
inline constexpr std::size_t kMaxPermanentBans = 500;

class CMyBanList {
 public:
  // `programFolder` is where "Banned" lives. The ban set starts empty (see LoadBanSet).
  explicit CMyBanList(std::filesystem::path programFolder);
  CMyBanList(const CMyBanList&) = delete;
  CMyBanList& operator=(const CMyBanList&) = delete;

  // Returns the entries of "Banned", in file order: none when the file is missing or has a wrong
  // version (left alone); none, and the file is deleted, when its count is 0; the entries before
  // the first damaged one otherwise. Raises the mapped file-system error when the file cannot be
  // read (the file is kept).
  std::vector<SMyPermBanInfo> LoadBanList() const;

  // Writes `list` to "Banned" (keeping the previous file as "Banned.bak") and makes the ban set
  // the addresses of its active entries. An empty list leaves no "Banned" file: the previous one
  // becomes "Banned.bak". Raises the mapped file-system error on failure; then nothing changed.
  void SaveBanList(std::vector<SMyPermBanInfo> list);

  // Rebuilds the ban set from "Banned" with the reading rules of LoadBanList. Raises as
  // LoadBanList does; the set is then empty.
  void LoadBanSet();

  // Adds an active ban of `address` made at wall time `when` with `note` (cut to 63 bytes) to
  // "Banned" and saves it; it takes effect at once. When the list holds 500 entries or more, the
  // first entry is replaced instead, so the list never grows past 500. Raises the errors of
  // LoadBanList and SaveBanList (the file is not rewritten when it could not be read).
  void AddPermanentBan(const BanAddress& address, std::string_view note, std::time_t when);

  // Returns true iff `address` is in the ban set.
  bool IsPermanentlyBanned(const BanAddress& address) const;

  // The ban set, in file order.
  const std::vector<BanAddress>& BanSet() const { return banSet_; }

 private:
  std::filesystem::path FilePath() const;
  std::filesystem::path BackupPath() const;

  std::filesystem::path folder_;
  std::vector<BanAddress> banSet_;
};

}  // namespace cvs
