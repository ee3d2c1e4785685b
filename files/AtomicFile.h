// files/AtomicFile.h
// Whole-file reads and writes for files that hold state: a write never leaves the file half
// written (temporary file in the same folder, flushed, renamed over, folder flushed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "files/FileSysErrors.h"

namespace cvs {

// Returns at most `maxBytes` bytes from the start of `file` (fewer when it is shorter).
// Raises (4, missingCode) when the file does not exist, the mapped error (ThrowSystemError)
// otherwise.
std::vector<std::uint8_t> ReadFileStart(const std::filesystem::path& file, std::size_t maxBytes,
                                        std::uint16_t missingCode = kErrNoSuchFile);

// Writes `bytes` to the temporary file "<file>.tmp" beside `file` (created or truncated, never
// through a symbolic link, with permission bits `mode`), flushes it to the disk and returns its
// location; the caller renames it into place. When writing fails the temporary file is removed
// and the mapped error is raised. REQUIRES: the folder of `file` exists.
std::filesystem::path WriteTemporaryFile(const std::filesystem::path& file,
                                         std::span<const std::uint8_t> bytes, unsigned mode);

// Replaces `file` by `bytes`: they go to WriteTemporaryFile(file, bytes, mode), which is renamed
// over `file`, and the folder is flushed. When any step fails the temporary file is removed,
// `file` keeps its old contents and the mapped error is raised. The new file has the
// permission bits `mode` (0600 for files holding secrets). REQUIRES: the folder of `file` exists.
void WriteFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                         unsigned mode);
// The same for bytes held in a text.
void WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, unsigned mode);

// Flushes the entries of `folder` (a new, renamed or removed item in it) to the disk. Best effort:
// failures are ignored, the change itself has been made.
void SyncFolder(const std::filesystem::path& folder);

}  // namespace cvs
