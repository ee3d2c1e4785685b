// net/NetErrors.h
// The class-8 error codes of the network layer and the one table from socket error numbers.
#pragma once

#include <cstdint>
#include <source_location>

namespace cvs {

inline constexpr std::uint16_t kNetErrBadAddress = 101;
inline constexpr std::uint16_t kNetErrAddressInUse = 102;
inline constexpr std::uint16_t kNetErrAddressNotAvailable = 103;
inline constexpr std::uint16_t kNetErrRefused = 104;
inline constexpr std::uint16_t kNetErrReset = 105;
inline constexpr std::uint16_t kNetErrHostNotFound = 106;
inline constexpr std::uint16_t kNetErrBadKind = 107;
inline constexpr std::uint16_t kNetErrUnreachable = 108;
inline constexpr std::uint16_t kNetErrTimedOut = 109;
inline constexpr std::uint16_t kNetErrAccess = 110;
inline constexpr std::uint16_t kNetErrTooManyFiles = 111;

// Raises the framework error for socket error number `err` (an errno value), carrying it as the
// extra value: class 8 with the code of the table, ENOMEM/ENOBUFS as (3, 101), others (1, 1).
[[noreturn]] void ThrowSocketError(int err,
                                   std::source_location where = std::source_location::current());

}  // namespace cvs
