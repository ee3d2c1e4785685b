/*
 * Maps a socket error number to the framework's class and code, then throws a UError carrying that
 * number and the caller's location.
 */
#include "net/NetErrors.h"

#include <cerrno>

#include "core/UError.h"

namespace cvs {

void ThrowSocketError(int err, std::source_location where) {
  // Class 8 is the default. Only two cases change it: ENOMEM and ENOBUFS give (3, 101), and any
  // unlisted number, such as ENOENT, gives (1, 1).
  std::uint16_t cls = kErrClassNet;
  std::uint16_t code;
  switch (err) {
    case EADDRINUSE: code = kNetErrAddressInUse; break;
    case EADDRNOTAVAIL: code = kNetErrAddressNotAvailable; break;
    case ECONNREFUSED: code = kNetErrRefused; break;
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE: code = kNetErrReset; break;
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN: code = kNetErrUnreachable; break;
    case ETIMEDOUT: code = kNetErrTimedOut; break;
    case EACCES:
    case EPERM: code = kNetErrAccess; break;
    case EMFILE:
    case ENFILE: code = kNetErrTooManyFiles; break;
    case EINVAL:
    case EAFNOSUPPORT: code = kNetErrBadAddress; break;
    case ENOMEM:
    case ENOBUFS:
      cls = kErrClassMemory;
      code = kErrOutOfMemory;
      break;
    default:
      cls = kErrClassProgram;
      code = kErrUnknown;
      break;
  }
  throw UError(cls, code, err, where);
}

}  // namespace cvs
