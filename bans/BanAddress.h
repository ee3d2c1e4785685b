// bans/BanAddress.h
// An IPv4 address as bans keep it: its 4 bytes in network order (byte 0 is the first number of the
// dotted form), exactly as the transport reports it. Two addresses are equal when their bytes are.
#pragma once

#include <array>
#include <cstdint>

namespace cvs {

using BanAddress = std::array<std::uint8_t, 4>;

}  // namespace cvs
