/*
 * Converts between the structs declared in TransactionFormat.h and their fixed byte layouts,
 * reading and writing each integer big-endian at a fixed offset. The callers must supply buffers
 * of the full size, because none of these functions checks a length.
 */
#include "protocol/TransactionFormat.h"

#include <cstring>

#include "core/Coding.h"

namespace cvs {

STransactionHeader DecodeTransactionHeader(const std::uint8_t* p) {
  STransactionHeader h;
  h.flags = p[0];
  h.isReply = p[1];
  h.type = GetUInt16BE(p + 2);
  h.id = GetUInt32BE(p + 4);
  h.errorCode = GetUInt32BE(p + 8);
  h.totalSize = GetUInt32BE(p + 12);
  h.dataSize = GetUInt32BE(p + 16);
  return h;
}

void EncodeTransactionHeader(const STransactionHeader& h, std::uint8_t* p) {
  p[0] = h.flags;
  p[1] = h.isReply;
  PutUInt16BE(p + 2, h.type);
  PutUInt32BE(p + 4, h.id);
  PutUInt32BE(p + 8, h.errorCode);
  PutUInt32BE(p + 12, h.totalSize);
  PutUInt32BE(p + 16, h.dataSize);
}

SClientHandshake DecodeClientHandshake(const std::uint8_t* p) {
  SClientHandshake h;
  // The tag and protocol id are copied as raw bytes and not compared with anything here.
  std::memcpy(h.protocolTag.data(), p, 4);
  std::memcpy(h.protocolId.data(), p + 4, 4);
  h.subVersion = GetUInt16BE(p + 8);
  h.version = GetUInt16BE(p + 10);
  return h;
}

std::array<std::uint8_t, kHandshakeAnswerSize> EncodeHandshakeAnswer(std::uint32_t errorCode) {
  // The initializer writes "TRTP" into bytes 0 to 3 and zero-fills bytes 4 to 7, and the error
  // code then overwrites those four bytes. For example, errorCode 1 gives the bytes T R T P 00 00
  // 00 01.
  std::array<std::uint8_t, kHandshakeAnswerSize> out{'T', 'R', 'T', 'P'};
  PutUInt32BE(out.data() + 4, errorCode);
  return out;
}

}  // namespace cvs
