// files/ItemInfo.cpp
// Sizes, dates, codes, free space and folder listings.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>

#include "core/UError.h"
#include "files/FileSysErrors.h"
#include "files/FsDetail.h"
#include "files/ListFolder.h"
#include "files/UFileSys.h"
#include "files/ValidName.h"

namespace cvs {
namespace {

using fsdetail::StatAt;

// Reads the modification and birth times with statx, not following a final symbolic link unless
// `follow` is set. A location holding a zero byte is refused with EINVAL before the call, because
// c_str() would end the location at that byte. Milliseconds come from nanoseconds divided by
// 1,000,000, so 123,456,789 ns gives 123 ms.
std::optional<SMyItemDates> DatesAt(const std::string& location, bool follow, int* err) {
  if (location.find('\0') != std::string::npos) {
    if (err) *err = EINVAL;
    return std::nullopt;
  }
  struct statx st {};
  const int flags = follow ? 0 : AT_SYMLINK_NOFOLLOW;
  if (statx(AT_FDCWD, location.c_str(), flags, STATX_BTIME | STATX_MTIME, &st) != 0) {
    if (err) *err = errno;
    return std::nullopt;
  }
  SMyItemDates dates;
  dates.modified = DateRecordFromUnixTime(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec / 1000000);
  // When the file system reports no birth time, STATX_BTIME is missing from stx_mask and the
  // created date falls back to the modified time.
  const struct statx_timestamp& born = (st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_mtime;
  dates.created = DateRecordFromUnixTime(born.tv_sec, born.tv_nsec / 1000000);
  return dates;
}

// Any failure gives kUnknownDate for both dates, so listing code never raises over dates.
SMyItemDates DatesOrUnknown(const std::string& location, bool follow) {
  return DatesAt(location, follow, nullptr).value_or(SMyItemDates{kUnknownDate, kUnknownDate});
}

// Owns an open folder stream.
class CFolderReader {
 public:
  // SysPath raises for a zero byte before opendir runs. A failed opendir leaves dir_ null, so
  // callers must test IsOpen before calling Next, and errno then still holds opendir's error.
  explicit CFolderReader(const std::string& location)
      : dir_(opendir(fsdetail::SysPath(location))) {}
  ~CFolderReader() {
    if (dir_) closedir(dir_);
  }
  CFolderReader(const CFolderReader&) = delete;
  CFolderReader& operator=(const CFolderReader&) = delete;

  bool IsOpen() const { return dir_ != nullptr; }
  // Returns the next name other than "." and "..", none at the end. Raises on a read failure.
  std::optional<std::string> Next() {
    for (;;) {
      // errno is cleared first because readdir returns null both at the end of the stream (errno
      // left at 0) and on a read error (errno set), and only the error case must raise.
      errno = 0;
      const dirent* entry = readdir(dir_);
      if (entry == nullptr) {
        if (errno != 0) ThrowSystemError(errno, kErrNoSuchFolder);
        return std::nullopt;
      }
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      return std::string(entry->d_name);
    }
  }

 private:
  DIR* dir_;
};

std::uint32_t CountOrZero(const std::string& location) {
  try {
    return CountFolderItems(location);
  } catch (const UError&) {
    return 0;  // a folder that cannot be read shows no items; the listing goes on
  }
}

// Fills `entry` for the item at `location` as a listing shows it. False when it vanished.
bool DescribeEntry(const std::string& location, bool followAliases, SMyFolderEntry& entry) {
  // The entry itself is examined first, without following links. A failure here means the item
  // vanished between readdir and this call, and ListFolder then leaves it out.
  const std::optional<fsdetail::SMyStat> link = StatAt(location, false);
  if (!link) return false;
  const auto describeFolder = [&](const std::string& at) {
    entry.codes = kFolderTypeCreator;
    entry.size = CountOrZero(at);
    entry.dates = DatesOrUnknown(at, true);
  };
  const auto describeUnfollowedAlias = [&] {
    entry.codes = kAliasTypeCreator;
    entry.size = 0;
    entry.dates = DatesOrUnknown(location, false);
  };
  if (link->isFolder) {
    describeFolder(location);
  } else if (IsAliasName(entry.name)) {
    if (!followAliases) {
      describeUnfollowedAlias();
      return true;
    }
    const std::optional<fsdetail::SMyAliasTarget> target = fsdetail::ResolveAliasChain(location);
    // A broken chain (missing target, loop, too many hops, overlong location) or a target that
    // vanished gives no stat, and the entry is then shown as an unfollowed alias.
    const std::optional<fsdetail::SMyStat> st =
        target ? StatAt(target->location, true) : std::nullopt;
    if (!st) {
      describeUnfollowedAlias();
    } else if (st->isFolder) {
      describeFolder(target->location);
    } else {
      // A followed alias takes its codes from the target's name, not from its own name.
      entry.codes = TypeAndCreatorForName(target->location);
      // Only the low 32 bits of the size are kept, so a file of 4,294,967,297 bytes shows as 1.
      entry.size = static_cast<std::uint32_t>(st->size);
      entry.dates = DatesOrUnknown(target->location, true);
    }
  } else {
    // A symbolic link that is not named as an alias is followed. Any other item reuses the first
    // stat.
    const std::optional<fsdetail::SMyStat> st = link->isSymlink ? StatAt(location, true) : link;
    if (!st) {
      describeUnfollowedAlias();  // a symbolic link to nothing
    } else if (st->isFolder) {
      describeFolder(location);
    } else {
      entry.codes = TypeAndCreatorForName(entry.name);
      entry.size = static_cast<std::uint32_t>(st->size);
      entry.dates = DatesOrUnknown(location, true);
    }
  }
  return true;
}

}  // namespace

STypeCreator GetTypeAndCreator(const UFileRef& ref) {
  return TypeAndCreatorForName(fsdetail::Basename(ref.location));
}

// StatItem leaves a link with an alias name unfollowed, so such an item reports the link's own
// size. The size is cut to 32 bits.
std::uint32_t GetDataSize(const UFileRef& ref) {
  int err = 0;
  const std::optional<fsdetail::SMyStat> st = fsdetail::StatItem(ref.location, &err);
  if (!st) ThrowSystemError(err, kErrNoSuchFile);
  return static_cast<std::uint32_t>(st->size);
}

// An alias name gives the link's own dates and other names follow links. Unlike listings, a
// failure raises the mapped error instead of giving unknown dates.
SMyItemDates GetItemDates(const UFileRef& ref) {
  int err = 0;
  const bool follow = !IsAliasName(fsdetail::Basename(ref.location));
  const std::optional<SMyItemDates> dates = DatesAt(ref.location, follow, &err);
  if (!dates) ThrowSystemError(err);
  return *dates;
}

// Walks up from `folder` until statvfs succeeds, so a location that does not exist yet reports the
// space of its nearest existing ancestor. For example, "/a/b/c" with only "/a" present tries
// "/a/b/c", then "/a/b", then "/a". Errors other than ENOENT and ENOTDIR raise, as does reaching a
// location that is its own Dirname ("/" or "."). The result is the blocks free to unprivileged
// users times the fragment size.
std::uint64_t GetFreeSpace(const UFileRef& folder) {
  std::string location = folder.location;
  for (;;) {
    struct statvfs vfs {};
    if (statvfs(fsdetail::SysPath(location), &vfs) == 0) {
      return std::uint64_t{vfs.f_bavail} * std::uint64_t{vfs.f_frsize};
    }
    const int err = errno;
    std::string parent = fsdetail::Dirname(location);
    if ((err != ENOENT && err != ENOTDIR) || parent == location) ThrowSystemError(err);
    location = std::move(parent);
  }
}

// Any failure, including a zero byte in the location, answers false instead of raising.
bool IsVolumeReadOnly(const UFileRef& folder) {
  struct statvfs vfs {};
  if (folder.location.find('\0') != std::string::npos) return false;
  return statvfs(folder.location.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
}

std::uint32_t CountFolderItems(const std::string& location) {
  CFolderReader reader(location);
  // errno here is still the one opendir set, since nothing runs between the failed opendir and
  // this test.
  if (!reader.IsOpen()) ThrowSystemError(errno, kErrNoSuchFolder);
  std::uint32_t count = 0;
  while (reader.Next()) ++count;
  return count;
}

std::vector<SMyFolderEntry> ListFolder(const UFileRef& folder, bool followAliases) {
  CFolderReader reader(folder.location);
  if (!reader.IsOpen()) ThrowSystemError(errno, kErrNoSuchFolder);
  std::vector<SMyFolderEntry> entries;
  while (std::optional<std::string> name = reader.Next()) {
    SMyFolderEntry entry;
    // The full location is built from the untruncated name, so the entry is examined where it
    // really is, even when its shown name is cut below.
    const std::string location = folder.location + "/" + *name;
    entry.name = std::move(*name);
    if (entry.name.size() > kMaxItemNameLength) entry.name.resize(kMaxItemNameLength);
    if (DescribeEntry(location, followAliases, entry)) entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace cvs
