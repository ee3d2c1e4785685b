// tests/protocol/UFieldData_test.cpp
#include "protocol/UFieldData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/TransactionCodes.h"
#include "support/ErrorAssert.h"

namespace cvs {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An integer takes 2 bytes up to 65535 and 4 bytes above that, big-endian: 65536 becomes 00 01 00
// 00. Both the encoded bytes and the value read back are checked.
TEST(UFieldData, IntegerEncoding) {
  struct Case {
    std::uint32_t value;
    Bytes field;  // id 104, then size and data
  };
  const Case kCases[] = {
      {0, {0, 104, 0, 2, 0x00, 0x00}},
      {65535, {0, 104, 0, 2, 0xFF, 0xFF}},
      {65536, {0, 104, 0, 4, 0x00, 0x01, 0x00, 0x00}},
      {static_cast<std::uint32_t>(-1), {0, 104, 0, 4, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    UFieldData list;
    list.AddInteger(kFieldUserIcon, c.value);
    // A list with one field starts with the big-endian count 00 01.
    Bytes expected = {0, 1};
    expected.insert(expected.end(), c.field.begin(), c.field.end());
    EXPECT_EQ(list.GetData(), expected);
    EXPECT_EQ(list.GetInteger(kFieldUserIcon), c.value);
  }
}

// Builds wire bytes: a count, then (id, size, data) for each field.
Bytes Wire(std::uint16_t count, std::initializer_list<std::pair<std::uint16_t, Bytes>> fields) {
  // The count is written as given, apart from the number of fields, so tests can build lists whose
  // count disagrees with their contents. Ids and sizes are cut to their low 16 bits.
  Bytes out = {static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)};
  for (const auto& [id, data] : fields) {
    out.push_back(static_cast<std::uint8_t>(id >> 8));
    out.push_back(static_cast<std::uint8_t>(id));
    out.push_back(static_cast<std::uint8_t>(data.size() >> 8));
    out.push_back(static_cast<std::uint8_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

// GetInteger reads 1, 2 or 4 bytes as a big-endian number. A field of 3 bytes gives 0, and a field
// longer than 4 gives its first four bytes. GetIntegerAt takes a position counted from 1, so
// positions 0 and 7 give 0.
TEST(UFieldData, IntegerReads) {
  const UFieldData list(Wire(6, {{1, {0x7F}},
                                 {2, {0x12, 0x34}},
                                 {3, {0x12, 0x34, 0x56}},
                                 {4, {0x80, 0x00, 0x00, 0x01}},
                                 {5, {0x01, 0x02, 0x03, 0x04, 0x05}},
                                 {6, {}}}));
  struct Case {
    std::uint16_t id;
    std::uint32_t value;
  };
  constexpr Case kCases[] = {
      {1, 0x7F},       {2, 0x1234},     {3, 0},  // 3 bytes read as 0
      {4, 0x80000001}, {5, 0x01020304},          // longer: the first 4 bytes
      {6, 0},          {7, 0},                   // empty and missing
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(list.GetInteger(c.id), c.value);
    if (c.id <= 6) {
      EXPECT_EQ(list.GetIntegerAt(c.id), c.value);  // ids equal positions here
    }
  }
  EXPECT_EQ(list.GetIntegerAt(0), 0u);
  EXPECT_EQ(list.GetIntegerAt(7), 0u);
}

// Parsing stops at the first field whose head or data runs past the end, and it never takes more
// fields than the count allows. In dataCut, field 12 claims 5 bytes but only 2 follow, so only
// fields 10 and 11 count.
TEST(UFieldData, DamagedListsReadOnlyTheirCompleteFields) {
  const Bytes twoFields = Wire(3, {{10, {1}}, {11, {2, 3}}});
  Bytes headCut = twoFields;
  headCut.insert(headCut.end(), {0, 12, 0});  // third head cut short
  Bytes dataCut = twoFields;
  dataCut.insert(dataCut.end(), {0, 12, 0, 5, 9, 9});  // third field says 5 bytes, has 2

  struct Case {
    const char* name;
    Bytes wire;
    std::size_t count;
  };
  const Case kCases[] = {
      {"count says 3, data holds 2", twoFields, 2},
      {"third head cut", headCut, 2},
      {"third data cut", dataCut, 2},
      {"count below the fields", Wire(1, {{10, {1}}, {11, {2, 3}}}), 1},
      {"count 0 with fields", Wire(0, {{10, {1}}}), 0},
      {"two bytes", {0, 0}, 0},
      {"one byte", {5}, 0},
      {"nothing", {}, 0},
      {"count without fields", {0xFF, 0xFF, 0}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const UFieldData list(c.wire);
    EXPECT_EQ(list.GetFieldCount(), c.count);
    // The position just past the last parsed field has no id.
    EXPECT_EQ(list.GetFieldID(c.count + 1), 0);
    EXPECT_EQ(list.GetFieldSize(12), 0u);
    // Field 11 holds 2 bytes, and it is visible only when both leading fields were parsed.
    EXPECT_EQ(list.GetFieldSize(11), c.count >= 2 ? 2u : 0u);
  }
}

TEST(UFieldData, BaseOffsetKeepsThePrefix) {
  Bytes buffer = {0xAA, 0xBB, 0xCC};
  const Bytes wire = Wire(1, {{kFieldData, {'h', 'i'}}});
  buffer.insert(buffer.end(), wire.begin(), wire.end());
  // A base offset of 3 skips the three prefix bytes. ByteLength covers only the list after them.
  UFieldData received(buffer, 3);
  EXPECT_EQ(received.GetString(kFieldData, 256), "hi");
  EXPECT_EQ(received.ByteLength(), wire.size());

  // A 20-byte prefix is kept in front of the list. ByteLength starts at 2, which is the count
  // alone.
  UFieldData reply(20);  // room for a header in front
  EXPECT_EQ(reply.ByteLength(), 2u);
  reply.AddInteger(kFieldVersion, 185);
  const Bytes data = reply.TakeData();
  // Prefix 20, plus count 2, plus id 2, size 2 and a 2-byte value: 28.
  ASSERT_EQ(data.size(), 20u + 8u);
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 20), Bytes(20, 0));
  EXPECT_EQ(Bytes(data.begin() + 20, data.end()), Wire(1, {{kFieldVersion, {0, 185}}}));
  // TakeData leaves behind an empty list that keeps its prefix. GetData includes that prefix,
  // giving 20 plus 2 zero bytes.
  EXPECT_EQ(reply.GetFieldCount(), 0u);
  EXPECT_EQ(reply.GetData(), Bytes(22, 0));  // an empty list after the prefix

  // A base offset of 3 into a 2-byte buffer is an error.
  EXPECT_FRAMEWORK_ERROR(UFieldData(Bytes(2), 3), kErrClassProgram, kErrMissingObject);
}

TEST(UFieldData, Strings) {
  UFieldData list;
  const std::string forty(40, 'x');
  // Empty strings and null or empty C strings add no field, so only the forty-character name and
  // the error text count.
  list.AddString(kFieldUserName, forty);
  list.AddString(kFieldChatSubject, "");     // adds nothing
  list.AddCString(kFieldFileName, nullptr);  // adds nothing
  list.AddCString(kFieldFileName, "");       // adds nothing
  list.AddCString(kFieldErrorText, "Incorrect login.");
  EXPECT_EQ(list.GetFieldCount(), 2u);

  // The limit includes room for a terminator: 32 gives 31 characters, and 0 gives an empty string.
  EXPECT_EQ(list.GetString(kFieldUserName, 32), std::string(31, 'x'));
  EXPECT_EQ(list.GetString(kFieldUserName, 256), forty);
  EXPECT_EQ(list.GetString(kFieldUserName, 0), "");
  EXPECT_EQ(list.GetString(kFieldChatSubject, 256), "");
  EXPECT_EQ(list.GetString(kFieldErrorText, 256), "Incorrect login.");

  char text[8] = "zzzzzzz";
  // An 8-byte buffer receives 7 characters plus the NUL. A missing field leaves an empty string.
  list.GetCString(kFieldErrorText, text, sizeof text);
  EXPECT_STREQ(text, "Incorre");
  list.GetCString(kFieldChatSubject, text, sizeof text);
  EXPECT_STREQ(text, "");

  char bytes[50] = {};
  // GetField copies the smaller of the field size and the capacity, and returns how many bytes it
  // copied.
  EXPECT_EQ(list.GetField(kFieldUserName, bytes, 10), 10u);
  EXPECT_EQ(list.GetField(kFieldUserName, bytes, sizeof bytes), 40u);
  EXPECT_EQ(list.GetField(kFieldChatSubject, bytes, sizeof bytes), 0u);
}

TEST(UFieldData, RepeatedIdsByPosition) {
  UFieldData list;
  // Repeated ids are kept in the order they were added. The add calls return the list, so they
  // chain.
  list.AddString(kFieldUserListEntry, "first")
      .AddString(kFieldUserListEntry, "second")
      .AddInteger(kFieldUserId, 7)
      .AddString(kFieldUserListEntry, "third");
  ASSERT_EQ(list.GetFieldCount(), 4u);
  const char* const kExpected[] = {"first", "second", nullptr, "third"};
  for (std::size_t position = 1; position <= 4; ++position) {
    SCOPED_TRACE(position);
    if (kExpected[position - 1] == nullptr) continue;
    EXPECT_EQ(list.GetFieldID(position), kFieldUserListEntry);
    char buffer[16] = {};
    const std::size_t n = list.ReadField(position, 0, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, n), kExpected[position - 1]);
  }
  // GetFieldIndex gives the first position, counted from 1, that holds the id, or 0 when the id is
  // absent.
  EXPECT_EQ(list.GetFieldIndex(kFieldUserListEntry), 1u);
  EXPECT_EQ(list.GetFieldIndex(kFieldUserId), 3u);
  EXPECT_EQ(list.GetFieldIndex(kFieldFileName), 0u);
  EXPECT_EQ(list.GetFieldID(0), 0);
  EXPECT_EQ(list.GetFieldID(5), 0);

  // ReadField from an offset, at and past the end.
  char part[3] = {};
  // Offset 3 in "second" leaves "ond", which fits the 3-byte buffer exactly. Offset 6 equals the
  // length and gives 0, as does position 5, which is past the end.
  EXPECT_EQ(list.ReadField(2, 3, part, sizeof part), 3u);
  EXPECT_EQ(std::string(part, 3), "ond");
  EXPECT_EQ(list.ReadField(2, 6, part, sizeof part), 0u);
  EXPECT_EQ(list.ReadField(5, 0, part, sizeof part), 0u);
}

TEST(UFieldData, ManyFieldsFoundById) {
  // Past the scan limit the index sorts by id; adding after a read rebuilds it.
  UFieldData list;
  // Ids are added from 40 down to 1, so id 40 sits at position 1 and id 1 at position 40. The
  // duplicate 20 lands at 41, but lookups return the earlier field.
  for (std::uint16_t id = 40; id >= 1; --id) list.AddInteger(id, id * 1000u);
  list.AddInteger(20, 1);                  // a second field 20
  EXPECT_EQ(list.GetInteger(20), 20000u);  // the first one added
  EXPECT_EQ(list.GetInteger(20), 20000u);  // again, from the cache
  EXPECT_EQ(list.GetFieldIndex(40), 1u);
  EXPECT_EQ(list.GetFieldIndex(1), 40u);
  EXPECT_EQ(list.GetInteger(41), 0u);
  // Id 41 was looked up and missed before this add; the read afterwards must still find it.
  list.AddInteger(41, 5);
  EXPECT_EQ(list.GetInteger(41), 5u);
  EXPECT_EQ(list.GetFieldCount(), 42u);
}

TEST(UFieldData, AddingLimitsAndErrors) {
  UFieldData list;
  // A size of 0 is a no-op and leaves only the 2-byte count.
  list.AddField(kFieldData, "x", 0);  // size 0 adds nothing
  EXPECT_EQ(list.GetFieldCount(), 0u);
  EXPECT_EQ(list.ByteLength(), 2u);

  const std::string largest(65535, 'a');
  list.AddString(kFieldData, largest);
  EXPECT_EQ(list.GetFieldSize(kFieldData), 65535u);

  // Id 0 and data of 65536 bytes are both refused. The checks after this show the refused adds
  // left the list as it was: one field of 2 + 4 + 65535 bytes in all.
  EXPECT_FRAMEWORK_ERROR(list.AddField(0, "x", 1), kErrClassProgram, kErrMissingObject);
  EXPECT_FRAMEWORK_ERROR(list.AddString(kFieldData, std::string(65536, 'b')), kErrClassProgram,
                         kErrFieldTooLarge);
  EXPECT_EQ(list.GetFieldCount(), 1u);
  EXPECT_EQ(list.ByteLength(), 2u + 4u + 65535u);

  // The count is 16 bits: a list with 65535 fields refuses one more instead of wrapping to 0.
  UFieldData full(Wire(0xFFFF, {}));
  EXPECT_FRAMEWORK_ERROR(full.AddInteger(kFieldUserId, 1), kErrClassProgram, kErrFieldTooLarge);
  EXPECT_EQ(full.GetData(), Wire(0xFFFF, {}));
}

TEST(UFieldData, ReserveAndCopyFromItself) {
  UFieldData list;
  std::uint8_t* data = list.ReserveField(kFieldRefNum, 4);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Bytes(data, data + 4), Bytes(4, 0));
  data[0] = 1, data[3] = 4;
  // A size of 0 returns null and adds nothing, which is why the list ends with three fields.
  EXPECT_EQ(list.ReserveField(kFieldRefNum, 0), nullptr);
  list.AddField(kFieldFileSize, nullptr, 2);  // reserves as well

  // Copying a field of the list into the same list survives the buffer moving.
  const std::span<const std::uint8_t> ref = list.GetFieldBytes(kFieldRefNum);
  list.AddField(kFieldData, ref.data(), ref.size());
  EXPECT_EQ(list.GetData(), Wire(3, {{kFieldRefNum, {1, 0, 0, 4}},
                                     {kFieldFileSize, {0, 0}},
                                     {kFieldData, {1, 0, 0, 4}}}));
}

TEST(UFieldData, ClearAndSetData) {
  UFieldData list;
  list.AddInteger(kFieldUserId, 3);
  EXPECT_EQ(list.GetFieldCount(), 1u);
  // Clear drops the fields together with the lookup state, so the old id is no longer found.
  list.Clear();
  EXPECT_EQ(list.GetFieldCount(), 0u);
  EXPECT_EQ(list.GetInteger(kFieldUserId), 0u);
  list.AddInteger(kFieldUserIcon, 9);
  EXPECT_EQ(list.GetData(), Wire(1, {{kFieldUserIcon, {0, 9}}}));

  // SetData replaces the whole buffer; the following add goes on from the received count, 1, to 2.
  list.SetData(Wire(1, {{kFieldUserId, {0, 5}}}));
  EXPECT_EQ(list.GetInteger(kFieldUserId), 5u);  // the old index and cache are gone
  EXPECT_EQ(list.GetInteger(kFieldUserIcon), 0u);

  // Appending to a received list counts on from its count.
  list.AddString(kFieldData, "ok");
  EXPECT_EQ(list.GetData(), Wire(2, {{kFieldUserId, {0, 5}}, {kFieldData, {'o', 'k'}}}));
}

}  // namespace
}  // namespace cvs
