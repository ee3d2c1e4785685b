/*
 * Converts permanent ban entries to and from the ban file image, and reads and writes their
 * length-prefixed date and note texts. Entries keep fixed-size text arrays plus a length byte. The
 * encoder writes the fixed 40-byte part whole but only the used note bytes; the decoder reverses
 * that and stops at the first entry that does not fit.
 */
#include <algorithm>

#include "bans/SMyPermBanInfo.h"
#include "core/Coding.h"
#include "log/DateTimeText.h"

namespace cvs {
namespace {

template <std::size_t N>
std::string TextOf(const std::array<std::uint8_t, N>& field, std::size_t length) {
  // The stored length may exceed the array, so it is clamped to N to keep the string inside the
  // field.
  return std::string(reinterpret_cast<const char*>(field.data()), std::min(length, N));
}

template <std::size_t N>
std::uint8_t PutTextInto(std::array<std::uint8_t, N>& field, std::string_view text,
                         std::size_t max) {
  const std::size_t length = std::min(text.size(), max);
  // Zeroing first makes every byte past the new length zero, so an encoded date holds no leftovers
  // from an earlier text.
  field.fill(0);
  std::copy_n(text.begin(), length, field.begin());
  return static_cast<std::uint8_t>(length);
}

}  // namespace

std::string BanDateText(const SMyPermBanInfo& info) {
  return TextOf(info.dateText, info.dateLength);
}

void SetBanDateText(SMyPermBanInfo& info, std::string_view text) {
  info.dateLength = PutTextInto(info.dateText, text, kBanDateTextMax);
}

std::string BanNote(const SMyPermBanInfo& info) { return TextOf(info.note, info.noteLength); }

void SetBanNote(SMyPermBanInfo& info, std::string_view text) {
  info.noteLength = PutTextInto(info.note, text, kBanNoteCapacity);
}

SMyPermBanInfo MakePermBan(const BanAddress& address, std::string_view note, std::time_t when) {
  SMyPermBanInfo info;
  info.active = 1;
  info.address = address;
  SetBanDateText(info, ShortDateTimeText(when));
  SetBanNote(info, note);
  return info;
}

std::vector<std::uint8_t> EncodeBanFile(std::span<const SMyPermBanInfo> entries) {
  std::vector<std::uint8_t> out(kBanFileHeaderSize);
  PutUInt16BE(out.data(), kBanFileVersion);
  PutUInt32BE(out.data() + 2, static_cast<std::uint32_t>(entries.size()));
  for (const SMyPermBanInfo& info : entries) {
    out.push_back(info.active);
    out.insert(out.end(), info.address.begin(), info.address.end());
    out.push_back(info.dateLength);
    out.insert(out.end(), info.dateText.begin(), info.dateText.end());
    // Clamping keeps a note length above 63 from reading past the 63-byte array, and the length
    // byte written matches the bytes written.
    const std::uint8_t noteLength =
        static_cast<std::uint8_t>(std::min<std::size_t>(info.noteLength, kBanNoteCapacity));
    out.push_back(noteLength);
    out.insert(out.end(), info.note.begin(), info.note.begin() + noteLength);
  }
  return out;
}

SMyBanFileContent DecodeBanFile(std::span<const std::uint8_t> bytes) {
  SMyBanFileContent content;
  // Fewer than 2 bytes gives state kEntries with no entries, the same result as an empty list.
  if (bytes.size() < 2) return content;
  if (GetUInt16BE(bytes.data()) != kBanFileVersion) {
    content.state = BanFileState::kWrongVersion;
    return content;
  }
  if (bytes.size() < kBanFileHeaderSize) return content;
  const std::uint32_t count = GetUInt32BE(bytes.data() + 2);
  if (count == 0) {
    content.state = BanFileState::kNoEntries;
    return content;
  }
  std::size_t at = kBanFileHeaderSize;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Needs the 40 fixed bytes plus the note length byte; subtracting from the size avoids
    // overflow because at never passes the size.
    if (bytes.size() - at < kBanEntryFixedSize + 1) break;
    const std::uint8_t* p = bytes.data() + at;
    const std::uint8_t noteLength = p[kBanEntryFixedSize];
    if (noteLength > kBanNoteCapacity) break;
    // Example: with note length 10 an entry takes 40 + 1 + 10 = 51 bytes; if fewer remain, reading
    // stops and the earlier entries are kept.
    if (bytes.size() - at < kBanEntryFixedSize + 1 + noteLength) break;
    SMyPermBanInfo info;
    info.active = p[0];
    std::copy_n(p + 1, info.address.size(), info.address.begin());
    info.dateLength = p[5];
    std::copy_n(p + 6, info.dateText.size(), info.dateText.begin());
    info.noteLength = noteLength;
    std::copy_n(p + kBanEntryFixedSize + 1, noteLength, info.note.begin());
    content.entries.push_back(info);
    at += kBanEntryFixedSize + 1 + noteLength;
  }
  return content;
}

}  // namespace cvs
