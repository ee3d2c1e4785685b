/*
 * Converts between an account record and its fixed-size byte image, compares a sent password with
 * the stored one, and scrambles text the way stored passwords are kept. The image holds a
 * big-endian 16-bit version, the raw access bytes, and four texts; each text is a big-endian
 * 16-bit length followed by its bytes, cut to the field's capacity. Decoding rejects input that is
 * too short or has the wrong version before it reads any text.
 */
#include <algorithm>
#include <cstring>

#include "accounts/SMyAccountRecord.h"
#include "core/Coding.h"
#include "core/UError.h"

namespace cvs {
namespace {

using Image = std::array<std::uint8_t, kAccountRecordSize>;

void PutText(Image& image, std::size_t offset, std::size_t capacity, std::string_view text) {
  // Longer texts are cut, not refused: a 40-byte text in a 31-byte slot stores the length 31 and
  // the first 31 bytes.
  const std::size_t length = std::min(text.size(), capacity);
  PutUInt16BE(image.data() + offset, static_cast<std::uint16_t>(length));
  std::memcpy(image.data() + offset + 2, text.data(), length);
}

std::string GetText(const std::uint8_t* record, std::size_t offset, std::size_t capacity) {
  // The stored length is clipped to the slot's capacity, so a damaged length field cannot make the
  // read run past its slot.
  const std::size_t length = std::min<std::size_t>(GetUInt16BE(record + offset), capacity);
  return std::string(reinterpret_cast<const char*>(record + offset + 2), length);
}

}  // namespace

Image EncodeAccountRecord(const SMyAccountRecord& record) {
  // Starts zeroed, so the bytes after each text and any unused bytes are written as zero.
  Image image{};
  PutUInt16BE(image.data() + kAccountVersionOffset, record.version);
  std::copy(record.access.bytes.begin(), record.access.bytes.end(),
            image.begin() + kAccountAccessOffset);
  PutText(image, kAccountNameOffset, kAccountNameCapacity, record.name);
  PutText(image, kAccountAuxTextOffset, kAccountAuxTextCapacity, record.auxText);
  PutText(image, kAccountLoginOffset, kAccountLoginCapacity, record.login);
  PutText(image, kAccountPasswordOffset, kAccountPasswordCapacity, record.password);
  return image;
}

SMyAccountRecord DecodeAccountRecord(std::span<const std::uint8_t> bytes) {
  // Only the first kAccountRecordSize bytes are used, so longer input is accepted.
  if (bytes.size() < kAccountRecordSize) ThrowError(kErrClassProgram, kErrShortRecord);
  const std::uint8_t* p = bytes.data();
  SMyAccountRecord record;
  record.version = GetUInt16BE(p + kAccountVersionOffset);
  if (record.version != kAccountRecordVersion) ThrowError(kErrClassProgram, kErrBadRecordVersion);
  std::copy_n(p + kAccountAccessOffset, record.access.bytes.size(), record.access.bytes.begin());
  record.name = GetText(p, kAccountNameOffset, kAccountNameCapacity);
  record.auxText = GetText(p, kAccountAuxTextOffset, kAccountAuxTextCapacity);
  record.login = GetText(p, kAccountLoginOffset, kAccountLoginCapacity);
  record.password = GetText(p, kAccountPasswordOffset, kAccountPasswordCapacity);
  return record;
}

bool PasswordMatches(const SMyAccountRecord& record, std::string_view sentPassword) {
  // Cut to the same capacity that encoding keeps, so an overlong in-memory password compares as it
  // would after a save.
  const std::string_view stored =
      std::string_view(record.password).substr(0, kAccountPasswordCapacity);
  // This early return reveals only whether the lengths differ, not which bytes match.
  if (sentPassword.size() != stored.size()) return false;
  // Look at every byte so that the time taken does not tell how much of a guess was right.
  unsigned char difference = 0;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    difference = static_cast<unsigned char>(difference | (stored[i] ^ sentPassword[i]));
  }
  return difference == 0;
}

std::string ScrambleText(std::string_view text) {
  std::string out(text);
  // Each byte is inverted, so applying the function twice gives back the input: 0x61 becomes 0x9E
  // and then 0x61 again.
  for (char& c : out) c = static_cast<char>(~static_cast<unsigned char>(c));
  return out;
}

}  // namespace cvs
