// files/PathRecord.h
// The path record a client sends to name a folder in its file tree. Big-endian:
//   offset 0, 2 bytes: level count N
//   then per level: 2 reserved bytes (ignored), 1 length byte L, L name bytes.
// Parsing is pure: it never touches the file system.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace cvs {

// Bytes of a path record a handler looks at; bytes beyond are not seen.
inline constexpr std::size_t kMaxPathRecordSize = 2048;
// A record shorter than this denotes the root, whatever its count says.
inline constexpr std::size_t kMinPathRecordSize = 6;

// Returns the level names of `record`, in order, as views into `record` (they live as long as
// the record's bytes). Only the first kMaxPathRecordSize bytes are read. A record shorter than
// kMinPathRecordSize bytes or with a count of 0 gives no levels (the root). Reading stops
// early, without failing, at the first level whose reserved bytes reach the end of the record,
// whose length byte is 0, or whose name would run past the end; the levels read so far count.
// Name bytes are returned unchanged. Never raises.
std::vector<std::string_view> ParsePathRecord(std::string_view record);

}  // namespace cvs
