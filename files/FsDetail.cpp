// files/FsDetail.cpp
#include "files/FsDetail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "files/FileSysErrors.h"
#include "files/UFileSys.h"
#include "files/ValidName.h"

namespace cvs::fsdetail {

// For example, "a/b" gives "b", a name with no slash is returned whole, and a trailing slash gives
// an empty name.
std::string_view Basename(std::string_view location) {
  const std::size_t slash = location.rfind('/');
  return slash == std::string_view::npos ? location : location.substr(slash + 1);
}

// For example, "a" gives ".", "/a" gives "/", and "/a/b" gives "/a".
std::string Dirname(std::string_view location) {
  const std::size_t slash = location.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(location.substr(0, slash));
}

const char* SysPath(const std::string& location) {
  // An embedded NUL would silently shorten the path at the system call, so it is refused as 119.
  // The pointer stays valid only while `location` lives.
  if (location.find('\0') != std::string::npos) ThrowFileSysError(kErrBadName);
  return location.c_str();
}

std::string AbsoluteLocation(const std::string& location) {
  if (!location.empty() && location[0] == '/') return location;
  std::string cwd(4096, '\0');
  // A working folder longer than the buffer makes getcwd fail, which raises the mapped error.
  if (getcwd(cwd.data(), cwd.size()) == nullptr) ThrowSystemError(errno);
  cwd.resize(cwd.find('\0'));
  if (location.empty() || location == ".") return cwd;
  // "./x" becomes cwd + "/x" rather than cwd + "/./x".
  if (location.starts_with("./")) return cwd + location.substr(1);
  return cwd + "/" + location;
}

std::optional<SMyStat> StatAt(const std::string& location, bool follow, int* err) {
  // Same NUL rule as SysPath, but reported as EINVAL through `err` instead of raised.
  if (location.find('\0') != std::string::npos) {
    if (err) *err = EINVAL;
    return std::nullopt;
  }
  struct stat st {};
  // With follow false, a symbolic link is described itself rather than its target.
  const int rc = follow ? stat(location.c_str(), &st) : lstat(location.c_str(), &st);
  if (rc != 0) {
    if (err) *err = errno;
    return std::nullopt;
  }
  SMyStat out;
  out.isFolder = S_ISDIR(st.st_mode);
  out.isSymlink = S_ISLNK(st.st_mode);
  out.isRegular = S_ISREG(st.st_mode);
  out.size = static_cast<std::uint64_t>(st.st_size);
  out.modifiedSeconds = st.st_mtim.tv_sec;
  out.modifiedMillis = static_cast<std::uint32_t>(st.st_mtim.tv_nsec / 1000000);
  return out;
}

std::optional<SMyStat> StatItem(const std::string& location, int* err) {
  // Alias names are not followed, so the link itself is described; any other name is followed.
  return StatAt(location, !IsAliasName(Basename(location)), err);
}

namespace {

// Reads the link at `location` into `out`. False when it is no link or cannot be read.
bool ReadLink(const std::string& location, std::string& out) {
  char buffer[4096];
  // readlink does not add a terminator, and a result filling the whole buffer may have been cut,
  // so it is refused.
  const ssize_t n = readlink(location.c_str(), buffer, sizeof buffer);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return false;
  out.assign(buffer, static_cast<std::size_t>(n));
  return true;
}

}  // namespace

std::optional<SMyAliasTarget> ResolveAliasChain(const std::string& location) {
  if (location.find('\0') != std::string::npos) return std::nullopt;
  std::string current = location;
  // The hop limit ends link cycles, which return nullopt.
  for (int hop = 0; hop < kMaxAliasHops; ++hop) {
    std::string target;
    if (!ReadLink(current, target)) return std::nullopt;
    // A relative link target is relative to the folder holding the link.
    if (target[0] != '/') target = Dirname(current) + "/" + target;
    while (target.size() > 1 && target.back() == '/') target.pop_back();
    if (target.size() > kMaxLocationLength) return std::nullopt;
    const std::optional<SMyStat> link = StatAt(target, false);
    if (!link) return std::nullopt;
    if (IsAliasName(Basename(target)) && !link->isFolder) {
      current = std::move(target);  // another alias: resolve it again
      continue;
    }
    // A plain symbolic link without an alias name is followed once to learn whether it ends at a
    // folder.
    const std::optional<SMyStat> st = link->isSymlink ? StatAt(target, true) : link;
    if (!st) return std::nullopt;
    return SMyAliasTarget{std::move(target), st->isFolder};
  }
  return std::nullopt;
}

ItemKind KindAt(const std::string& location, std::string* target) {
  const std::optional<SMyStat> link = StatAt(location, false);
  if (!link) {
    // Tells an item that is missing apart from one whose parent folder is also missing.
    const std::optional<SMyStat> parent = StatAt(Dirname(location), true);
    return parent && parent->isFolder ? ItemKind::kMissing : ItemKind::kNoParent;
  }
  if (link->isFolder) return ItemKind::kFolder;
  if (IsAliasName(Basename(location))) {
    std::optional<SMyAliasTarget> resolved = ResolveAliasChain(location);
    if (!resolved) return ItemKind::kUnattachedAlias;
    const bool isFolder = resolved->isFolder;
    // `target` is written only when the chain resolves.
    if (target) *target = std::move(resolved->location);
    return isFolder ? ItemKind::kAliasToFolder : ItemKind::kAliasToFile;
  }
  if (link->isSymlink) {
    const std::optional<SMyStat> st = StatAt(location, true);
    if (!st) return ItemKind::kUnattachedAlias;
    return st->isFolder ? ItemKind::kFolder : ItemKind::kFile;
  }
  return ItemKind::kFile;
}

int RenameNoReplace(const std::string& from, const std::string& to) {
  if (from.find('\0') != std::string::npos || to.find('\0') != std::string::npos) return EINVAL;
  // The kernel refuses to replace an existing `to` in one step, failing with EEXIST.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int err = errno;
  // Only errors meaning that the flag or call is unsupported try the fallback; others are returned
  // as they are.
  if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return err;
  // The file system may not know the no-replace flag (EINVAL); take a way that cannot replace.
  const std::optional<SMyStat> source = StatAt(from, false);
  if (!source) return err;
  if (StatAt(to, false)) return EEXIST;
  if (!source->isFolder) {
    // A hard link fails when `to` exists; then the old name goes.
    if (link(from.c_str(), to.c_str()) != 0) return errno == EPERM ? ENOTSUP : errno;
    if (unlink(from.c_str()) != 0) {
      const int unlinkErr = errno;
      // The new name is removed again so the item is not left under two names.
      unlink(to.c_str());
      return unlinkErr;
    }
    return 0;
  }
  // A folder cannot be hard-linked. rename() refuses to replace a file or a folder that holds
  // anything, and `to` was checked just before.
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace cvs::fsdetail
