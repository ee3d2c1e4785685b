// bench/LoadWire.h
// The client side of the transaction protocol as the load tool speaks it: the handshake, request
// transactions with field lists, and decoding of the server's answers. Pure functions over bytes;
// nothing here touches a socket.
#pragma once

#include "protocol/TransactionFormat.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/Coding.h"

namespace cvs::bench {

inline constexpr std::size_t kHandshakeAnswerSize = 8;
inline constexpr std::size_t kHeaderSize = 20;

inline constexpr std::uint16_t kTypeLogin = 107;
inline constexpr std::uint16_t kTypeKeepAlive = 500;

inline constexpr std::uint16_t kFieldErrorText = 100;
inline constexpr std::uint16_t kFieldNickname = 102;
inline constexpr std::uint16_t kFieldIcon = 104;
inline constexpr std::uint16_t kFieldLogin = 105;
inline constexpr std::uint16_t kFieldPassword = 106;
inline constexpr std::uint16_t kFieldVersion = 160;

// The 12 bytes a client sends first: "TRTP" "CRVN", sub-version 1, version 2 (a session).
inline std::string EncodeHandshake() {
  std::string out = "TRTPCRVN";
  AppendUInt16BE(out, 1);
  AppendUInt16BE(out, 2);
  return out;
}

// Returns the error code of an 8-byte handshake answer, or nullopt when it does not start with
// "TRTP".  REQUIRES: `p` holds 8 bytes.
inline std::optional<std::uint32_t> DecodeHandshakeAnswer(const std::uint8_t* p) {
  if (std::string_view(reinterpret_cast<const char*>(p), 4) != "TRTP") return std::nullopt;
  return GetUInt32BE(p + 4);
}

// A field list under construction: a 16-bit count, then per field id, size and data.
class FieldListWriter {
 public:
  FieldListWriter() { AppendUInt16BE(bytes_, 0); }
  void AddBytes(std::uint16_t id, std::string_view data) {
    AppendUInt16BE(bytes_, id);
    AppendUInt16BE(bytes_, static_cast<std::uint16_t>(data.size()));
    bytes_.append(data);
    ++count_;
    PutUInt16BE(reinterpret_cast<std::uint8_t*>(bytes_.data()), count_);
  }
  void AddInteger16(std::uint16_t id, std::uint16_t value) {
    std::string data;
    AppendUInt16BE(data, value);
    AddBytes(id, data);
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  std::uint16_t count_ = 0;
};

// Appends one request transaction (header and the whole field list in one chunk) to `out`.
// REQUIRES: fieldList is a complete field list (at least its 2-byte count).
inline void AppendRequest(std::string& out, std::uint16_t type, std::uint32_t id,
                          std::string_view fieldList) {
  out.push_back(0);  // flags
  out.push_back(0);  // isReply
  AppendUInt16BE(out, type);
  AppendUInt32BE(out, id);
  AppendUInt32BE(out, 0);  // errorCode
  AppendUInt32BE(out, static_cast<std::uint32_t>(fieldList.size()));
  AppendUInt32BE(out, static_cast<std::uint32_t>(fieldList.size()));
  out.append(fieldList);
}

// Clients send logins and passwords with every byte complemented.
inline std::string Scramble(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(~static_cast<unsigned char>(c));
  return out;
}

// The field list of a login (107) that joins at once: login and password scrambled, a nickname
// and a non-zero icon, and the client version.
inline std::string EncodeLoginFields(std::string_view login, std::string_view password,
                                     std::string_view nickname, std::uint16_t icon,
                                     std::uint16_t version) {
  FieldListWriter fields;
  fields.AddBytes(kFieldLogin, Scramble(login));
  fields.AddBytes(kFieldPassword, Scramble(password));
  fields.AddBytes(kFieldNickname, nickname);
  fields.AddInteger16(kFieldIcon, icon);
  fields.AddInteger16(kFieldVersion, version);
  return fields.Bytes();
}

// Transaction headers are decoded with the server's own codec.
using TransactionHeader = STransactionHeader;
inline TransactionHeader DecodeHeader(const std::uint8_t* p) { return DecodeTransactionHeader(p); }

// Returns the data of the first field `id` in the field list `data`, or nullopt when there is
// none or the list is malformed before it. The view borrows `data`.
inline std::optional<std::string_view> FindField(std::string_view data, std::uint16_t id) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(data.data());
  if (data.size() < 2) return std::nullopt;
  std::size_t count = GetUInt16BE(p);
  std::size_t at = 2;
  for (std::size_t i = 0; i < count; ++i) {
    if (data.size() - at < 4) return std::nullopt;
    std::uint16_t fieldId = GetUInt16BE(p + at);
    std::size_t size = GetUInt16BE(p + at + 2);
    at += 4;
    if (data.size() - at < size) return std::nullopt;
    if (fieldId == id) return data.substr(at, size);
    at += size;
  }
  return std::nullopt;
}

}  // namespace cvs::bench
