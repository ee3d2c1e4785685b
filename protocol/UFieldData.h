// protocol/UFieldData.h
// The field list: the parameters of a transaction as an ordered list of numbered fields, each a
// run of 1 to 65535 bytes. Its in-memory form is exactly its wire form, so a received
// transaction's data is read in place and a built list is sent unchanged:
//
//   offset 0: field count (2 bytes), then for each field: id (2), size L (2), L data bytes.
//
// All integers are big-endian. An empty list is the two bytes 00 00. Ids are never 0 when added;
// the same id may occur several times (user lists, file lists), kept in the order of adding.
//
// The list may start at a base offset inside its buffer, so that a transaction header can sit in
// front of it and header plus data go out as one buffer. Every offset and length below counts
// from the list's start unless it says "buffer".
//
// Reading indexes the list on first access after a change: one pass over the fields records
// where each starts, and reads by id then cost a binary search (a scan for short lists), with
// the last id looked up cached. A damaged tail is ignored: the count is read only when the list
// has at least 3 bytes, and the walk stops before a field whose 4-byte head or whose data would
// run past the buffer's end, or after `count` fields. So damaged data never causes a read outside
// the buffer. Adding a field discards the index; it is rebuilt on the next read.
//
// Integer fields: AddInteger stores 2 bytes when the value, as unsigned 32-bit, is below 65536,
// else 4 bytes (so negative values take 4). Reading gives: 1 byte → that byte; 2 → the 16-bit
// value; 4 → the 32-bit value; more than 4 → the value of the first 4 bytes; 3, 0 or missing → 0.
//
// Text fields hold the characters without length byte or terminator. Texts are bytes.
//
// Errors: allocation failure raises (kErrClassMemory, kErrOutOfMemory). A list is used by one
// thread at a time; reads are const but update the internal index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cvs {

class UFieldData {
 public:
  // An empty list that will start at `baseOffset` in its buffer. The bytes before it are zero
  // when the buffer is created (by the first AddField or GetData) and are the caller's.
  explicit UFieldData(std::size_t baseOffset = 0);
  // A list over `buffer`, starting at `baseOffset`; the list takes the buffer over.
  // Raises (kErrClassProgram, kErrMissingObject) when baseOffset > buffer.size().
  explicit UFieldData(std::vector<std::uint8_t> buffer, std::size_t baseOffset = 0);

  UFieldData(UFieldData&&) noexcept = default;
  UFieldData& operator=(UFieldData&&) noexcept = default;
  UFieldData(const UFieldData&) = delete;
  UFieldData& operator=(const UFieldData&) = delete;
  ~UFieldData() = default;

  // --- Whole buffer ------------------------------------------------------------------------------

  // Drops buffer and index; the list is empty again, keeping its base offset. Memory of a
  // moderate size is kept for reuse.
  void Clear();
  // Drops what the list held and takes over `buffer`, whose list starts at `baseOffset`.
  // Raises (kErrClassProgram, kErrMissingObject) when baseOffset > buffer.size(); the list is
  // then unchanged.
  void SetData(std::vector<std::uint8_t> buffer, std::size_t baseOffset = 0);
  // Returns the whole buffer (base offset included), first writing the 2-byte empty list when
  // there is no list yet. Borrowed: valid until the next change of the list.
  const std::vector<std::uint8_t>& GetData();
  // Returns the whole buffer as GetData does and leaves the list empty (same base offset).
  std::vector<std::uint8_t> TakeData();
  // Returns the list's length on the wire (2 for an empty list), not counting the base offset.
  std::size_t ByteLength() const;
  std::size_t BaseOffset() const { return base_; }
  // The list's wire bytes (from the base offset on); empty when no list was built yet, which
  // stands for the empty list 00 00. Borrowed: valid until the next change of the list.
  std::span<const std::uint8_t> Bytes() const {
    if (!HasList()) return {};
    return std::span<const std::uint8_t>(buffer_).subspan(base_);
  }

  // --- Adding ------------------------------------------------------------------------------------

