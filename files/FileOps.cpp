// files/FileOps.cpp
// Operations that change the file tree. None of them ever replaces an existing item.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "files/FileSysErrors.h"
#include "files/FsDetail.h"
#include "files/UFileSys.h"
#include "files/ValidName.h"

namespace cvs {
namespace {

using fsdetail::Basename;
using fsdetail::Dirname;
using fsdetail::StatAt;
using fsdetail::SysPath;

// Raises 119 unless `name` can be an item's own name.
void CheckNewName(std::string_view name) {
  // IsAcceptableItemName decides the rule; any refusal raises 119 before anything is touched.
  if (!IsAcceptableItemName(name)) ThrowFileSysError(kErrBadName);
}

// Returns the length of the longest location below `folder`, counted from the "/" after the
// folder's own location, or stops early with a value above `limit`. Symbolic links are not
// entered. Folders that cannot be read count as empty.
std::size_t LongestInnerLength(const std::string& folder, std::size_t limit) {
  // Walks the tree depth-first with a stack of suffixes instead of recursion, and stops as soon as
  // one location exceeds `limit`.
  std::size_t longest = 0;
  std::vector<std::string> pending{std::string()};  // suffixes of folders still to scan
  while (!pending.empty() && longest <= limit) {
    const std::string suffix = std::move(pending.back());
    pending.pop_back();
    // closedir is the deleter, so each folder is closed when its loop iteration ends, including on
    // an early break.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir((folder + suffix).c_str()), closedir);
    if (!dir) continue;
    while (const dirent* entry = readdir(dir.get())) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      std::string inner = suffix + "/" + entry->d_name;
      // The length counts from the slash after `folder`: entry "c" inside suffix "/b" gives
      // "/b/c", length 4.
      if (inner.size() > longest) longest = inner.size();
      if (longest > limit) break;
      // lstat is used, so a symbolic link to a folder is measured but not entered.
      const std::optional<fsdetail::SMyStat> st = StatAt(folder + inner, false);
      if (st && st->isFolder) pending.push_back(std::move(inner));
    }
  }
  return longest;
}

// The canonical location of an existing folder. Raises the mapped error.
std::string RealLocation(const std::string& location) {
  // realpath resolves links and ".." so both locations are compared in canonical form.
  const std::unique_ptr<char, void (*)(void*)> real(realpath(SysPath(location), nullptr),
                                                    std::free);
  if (!real) ThrowSystemError(errno, kErrNoSuchFolder);
  return std::string(real.get());
}

// Raises 122 when `folder` is the folder `item` or lies inside it.
void CheckNotInside(const std::string& item, const std::string& folder) {
  const std::string realItem = RealLocation(item);
  const std::string realFolder = RealLocation(folder);
  // The separator check keeps "/x/ab" from counting as inside "/x/a"; a root item "/" contains
  // every folder.
  if (realFolder == realItem || (realFolder.starts_with(realItem) &&
                                 (realItem == "/" || realFolder[realItem.size()] == '/'))) {
    ThrowFileSysError(kErrMoveIntoItself);
  }
}

}  // namespace

void RenameItem(UFileRef& ref, std::string_view newName) {
  CheckNewName(newName);
  const std::string folder = Dirname(ref.location);
  // The new name is still checked first, so an unacceptable name raises even when it equals the
  // current one.
  if (Basename(ref.location) == newName) return;
  const std::size_t newLength = folder.size() + 1 + newName.size();
  if (newLength > kMaxRenamedLocationLength) ThrowFileSysError(kErrNameTooLong);
  int err = 0;
  const std::optional<fsdetail::SMyStat> st = StatAt(ref.location, false, &err);
  if (!st) ThrowSystemError(err);
  if (st->isFolder) {
    // The folder's new location plus its longest inner location must fit in
    // kMaxRenamedLocationLength; `limit` is the room left for the inner part.
    const std::size_t limit = kMaxRenamedLocationLength - newLength;
    if (LongestInnerLength(ref.location, limit) > limit) ThrowFileSysError(kErrInnerPathTooLong);
  }
  std::string newLocation = folder + "/" + std::string(newName);
  // An existing item with the new name gives EEXIST, raised as 115; nothing is replaced.
  err = fsdetail::RenameNoReplace(ref.location, newLocation);
  if (err != 0) ThrowSystemError(err);
  // `ref` changes only after the rename has succeeded.
  ref.location = std::move(newLocation);
}

