/*
 * Checks the account record codec: encoding puts the version word, the access bytes and
 * length-prefixed texts at fixed offsets in a kAccountRecordSize image, and decoding gives the
 * record back unchanged. Long or damaged texts are cut to their field capacity, short images and
 * versions other than 1 are refused with distinct errors, and passwords are compared as stored
 * bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "accounts/SMyAccountRecord.h"
#include "support/ErrorAssert.h"

namespace cvs {
namespace {

// Every text field and the password are filled so each offset checked by the layout test holds
// data.
SMyAccountRecord SampleRecord() {
  SMyAccountRecord record;
  record.access.bytes = {0xFF, 0x0C, 0x30, 0x10, 0x00, 0x7F, 0xAA, 0x55};  // undefined bits too
  record.name = "Guest \xA5 User";
  record.auxText = "aux";
  record.login = "Guest";
  record.password = ScrambleText("pw");
  return record;
}

TEST(AccountRecordCodec, EncodesAtFixedOffsets) {
  const auto image = EncodeAccountRecord(SampleRecord());
  std::vector<std::uint8_t> expected(kAccountRecordSize, 0);
  // Version 1 sits big-endian in the first two bytes, the same order the version loop below
  // writes.
  expected[1] = 1;
  const std::uint8_t access[] = {0xFF, 0x0C, 0x30, 0x10, 0x00, 0x7F, 0xAA, 0x55};
  std::copy(std::begin(access), std::end(access), expected.begin() + 4);
  auto put = [&](std::size_t offset, std::string_view text) {
    // Each text field starts with a two-byte length whose low byte is at offset + 1, with the text
    // from offset + 2; unused bytes stay zero.
    expected[offset + 1] = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), expected.begin() + static_cast<long>(offset) + 2);
  };
  put(528, "Guest \xA5 User");
  put(596, "aux");
  put(664, "Guest");
  put(700, "\x8F\x88");  // "pw" complemented
  EXPECT_EQ(std::vector<std::uint8_t>(image.begin(), image.end()), expected);
}

TEST(AccountRecordCodec, RoundTripKeepsEveryAccessBit) {
  const SMyAccountRecord record = SampleRecord();
  const auto image = EncodeAccountRecord(record);
  EXPECT_EQ(DecodeAccountRecord(image), record);
}

TEST(AccountRecordCodec, TextsAreCutToTheirFields) {
  SMyAccountRecord record;
  // Each text is longer than its field: name and aux text hold 64 bytes, login and password 32,
  // and the excess is dropped.
  record.name = std::string(70, 'n');
  record.auxText = std::string(65, 'a');
  record.login = std::string(40, 'l');
  record.password = std::string(33, 'p');
  const SMyAccountRecord decoded = DecodeAccountRecord(EncodeAccountRecord(record));
  EXPECT_EQ(decoded.name, std::string(64, 'n'));
  EXPECT_EQ(decoded.auxText, std::string(64, 'a'));
  EXPECT_EQ(decoded.login, std::string(32, 'l'));
  EXPECT_EQ(decoded.password, std::string(32, 'p'));
}

TEST(AccountRecordCodec, DamagedLengthsStayInsideTheirFields) {
  auto image = EncodeAccountRecord(SampleRecord());
  for (std::size_t offset : {528u, 596u, 664u, 700u}) {
    // A length of 0xFFFF would run past the field; decoding clamps it to the field's capacity
    // instead of reading into the next field.
    image[offset] = 0xFF;
    image[offset + 1] = 0xFF;
  }
  const SMyAccountRecord decoded = DecodeAccountRecord(image);
  EXPECT_EQ(decoded.name.size(), 64u);
  EXPECT_EQ(decoded.auxText.size(), 64u);
  EXPECT_EQ(decoded.login.size(), 32u);
  EXPECT_EQ(decoded.password.size(), 32u);
}

TEST(AccountRecordCodec, RefusesShortAndWrongVersionRecords) {
  const auto image = EncodeAccountRecord(SampleRecord());
  std::vector<std::uint8_t> bytes(image.begin(), image.end());

  // An image of 733 bytes or fewer, including an empty one, raises (1, 8).
  EXPECT_FRAMEWORK_ERROR(DecodeAccountRecord(std::span(bytes).first(733)), 1, 8);
  EXPECT_FRAMEWORK_ERROR(DecodeAccountRecord(std::span<const std::uint8_t>()), 1, 8);

  bytes.push_back(0x42);  // a longer file is read for its first 734 bytes
  EXPECT_EQ(DecodeAccountRecord(bytes), SampleRecord());

  // 0x0100 sets only the first byte, so it differs from version 1 and is refused like the others
  // with (1, 7).
  for (unsigned version : {0x0000u, 0x0002u, 0x0100u, 0xFFFFu}) {
    SCOPED_TRACE(version);
    bytes[0] = static_cast<std::uint8_t>(version >> 8);
    bytes[1] = static_cast<std::uint8_t>(version);
    EXPECT_FRAMEWORK_ERROR(DecodeAccountRecord(bytes), 1, 7);
  }
}

TEST(AccountRecordCodec, PasswordMatchesStoredBytesExactly) {
  struct Case {
    std::string stored;
    std::string sent;
    bool matches;
  };
  // Every case reduces to byte equality between stored and sent text, with no scrambling applied
  // to either side.
  const Case kCases[] = {
      {"", "", true},                  // no password: empty or absent field
      {"", ScrambleText("x"), false},  // no password refuses any other
      {ScrambleText("secret"), ScrambleText("secret"), true},
      {ScrambleText("secret"), "secret", false},  // compared as stored, never unscrambled
      {"secret", "secret", true},                 // stored unscrambled by a foreign tool...
      {"secret", ScrambleText("secret"), false},  // ...does not accept the typed text
      {ScrambleText("secret"), ScrambleText("secre"), false},
      {ScrambleText("secret"), ScrambleText("SECRET"), false},
      {ScrambleText("secret"), "", false},
  };
  for (const Case& c : kCases) {
    SMyAccountRecord record;
    record.password = c.stored;
    EXPECT_EQ(PasswordMatches(record, c.sent), c.matches) << c.stored.size() << "/" << c.sent;
  }
}

}  // namespace
}  // namespace cvs
