// files/FileSysErrors.cpp
#include "files/FileSysErrors.h"

#include <cerrno>

#include "core/UError.h"

namespace cvs {

SMyErrorId MapSystemError(int err, std::uint16_t missingCode) {
  switch (err) {
    // The caller chooses the code for a missing item, because only it knows whether a file or any
    // item was expected.
    case ENOENT:
      return {kErrClassFileSys, missingCode};
    case ENOTDIR:
      return {kErrClassFileSys, kErrNoSuchFolder};
    case EEXIST:
    case ENOTEMPTY:
      return {kErrClassFileSys, kErrItemExists};
    case EBUSY:
    case ETXTBSY:
      return {kErrClassFileSys, kErrFileBusy};
    case EACCES:
    case EPERM:
      return {kErrClassFileSys, kErrAccessDenied};
    case ENAMETOOLONG:
    case EINVAL:
      return {kErrClassFileSys, kErrBadName};
    case ELOOP:
      return {kErrClassFileSys, kErrAliasUnresolved};
    case EXDEV:
      return {kErrClassFileSys, kErrNotSameDisk};
    case EROFS:
      return {kErrClassFileSys, kErrWriteProtected};
    case ENOSPC:
    case EDQUOT:
      return {kErrClassFileSys, kErrDiskFull};
    case EIO:
      return {kErrClassFileSys, kErrDiskDamaged};
#if EOPNOTSUPP != ENOTSUP
    case EOPNOTSUPP:
#endif
    case ENOTSUP:
      return {kErrClassFileSys, kErrNotSupported};
    case ENOMEM:
      return {kErrClassMemory, kErrOutOfMemory};
    default:
      return {kErrClassProgram, kErrUnknown};
  }
}

void ThrowSystemError(int err, std::uint16_t missingCode, std::source_location where) {
  const SMyErrorId id = MapSystemError(err, missingCode);
  // The raw error number travels with the UError, so the mapped code loses no detail.
  throw UError(id.errClass, id.code, err, where);
}

void ThrowFileSysError(std::uint16_t code, std::source_location where) {
  throw UError(kErrClassFileSys, code, std::nullopt, where);
}

}  // namespace cvs