void MoveItem(UFileRef& ref, const UFileRef& destFolder) {
  std::string newLocation = destFolder.location + "/" + std::string(Basename(ref.location));
  if (newLocation.size() > kMaxLocationLength) ThrowFileSysError(kErrNoSuchFolder);
  int err = 0;
  const std::optional<fsdetail::SMyStat> st = StatAt(ref.location, false, &err);
  if (!st) ThrowSystemError(err);
  // Only folders can contain the destination, so a file skips the check.
  if (st->isFolder) CheckNotInside(ref.location, destFolder.location);
  err = fsdetail::RenameNoReplace(ref.location, newLocation);
  if (err != 0) ThrowSystemError(err);
  ref.location = std::move(newLocation);
}

std::string TrashFolderLocation(std::string_view programFolder) {
  return std::string(programFolder) + "/Trash";
}

void DeleteItem(const UFileRef& ref, const std::string& trashFolder) {
  int err = 0;
  const std::optional<fsdetail::SMyStat> st = StatAt(ref.location, false, &err);
  if (!st) {
    if (err == ENOENT) return;  // vanished meanwhile: nothing to do
    ThrowSystemError(err);
  }
  // The trash folder is created private on first use; EEXIST means it is already there.
  if (mkdir(SysPath(trashFolder), 0700) != 0 && errno != EEXIST) ThrowSystemError(errno);
  // Refuses to move a folder that contains the trash folder into it.
  if (st->isFolder) CheckNotInside(ref.location, trashFolder);
  const std::string_view name = Basename(ref.location);
  constexpr int kMaxTries = 1000;
  // Tries "name", then "name 2", "name 3" and so on. When the suffix would make the name too long,
  // the name is cut by bytes to leave room for it.
  for (int n = 1; n <= kMaxTries; ++n) {
    std::string candidate(name);
    if (n > 1) {
      const std::string suffix = " " + std::to_string(n);
      if (candidate.size() + suffix.size() > kMaxItemNameLength) {
        candidate.resize(kMaxItemNameLength - suffix.size());
      }
      candidate += suffix;
    }
    err = fsdetail::RenameNoReplace(ref.location, trashFolder + "/" + candidate);
    if (err == 0) return;
    // Only a name clash moves on to the next candidate; any other error stops at once.
    if (err != EEXIST) ThrowSystemError(err, kErrNoSuchFolder);
  }
  ThrowFileSysError(kErrItemExists);
}

void CreateFolder(const UFileRef& ref, FolderAccess access) {
  // mkdir reduces these bits by the process umask.
  const mode_t mode = access == FolderAccess::kPrivate ? 0700 : 0777;
  if (mkdir(SysPath(ref.location), mode) != 0) ThrowSystemError(errno, kErrNoSuchFolder);
}

void CreateFile(const UFileRef& ref) {
  // O_EXCL makes an existing item fail with EEXIST (raised as 115) instead of truncating it.
  const int fd =
      open(SysPath(ref.location), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) ThrowSystemError(errno, kErrNoSuchFolder);
  close(fd);
}

void MakeAlias(std::string_view aliasLocation, const UFileRef& item) {
  std::string location(aliasLocation);
  // Names that are not already alias names get ".lnk" appended, so the link is recognised as an
  // alias later.
  if (!IsAliasName(Basename(location))) location += ".lnk";
  if (location.size() > kMaxLocationLength) ThrowFileSysError(kErrNoSuchFolder);
  // An absolute target keeps the link valid wherever it lives.
  const std::string target = fsdetail::AbsoluteLocation(item.location);
  if (target.size() > kMaxLocationLength) ThrowFileSysError(kErrNoSuchFolder);
  if (symlink(SysPath(target), SysPath(location)) != 0) ThrowSystemError(errno, kErrNoSuchFolder);
}

}  // namespace cvs