  // Appends a field with `size` bytes from `data` and returns *this. Size 0 adds nothing.
  // A null `data` with a nonzero size reserves the field: its bytes are zero, to be filled in
  // place (see ReserveField). `data` may point into this list's own buffer.
  // Raises (kErrClassProgram, kErrMissingObject) for id 0, (kErrClassProgram, kErrFieldTooLarge)
  // for a size above 65535 or when the list already holds 65535 fields; the list is then
  // unchanged.
  UFieldData& AddField(std::uint16_t id, const void* data, std::size_t size);
  // Appends a field of `size` zero bytes and returns where its data starts, to be filled by the
  // caller; nullptr when size is 0 (nothing added). The pointer is borrowed: valid until the
  // next change of the list. Raises as AddField.
  std::uint8_t* ReserveField(std::uint16_t id, std::size_t size);
  // Appends `value` as an integer field (2 or 4 bytes, see above). Raises as AddField.
  UFieldData& AddInteger(std::uint16_t id, std::uint32_t value);
  // Appends the characters of `text` (the text of a length-prefixed string); nothing when empty.
  // Raises as AddField.
  UFieldData& AddString(std::uint16_t id, std::string_view text);
  // Appends the characters of a zero-terminated string without the terminator; nothing when
  // `text` is null or empty. Raises as AddField.
  void AddCString(std::uint16_t id, const char* text);

  // --- Reading by id (with several fields of one id: the first one added) ------------------------

  // Returns the size of field `id`, 0 when missing.
  std::size_t GetFieldSize(std::uint16_t id) const;
  // Copies min(size, capacity) bytes of field `id` to `out` and returns that count; 0 when
  // missing. REQUIRES: `out` holds `capacity` bytes.
  std::size_t GetField(std::uint16_t id, void* out, std::size_t capacity) const;
  // Returns field `id` read by the integer rule above; 0 when missing.
  std::uint32_t GetInteger(std::uint16_t id) const;
  // Returns at most capacity - 1 leading bytes of field `id` (as a length-prefixed string of
  // `capacity` bytes would hold them); empty when missing or when capacity is 0.
  std::string GetString(std::uint16_t id, std::size_t capacity) const;
  // Copies at most capacity - 1 leading bytes of field `id` to `out` and terminates them with 0;
  // writes just the 0 when missing and nothing when capacity is 0.
  // REQUIRES: `out` holds `capacity` bytes.
  void GetCString(std::uint16_t id, char* out, std::size_t capacity) const;
  // Returns the data of field `id` (empty when missing). Borrowed: valid until the next change.
  std::span<const std::uint8_t> GetFieldBytes(std::uint16_t id) const;
  // Returns the 1-based position of field `id`, 0 when missing.
  std::size_t GetFieldIndex(std::uint16_t id) const;

  // --- Reading by position (1-based, in the order of adding) -------------------------------------

  // Returns the number of readable fields.
  std::size_t GetFieldCount() const;
  // Returns the id of the field at `position`; 0 when position is 0 or beyond the count.
  std::uint16_t GetFieldID(std::size_t position) const;
  // Copies at most `capacity` bytes of the field at `position`, starting `offset` bytes into it,
  // and returns that count; 0 for a bad position or when offset is at or beyond its size.
  // REQUIRES: `out` holds `capacity` bytes.
  std::size_t ReadField(std::size_t position, std::size_t offset, void* out,
                        std::size_t capacity) const;
  // Returns the field at `position` read by the integer rule above; 0 for a bad position.
  std::uint32_t GetIntegerAt(std::size_t position) const;
  // Returns the data of the field at `position` (empty for a bad position). Borrowed: valid
  // until the next change.
  std::span<const std::uint8_t> GetFieldBytesAt(std::size_t position) const;

 private:
  static constexpr std::size_t kNotFound = ~std::size_t{0};

  bool HasList() const { return buffer_.size() >= base_ + 2; }
  void EnsureList();
  void Invalidate() {
    indexed_ = false;
    cacheValid_ = false;
  }
  void EnsureIndex() const {
    if (!indexed_) BuildIndex();
  }
  void BuildIndex() const;
  // Returns the 0-based index of the first field `id`, or kNotFound.
  std::size_t Find(std::uint16_t id) const;
  // Returns the data of the field at 0-based `index`. REQUIRES: index < GetFieldCount().
  std::span<const std::uint8_t> DataAt(std::size_t index) const;

  std::vector<std::uint8_t> buffer_;
  std::size_t base_ = 0;

  // The index, valid while indexed_: the offset of each readable field's head from the list
  // start, then the end offset after the last one; for longer lists also (id << 16 | index)
  // keys in ascending order.
  mutable bool indexed_ = false;
  mutable std::vector<std::size_t> offsets_;
  mutable std::vector<std::uint32_t> byId_;
  mutable bool cacheValid_ = false;
  mutable std::uint16_t cachedId_ = 0;
  mutable std::size_t cachedIndex_ = kNotFound;
};

}  // namespace cvs
