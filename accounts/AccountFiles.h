// accounts/AccountFiles.h
// The account store's own low-level file helpers (the ban list file borrows them too): reading a
// file's first bytes, and replacing a file without ever leaving it half written. They stand in for the shared file layer
// until both are moved onto it; nothing else should use them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace cvs {

// Returns at most `maxBytes` bytes from the start of the file `file` (fewer when it is shorter).
// Raises (4, 103) when the file does not exist, the mapped error otherwise.
std::vector<std::uint8_t> ReadFileStart(const std::filesystem::path& file, std::size_t maxBytes);

// Writes `bytes` to the temporary file "<name>.tmp" in `folder` (created or truncated, with
// permission bits `mode`), flushes it to the disk and returns its location; the caller renames it
// into place. When writing fails the temporary file is removed and the mapped error is raised.
// REQUIRES: `folder` exists.
std::filesystem::path WriteTemporaryFile(const std::filesystem::path& folder, std::string_view name,
                                         std::span<const std::uint8_t> bytes, unsigned mode);

// Replaces the file `name` in `folder` by `bytes`: they go to the temporary file "<name>.tmp" in
// the same folder (created with permission bits `mode`), which is flushed to the disk and renamed
// over `name`. When any step fails the temporary file is removed, `name` keeps its old contents and
// the mapped error is raised. REQUIRES: `folder` exists.
void ReplaceFileContents(const std::filesystem::path& folder, std::string_view name,
                         std::span<const std::uint8_t> bytes, unsigned mode);

// Flushes the entries of `folder` (a new, renamed or removed item in it) to the disk. Best effort:
// failures are ignored, the change itself has been made.
void SyncFolder(const std::filesystem::path& folder);

}  // namespace cvs
