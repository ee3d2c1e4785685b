/*
 * Keeps the permanent ban list file and the in-memory set of active banned addresses in step.
 * Loading decodes the file and deletes it when its count is zero. Saving writes a temporary file,
 * rotates the current file to the backup, renames the temporary file in and only then replaces the
 * set, so AddPermanentBan works as load, change, save.
 */
#include "bans/CMyBanList.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>
#include <utility>

#include "core/Coding.h"
#include "files/AtomicFile.h"
#include "files/FileSysErrors.h"

namespace cvs {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kBanFileMode = 0644;

std::vector<BanAddress> ActiveAddresses(const std::vector<SMyPermBanInfo>& list) {
  std::vector<BanAddress> addresses;
  for (const SMyPermBanInfo& info : list) {
    if (IsActiveBan(info)) addresses.push_back(info.address);
  }
  return addresses;
}

}  // namespace

CMyBanList::CMyBanList(fs::path programFolder) : folder_(std::move(programFolder)) {}

fs::path CMyBanList::FilePath() const { return folder_ / std::string(kBanFileName); }
fs::path CMyBanList::BackupPath() const { return folder_ / std::string(kBanBackupFileName); }

std::vector<SMyPermBanInfo> CMyBanList::LoadBanList() const {
  const fs::path file = FilePath();
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    if (ec) ThrowSystemError(ec.value());
    return {};
  }
  // The header says how much there can be to read; a damaged count cannot make us read more
  // than the entries it announces could fill.
  const std::vector<std::uint8_t> header = ReadFileStart(file, kBanFileHeaderSize);
  std::size_t limit = header.size();
  if (header.size() == kBanFileHeaderSize) {
    // A header announcing 3 entries gives a limit of 6 + 3 × 104 = 318 bytes, the most those
    // entries could take.
    limit += static_cast<std::size_t>(GetUInt32BE(header.data() + 2)) * kBanEntryMaxSize;
  }
  SMyBanFileContent content = DecodeBanFile(ReadFileStart(file, limit));
  // Only a file with a zero count is deleted; a wrong version or damaged entries leave the file in
  // place.
  if (content.state == BanFileState::kNoEntries) ::unlink(file.c_str());
  return std::move(content.entries);
}

void CMyBanList::SaveBanList(std::vector<SMyPermBanInfo> list) {
  const fs::path file = FilePath();
  const fs::path backup = BackupPath();
  // Computed before the list is written and cleared, and installed only after every step has
  // succeeded, so a failure leaves the old set.
  std::vector<BanAddress> newSet = ActiveAddresses(list);
  fs::path temp;
  // The temporary file is written before anything is renamed, so a failed write leaves Banned and
  // Banned.bak as they were.
  if (!list.empty()) temp = WriteTemporaryFile(file, EncodeBanFile(list), kBanFileMode);
  list.clear();

  // Rotate: the current file becomes the backup (replacing the old one).
  bool rotated = false;
  if (::rename(file.c_str(), backup.c_str()) == 0) {
    rotated = true;
  } else if (errno == ENOENT) {
    ::unlink(backup.c_str());  // no current file: there is no previous version to keep
  } else {
    const int failure = errno;
    if (!temp.empty()) ::unlink(temp.c_str());
    ThrowSystemError(failure);
  }
  if (!temp.empty() && ::rename(temp.c_str(), file.c_str()) != 0) {
    const int failure = errno;
    // Moves the rotated file back so that Banned holds the previous list again.
    if (rotated) ::rename(backup.c_str(), file.c_str());
    ::unlink(temp.c_str());
    ThrowSystemError(failure);
  }
  SyncFolder(folder_);
  banSet_ = std::move(newSet);
}

void CMyBanList::LoadBanSet() {
  banSet_.clear();
  // Clearing first leaves the set empty when loading raises.
  banSet_ = ActiveAddresses(LoadBanList());
}

void CMyBanList::AddPermanentBan(const BanAddress& address, std::string_view note,
                                 std::time_t when) {
  std::vector<SMyPermBanInfo> list = LoadBanList();
  SMyPermBanInfo ban = MakePermBan(address, note, when);
  if (list.size() >= kMaxPermanentBans) {
    list.front() = ban;
  } else {
    list.push_back(ban);
  }
  SaveBanList(std::move(list));
}

bool CMyBanList::IsPermanentlyBanned(const BanAddress& address) const {
  return std::find(banSet_.begin(), banSet_.end(), address) != banSet_.end();
}

}  // namespace cvs
