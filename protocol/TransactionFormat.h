// protocol/TransactionFormat.h
// Bytes of the handshake and of the transaction header. All integers are big-endian.
//
// Client handshake (12 bytes): "TRTP", protocol id (4 chars, "CRVN"), sub-version (2, must be 1),
// version (2: 2 = session, 3 = transfer connection on the main port).
// Server answer (8 bytes): "TRTP", error code (4: 0 accepted, 1 rejected).
// Transaction header (20 bytes): flags (1), isReply (1), type (2), id (4), errorCode (4),
// totalSize (4), dataSize (4); dataSize bytes of data follow.
#pragma once

#include <array>
#include <cstdint>

namespace cvs {

inline constexpr std::size_t kHandshakeSize = 12;
inline constexpr std::size_t kHandshakeAnswerSize = 8;
inline constexpr std::size_t kTransactionHeaderSize = 20;
inline constexpr std::uint32_t kDefaultMaxTransactionSize = 2097152;
inline constexpr std::uint32_t kServerMaxTransactionSize = 524288;

struct STransactionHeader {
  std::uint8_t flags = 0;
  std::uint8_t isReply = 0;
  std::uint16_t type = 0;
  std::uint32_t id = 0;
  std::uint32_t errorCode = 0;
  std::uint32_t totalSize = 0;
  std::uint32_t dataSize = 0;
};

// REQUIRES: `p` holds 20 bytes.
STransactionHeader DecodeTransactionHeader(const std::uint8_t* p);
// REQUIRES: `p` has room for 20 bytes.
void EncodeTransactionHeader(const STransactionHeader& header, std::uint8_t* p);

struct SClientHandshake {
  std::array<char, 4> protocolTag{};
  std::array<char, 4> protocolId{};
  std::uint16_t subVersion = 0;
  std::uint16_t version = 0;
};

// REQUIRES: `p` holds 12 bytes.
SClientHandshake DecodeClientHandshake(const std::uint8_t* p);
// The 8-byte server answer with `errorCode`.
std::array<std::uint8_t, kHandshakeAnswerSize> EncodeHandshakeAnswer(std::uint32_t errorCode);

}  // namespace cvs
