// protocol/UFieldData.cpp
#include "protocol/UFieldData.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "core/Coding.h"
#include "core/UError.h"

namespace cvs {

namespace {

// Each field head holds a 2-byte id followed by a 2-byte size.
constexpr std::size_t kFieldHeadSize = 4;  // id and size
// This is the largest value the 2-byte size of a field head can hold.
constexpr std::size_t kMaxFieldSize = 65535;
constexpr std::size_t kMaxFieldCount = 65535;
// Lists with at most this many fields are searched by scanning instead of through sorted keys.
constexpr std::size_t kScanLimit = 8;
// Clear keeps buffers and indexes up to these sizes for reuse and frees larger ones.
constexpr std::size_t kKeptBufferBytes = 64 * 1024;
constexpr std::size_t kKeptIndexEntries = 4096;
// Room a new list starts with, so that a typical reply is built without growing the buffer.
constexpr std::size_t kInitialListBytes = 128;

// A field of 5 or more bytes is read from its first 4 bytes, so 01 02 03 04 05 gives 0x01020304. A
// field of 3 bytes gives 0, like a missing field.
std::uint32_t IntegerOf(std::span<const std::uint8_t> data) {
  switch (data.size()) {
    case 0:
    case 3:
      return 0;
    case 1:
      return data[0];
    case 2:
      return GetUInt16BE(data.data());
    default:
      return GetUInt32BE(data.data());
  }
}

// clear() alone keeps the capacity, so a vector that has grown past `keep` is swapped with an
// empty one to release its memory.
template <class Vector>
void ClearKeeping(Vector& v, std::size_t keep) {
  if (v.capacity() > keep) {
    Vector().swap(v);
  } else {
    v.clear();
  }
}

}  // namespace

// No buffer is allocated here, so HasList stays false until EnsureList or ReserveField creates the
// 2-byte count.
UFieldData::UFieldData(std::size_t baseOffset) : base_(baseOffset) {}

UFieldData::UFieldData(std::vector<std::uint8_t> buffer, std::size_t baseOffset) {
  SetData(std::move(buffer), baseOffset);
}

void UFieldData::Clear() {
  ClearKeeping(buffer_, kKeptBufferBytes);
  ClearKeeping(offsets_, kKeptIndexEntries);
  ClearKeeping(byId_, kKeptIndexEntries);
  Invalidate();
}

void UFieldData::SetData(std::vector<std::uint8_t> buffer, std::size_t baseOffset) {
  // The check runs before anything is assigned, so the list's own state stays as it was when this
  // throws.
  if (baseOffset > buffer.size()) ThrowError(kErrClassProgram, kErrMissingObject);
  buffer_ = std::move(buffer);
  base_ = baseOffset;
  Invalidate();
}

void UFieldData::EnsureList() {
  if (HasList()) return;
  try {
    // The reserve is made only when the current capacity is too small, so a buffer kept by Clear
    // is reused.
    if (buffer_.capacity() < base_ + kInitialListBytes) buffer_.reserve(base_ + kInitialListBytes);
    // A buffer of exactly base_ + 1 bytes is cut back to base_, so the next resize zero-fills both
    // count bytes. For example, with base 20 and size 21 the buffer becomes 20 bytes and then 22,
    // with bytes 20 and 21 set to 0.
    buffer_.resize(base_);  // drops a stray byte after the base offset
    buffer_.resize(base_ + 2);
  } catch (const std::bad_alloc&) {
    ThrowError(kErrClassMemory, kErrOutOfMemory);
  }
  Invalidate();
}

const std::vector<std::uint8_t>& UFieldData::GetData() {
  EnsureList();
  return buffer_;
}

std::vector<std::uint8_t> UFieldData::TakeData() {
  EnsureList();
  // The returned buffer is moved out, so buffer_ becomes empty and HasList turns false, which
  // means a later read sees an empty list.
  Invalidate();
  return std::exchange(buffer_, {});
}

std::size_t UFieldData::ByteLength() const { return HasList() ? buffer_.size() - base_ : 2; }

std::uint8_t* UFieldData::ReserveField(std::uint16_t id, std::size_t size) {
  if (id == 0) ThrowError(kErrClassProgram, kErrMissingObject);
  // A size of 0 returns before the count check or EnsureList, so nothing is created for an empty
  // field.
  if (size == 0) return nullptr;
  if (size > kMaxFieldSize) ThrowError(kErrClassProgram, kErrFieldTooLarge);
  // The count is 0 when no list exists yet. EnsureList writes a 0 count in that case, so count + 1
  // stays correct.
  const std::size_t count = HasList() ? GetUInt16BE(buffer_.data() + base_) : 0;
  // The count is 16 bits: a 65536th field would wrap it to 0 and lose the whole list.
  if (count >= kMaxFieldCount) ThrowError(kErrClassProgram, kErrFieldTooLarge);

  EnsureList();
  const std::size_t head = buffer_.size();
  try {
    // resize zero-fills the new bytes, which is what makes a reserved field read as zeros until it
    // is filled.
    buffer_.resize(head + kFieldHeadSize + size);
  } catch (const std::bad_alloc&) {
    ThrowError(kErrClassMemory, kErrOutOfMemory);
  }
  // The count is raised only after the growth has succeeded. For example, adding id 101 with 3
  // bytes to an empty list at base 0 gives 00 01, then 00 65 00 03, then the 3 data bytes, with
  // the data starting at offset 6.
  PutUInt16BE(buffer_.data() + base_, static_cast<std::uint16_t>(count + 1));
  PutUInt16BE(buffer_.data() + head, id);
  PutUInt16BE(buffer_.data() + head + 2, static_cast<std::uint16_t>(size));
  Invalidate();
  return buffer_.data() + head + kFieldHeadSize;
}

UFieldData& UFieldData::AddField(std::uint16_t id, const void* data, std::size_t size) {
  // The bytes may come from this buffer, which growing moves: remember where they were.
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // ReserveField may reallocate buffer_, so a source pointer inside the buffer is kept as an
  // offset and rebuilt after the growth.
  const bool own = bytes != nullptr && !buffer_.empty() && bytes >= buffer_.data() &&
                   bytes < buffer_.data() + buffer_.size();
  const std::size_t ownOffset = own ? static_cast<std::size_t>(bytes - buffer_.data()) : 0;

  std::uint8_t* target = ReserveField(id, size);
  if (target != nullptr && bytes != nullptr) {
    // With a null `data` the reserved zero bytes are left as they are.
    std::memcpy(target, own ? buffer_.data() + ownOffset : bytes, size);
  }
  return *this;
}

UFieldData& UFieldData::AddInteger(std::uint16_t id, std::uint32_t value) {
  std::uint8_t bytes[4];
  // For example, 65535 is stored as FF FF, and 70000 is stored as 00 01 11 70. A negative value
  // cast to unsigned takes 4 bytes.
  if (value < 0x10000) {
    PutUInt16BE(bytes, static_cast<std::uint16_t>(value));
    return AddField(id, bytes, 2);
  }
  PutUInt32BE(bytes, value);
  return AddField(id, bytes, 4);
}

UFieldData& UFieldData::AddString(std::uint16_t id, std::string_view text) {
  if (text.empty()) return *this;
  return AddField(id, text.data(), text.size());
}

void UFieldData::AddCString(std::uint16_t id, const char* text) {
  if (text == nullptr) return;
  AddString(id, std::string_view(text));
}

void UFieldData::BuildIndex() const {
  try {
    offsets_.clear();
    byId_.clear();
    std::size_t end = 2;
    const std::size_t n = buffer_.size() - base_;
    // A list with only its count has no fields, so the walk starts only at 3 or more bytes. The
    // index then holds just the end offset 2.
    if (n >= 3) {
      const std::uint8_t* list = buffer_.data() + base_;
      const std::size_t count = GetUInt16BE(list);
      // The reservation is bounded by how many heads the bytes could hold, so a damaged count of
      // 65535 in a short buffer does not reserve 65536 entries.
      offsets_.reserve(std::min(count, n / kFieldHeadSize) + 1);
      for (std::size_t i = 0; i < count; ++i) {
        // `end` never exceeds n, so these subtractions cannot wrap. Either break ignores the
        // damaged tail.
        if (n - end < kFieldHeadSize) break;
        const std::size_t size = GetUInt16BE(list + end + 2);
        if (n - end - kFieldHeadSize < size) break;
        offsets_.push_back(end);
        end += kFieldHeadSize + size;
      }
      const std::size_t found = offsets_.size();
      if (found > kScanLimit) {
        byId_.resize(found);
        for (std::size_t i = 0; i < found; ++i) {
          // The id is placed in the high 16 bits so that sorting orders the keys by id and then by
          // position, and lower_bound finds the first field of an id. For example, ids 7, 3, 7
          // give the keys 0x00030001, 0x00070000 and 0x00070002. The index fits in 16 bits because
          // the count is 16 bits.
          byId_[i] = (std::uint32_t{GetUInt16BE(list + offsets_[i])} << 16) |
                     static_cast<std::uint32_t>(i);
        }
        std::sort(byId_.begin(), byId_.end());
      }
    }
    offsets_.push_back(end);
  } catch (const std::bad_alloc&) {
    // After a failure indexed_ stays false, so the next read rebuilds the index instead of using a
    // partial one.
    offsets_.clear();
    byId_.clear();
    ThrowError(kErrClassMemory, kErrOutOfMemory);
  }
  indexed_ = true;
  // Positions may have shifted, so the lookup cache from before the rebuild is dropped.
  cacheValid_ = false;
}

std::size_t UFieldData::GetFieldCount() const {
  if (!HasList()) return 0;
  EnsureIndex();
  // The last entry of offsets_ is the end offset, not a field, so it is not counted.
  return offsets_.size() - 1;
}

std::size_t UFieldData::Find(std::uint16_t id) const {
  const std::size_t count = GetFieldCount();
  if (count == 0) return kNotFound;
  // The cache is checked only after GetFieldCount, which may rebuild the index and clear the
  // cache. A cached kNotFound is also returned here, so a repeated miss skips the search.
  if (cacheValid_ && cachedId_ == id) return cachedIndex_;

  std::size_t index = kNotFound;
  if (byId_.empty()) {
    const std::uint8_t* list = buffer_.data() + base_;
    for (std::size_t i = 0; i < count; ++i) {
      if (GetUInt16BE(list + offsets_[i]) == id) {
        index = i;
        break;
      }
    }
  } else {
    const std::uint32_t key = std::uint32_t{id} << 16;
    const auto it = std::lower_bound(byId_.begin(), byId_.end(), key);
    // The low 16 bits of the key are the field's 0-based position in the order of adding.
    if (it != byId_.end() && (*it >> 16) == id) index = *it & 0xFFFFu;
  }
  cacheValid_ = true;
  cachedId_ = id;
  cachedIndex_ = index;
  return index;
}

std::span<const std::uint8_t> UFieldData::DataAt(std::size_t index) const {
  const std::uint8_t* head = buffer_.data() + base_ + offsets_[index];
  // BuildIndex has already checked that this size fits inside the buffer.
  return {head + kFieldHeadSize, GetUInt16BE(head + 2)};
}

std::span<const std::uint8_t> UFieldData::GetFieldBytes(std::uint16_t id) const {
  const std::size_t index = Find(id);
  if (index == kNotFound) return {};
  return DataAt(index);
}

std::span<const std::uint8_t> UFieldData::GetFieldBytesAt(std::size_t position) const {
  if (position == 0 || position > GetFieldCount()) return {};
  return DataAt(position - 1);
}

std::size_t UFieldData::GetFieldIndex(std::uint16_t id) const {
  const std::size_t index = Find(id);
  return index == kNotFound ? 0 : index + 1;
}

std::size_t UFieldData::GetFieldSize(std::uint16_t id) const { return GetFieldBytes(id).size(); }

std::size_t UFieldData::GetField(std::uint16_t id, void* out, std::size_t capacity) const {
  const std::span<const std::uint8_t> data = GetFieldBytes(id);
  // A field longer than `capacity` is cut off without any signal, and only the returned count
  // shows the truncation.
  const std::size_t n = std::min(data.size(), capacity);
  if (n != 0) std::memcpy(out, data.data(), n);
  return n;
}

std::uint32_t UFieldData::GetInteger(std::uint16_t id) const {
  return IntegerOf(GetFieldBytes(id));
}

std::string UFieldData::GetString(std::uint16_t id, std::size_t capacity) const {
  if (capacity == 0) return {};
  const std::span<const std::uint8_t> data = GetFieldBytes(id);
  // One byte of capacity is kept back, as a length-prefixed string would need it. With capacity
  // 32, at most 31 bytes are returned.
  return std::string(reinterpret_cast<const char*>(data.data()),
                     std::min(data.size(), capacity - 1));
}

void UFieldData::GetCString(std::uint16_t id, char* out, std::size_t capacity) const {
  if (capacity == 0) return;
  const std::span<const std::uint8_t> data = GetFieldBytes(id);
  const std::size_t n = std::min(data.size(), capacity - 1);
  if (n != 0) std::memcpy(out, data.data(), n);
  // The terminator is written even when the field is missing, so `out` always holds a valid string
  // when capacity is at least 1.
  out[n] = '\0';
}

std::uint16_t UFieldData::GetFieldID(std::size_t position) const {
  if (position == 0 || position > GetFieldCount()) return 0;
  return GetUInt16BE(buffer_.data() + base_ + offsets_[position - 1]);
}

std::size_t UFieldData::ReadField(std::size_t position, std::size_t offset, void* out,
                                  std::size_t capacity) const {
  const std::span<const std::uint8_t> data = GetFieldBytesAt(position);
  if (offset >= data.size()) return 0;
  // For example, a 10-byte field read at offset 6 with capacity 8 copies the 4 remaining bytes.
  const std::size_t n = std::min(data.size() - offset, capacity);
  if (n != 0) std::memcpy(out, data.data() + offset, n);
  return n;
}

std::uint32_t UFieldData::GetIntegerAt(std::size_t position) const {
  // A bad position gives an empty span, which IntegerOf turns into 0.
  return IntegerOf(GetFieldBytesAt(position));
}

}  // namespace cvs
