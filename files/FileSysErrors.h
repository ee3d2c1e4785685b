// files/FileSysErrors.h
// The class-4 (file system) failure codes and the one table that turns an operating-system
// error number into a framework error. The error number always rides along as the extra value.
#pragma once

#include <cstdint>
#include <source_location>

namespace cvs {

inline constexpr std::uint16_t kErrDiskFull = 101;
inline constexpr std::uint16_t kErrNoSuchItem = 102;  // the item or path does not exist
inline constexpr std::uint16_t kErrNoSuchFile = 103;
inline constexpr std::uint16_t kErrNoSuchFolder = 104;  // also: location over 4095 bytes
inline constexpr std::uint16_t kErrBadDrive = 105;
inline constexpr std::uint16_t kErrDiskDamaged = 106;
inline constexpr std::uint16_t kErrNotSupported = 110;
inline constexpr std::uint16_t kErrWriteProtected = 111;
inline constexpr std::uint16_t kErrDriveLocked = 112;
inline constexpr std::uint16_t kErrItemExists = 115;
inline constexpr std::uint16_t kErrFileBusy = 116;
inline constexpr std::uint16_t kErrAccessDenied = 117;
inline constexpr std::uint16_t kErrBadName = 119;
inline constexpr std::uint16_t kErrMoveIntoItself = 122;
inline constexpr std::uint16_t kErrNotAFile = 124;
inline constexpr std::uint16_t kErrNotAFolder = 125;
inline constexpr std::uint16_t kErrAliasUnresolved = 128;
inline constexpr std::uint16_t kErrNotSameDisk = 129;
inline constexpr std::uint16_t kErrNameTooLong = 130;       // new name: location over 248
inline constexpr std::uint16_t kErrInnerPathTooLong = 131;  // renamed folder: inner location

struct SMyErrorId {
  std::uint16_t errClass = 0;
  std::uint16_t code = 0;
  friend bool operator==(const SMyErrorId&, const SMyErrorId&) = default;
};

// Returns the framework error for the system error number `err`:
//   ENOENT -> (4, missingCode), ENOTDIR -> 104, EEXIST/ENOTEMPTY -> 115, EBUSY/ETXTBSY -> 116,
//   EACCES/EPERM -> 117, ENAMETOOLONG/EINVAL -> 119, ELOOP -> 128, EXDEV -> 129, EROFS -> 111,
//   ENOSPC/EDQUOT -> 101, EIO -> 106, ENOTSUP/EOPNOTSUPP -> 110, ENOMEM -> (3, 101),
//   anything else -> (1, 1).
// `missingCode` is 102 for "the item does not exist" or 103 when a file was expected.
SMyErrorId MapSystemError(int err, std::uint16_t missingCode = kErrNoSuchItem);

// Raises the framework error MapSystemError(err, missingCode) with `err` as the extra value.
[[noreturn]] void ThrowSystemError(int err, std::uint16_t missingCode = kErrNoSuchItem,
                                   std::source_location where = std::source_location::current());

// Raises (4, code) without an extra value.
[[noreturn]] void ThrowFileSysError(std::uint16_t code,
                                    std::source_location where = std::source_location::current());

}  // namespace cvs
