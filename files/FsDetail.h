// files/FsDetail.h
// Helpers shared by the file layer's sources. Not for use outside files/.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/UFileRef.h"

namespace cvs::fsdetail {

// The last component of `location` (the text after the last "/", all of it without one).
std::string_view Basename(std::string_view location);
// The enclosing folder of `location`: "/" for "/x", "." for a bare name.
std::string Dirname(std::string_view location);

// Returns `location` as a C string for a system call. Raises 119 when it holds a zero byte
// (such a location would name something else than it says).
const char* SysPath(const std::string& location);

// Returns the absolute form of `location` (prefixing the working folder to a relative one).
// Raises the mapped error when the working folder cannot be read.
std::string AbsoluteLocation(const std::string& location);

struct SMyStat {
  bool isFolder = false;
  bool isSymlink = false;
  bool isRegular = false;
  std::uint64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::uint32_t modifiedMillis = 0;
};

// lstat (follow == false) or stat (follow == true). Returns none and sets `err` (when given)
// to the error number on failure. Never raises; a location holding a zero byte fails (EINVAL).
std::optional<SMyStat> StatAt(const std::string& location, bool follow, int* err = nullptr);

// Stats the item as the file layer sees it: a name that is an alias name is not followed,
// any other symbolic link is.
std::optional<SMyStat> StatItem(const std::string& location, int* err = nullptr);

struct SMyAliasTarget {
  std::string location;
  bool isFolder = false;
};

// Follows the alias at `location` (a symbolic link) to a target that is no alias, at most
// kMaxAliasHops links. Returns none when `location` is no symbolic link, a target is missing,
// the chain is too long or loops, or a location grows beyond kMaxLocationLength.
std::optional<SMyAliasTarget> ResolveAliasChain(const std::string& location);

// Kind of the item at `location`; for kinds 4 and 5 the target is stored in `target`.
ItemKind KindAt(const std::string& location, std::string* target);

// Renames `from` to `to` unless `to` exists; never replaces an existing item. Returns 0 or
// the system error number (EEXIST when `to` exists).
int RenameNoReplace(const std::string& from, const std::string& to);

}  // namespace cvs::fsdetail
