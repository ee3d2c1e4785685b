// files/ListFolder.h
// Folder listings as the file-list handler and the folder walker use them. A listing is built
// completely in memory before the caller sees it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/TypeCreator.h"
#include "files/UFileRef.h"
#include "files/UFileSys.h"

namespace cvs {

struct SMyFolderEntry {
  std::string name;        // at most 255 bytes, as the file system holds it
  STypeCreator codes;      // "fldr"/0 for folders, "alis"/0 for aliases not followed
  std::uint32_t size = 0;  // file: data size (low 32 bits); folder: item count; alias: 0
  SMyItemDates dates;
  std::uint16_t flags = 0;  // always 0: no entry is invisible
};

// Returns the entries of `folder` in the order the file system returns them, "." and ".."
// left out. Folders give their item count (0 when it cannot be counted); aliases without
// `followAliases` give "alis", 0 and the link's dates; with it, the target's codes, size and
// dates, or "alis", 0 and the link's dates when the alias is unattached; a folder target gives
// "fldr" and its item count. An entry that vanishes while listed is left out.
// Raises the mapped error when the folder cannot be read (ENOENT -> 104).
std::vector<SMyFolderEntry> ListFolder(const UFileRef& folder, bool followAliases);

// Returns the number of entries directly inside the folder at `location`, hidden ones
// included. Raises the mapped error when it cannot be read (ENOENT -> 104).
std::uint32_t CountFolderItems(const std::string& location);

}  // namespace cvs
