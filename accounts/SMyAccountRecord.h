// accounts/SMyAccountRecord.h
// The account record: the fixed 734-byte file "UserData" inside each account folder, and its
// in-memory form. All integers are big-endian; texts are byte strings (Mac OS Roman) stored as a
// 16-bit length followed by a fixed-size field, without terminator.
//
//   offset size  field
//        0    2  version (always 1)
//        2    2  reserved
//        4    8  access set
//       12  516  reserved
//      528    2  name length (0..64)       530   64  name
//      594    2  reserved
//      596    2  aux text length (0..64)   598   64  aux text (stored, never sent back or used)
//      662    2  reserved
//      664    2  login length (0..32)      666   32  login, plain text; names the account folder
//      698    2  reserved
//      700    2  password length (0..32)   702   32  password, as the client scrambled it
//
// The password is kept exactly as clients send it (every byte complemented) and compared byte for
// byte; a length of 0 means no password. Reserved bytes are written as zero.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "accounts/SMyAccessSet.h"

namespace cvs {

inline constexpr std::size_t kAccountRecordSize = 734;
inline constexpr std::uint16_t kAccountRecordVersion = 1;

inline constexpr std::size_t kAccountVersionOffset = 0;
inline constexpr std::size_t kAccountAccessOffset = 4;
inline constexpr std::size_t kAccountNameOffset = 528;      // length; the text follows
inline constexpr std::size_t kAccountAuxTextOffset = 596;   // length; the text follows
inline constexpr std::size_t kAccountLoginOffset = 664;     // length; the text follows
inline constexpr std::size_t kAccountPasswordOffset = 700;  // length; the text follows

inline constexpr std::size_t kAccountNameCapacity = 64;
inline constexpr std::size_t kAccountAuxTextCapacity = 64;
inline constexpr std::size_t kAccountLoginCapacity = 32;
inline constexpr std::size_t kAccountPasswordCapacity = 32;

// Codes of class 1 raised for records that cannot be used.
inline constexpr std::uint16_t kErrBadRecordVersion = 7;  // (1, 7): version field is not 1
inline constexpr std::uint16_t kErrShortRecord = 8;       // (1, 8): fewer than 734 bytes

struct SMyAccountRecord {
  std::uint16_t version = kAccountRecordVersion;
  SMyAccessSet access;
  std::string name;      // at most 64 bytes are stored
  std::string auxText;   // at most 64 bytes are stored
  std::string login;     // at most 32 bytes are stored
  std::string password;  // scrambled; at most 32 bytes are stored; empty: no password

  friend bool operator==(const SMyAccountRecord&, const SMyAccountRecord&) = default;
};

// Returns the 734-byte image of `record`. Texts longer than their field are cut to it.
std::array<std::uint8_t, kAccountRecordSize> EncodeAccountRecord(const SMyAccountRecord& record);

// Returns the record held in the first 734 bytes of `bytes` (further bytes are ignored). A stored
// length above its field's capacity is read as the capacity, so decoding never leaves the field.
// Raises (1, 8) when `bytes` holds fewer than 734 bytes, (1, 7) when the version is not 1.
SMyAccountRecord DecodeAccountRecord(std::span<const std::uint8_t> bytes);

// Returns true iff `sentPassword` (the password field of a login, still scrambled; empty when the
// field is absent) equals the stored password: same length, same bytes. An account without a
// password therefore accepts only an empty or absent password field.
bool PasswordMatches(const SMyAccountRecord& record, std::string_view sentPassword);

// Returns `text` with every byte complemented: how clients scramble logins and passwords, and how
// a password typed on the server is brought into its stored form.
std::string ScrambleText(std::string_view text);

}  // namespace cvs
