// files/UFileSys.h
// The file layer: turns a client's path record and names into locations inside its file root,
// classifies items and performs the file-system operations the file and transfer handlers use.
//
// Aliases are symbolic links whose names end in ".lnk" (ASCII case ignored, at least 5 bytes).
// A chain of such links is followed up to kMaxAliasHops links; a longer chain, a loop, a missing
// target or a ".lnk" item that is no symbolic link (a plain file) is an unattached alias. A real
// folder whose name ends in ".lnk" is a folder. Other symbolic links (placed by an
// administrator) are followed by the system without notice.
//
// Containment: no name or path record a client sends can lead outside the root it is resolved
// against. Levels containing ".." are skipped, "/" and "\" in levels become "-", levels holding a
// zero byte make resolution fail, names with "/", "\", ":" or a zero byte, the name "..", names
// ending in "." and the empty name are refused (119). Only aliases lead elsewhere.
//
// Every operation that fails in the system raises the framework error of MapSystemError
// (files/FileSysErrors.h) with the system's error number as the extra value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/DateRecord.h"
#include "files/TypeCreator.h"
#include "files/UFileRef.h"

namespace cvs {

// Longest chain of aliases followed before the alias counts as unattached.
inline constexpr int kMaxAliasHops = 16;
// Longest location a rename may produce (RenameItem).
inline constexpr std::size_t kMaxRenamedLocationLength = 248;

// ---- Resolving names ----

// Expectations of ResolveItem: a set of these flags. Each check has a quiet form (the result
// is none) and a raising form (a framework error of class 4).
using ResolveExpect = std::uint32_t;
inline constexpr ResolveExpect kExpectParentExistsQuiet = 1u << 0;  // none when kind 0
inline constexpr ResolveExpect kExpectExists = 1u << 1;             // 102 (103 file, 104 folder)
inline constexpr ResolveExpect kExpectExistsQuiet = 1u << 2;        // none when kind 0 or 1
inline constexpr ResolveExpect kExpectNotExists = 1u << 3;          // 115
inline constexpr ResolveExpect kExpectNotExistsQuiet = 1u << 4;
inline constexpr ResolveExpect kExpectFile = 1u << 5;  // 124 when the kind is not 2
inline constexpr ResolveExpect kExpectFileQuiet = 1u << 6;
inline constexpr ResolveExpect kExpectFolder = 1u << 7;  // 125 when the kind is not 3
inline constexpr ResolveExpect kExpectFolderQuiet = 1u << 8;
// Replace an alias by its target; a missing last component is also looked up with ".lnk"
// appended. An unattached alias gives none with kExpectExistsQuiet, else raises 128.
inline constexpr ResolveExpect kExpectFollowAliases = 1u << 9;

// Returns the reference of the item named by `pathRecord` (raw bytes of field 202/212, see
// files/PathRecord.h) and `name` (field 201), relative to `root`:
//  - with a name, every level leads to a folder and the name is the item in the last one;
//  - without a name, the last level is the name; with no levels the result is the root itself.
// Levels: "/" and "\" become "-"; a level containing ".." adds nothing; a level ending in
// ".lnk" that is an alias is replaced by its target, which must be a folder. When a level does
// not lead to an existing folder, a level holds a zero byte, or the location would exceed
// kMaxLocationLength, the result is none if `expect` holds kExpectParentExistsQuiet or
// kExpectExistsQuiet, else the error 104 is raised.
// Name: raises 119 when it is empty, holds "/", "\", ":" or a zero byte, is "..", or ends in
// "."; a leading "." is used as "-".
// Then the expectations are applied in this order: follow aliases, parent exists, exists, not
// exists, file, folder. Without kExpectFollowAliases an alias stays an alias (the reference
// names the ".lnk" item). REQUIRES: root.location is not empty.
std::optional<UFileRef> ResolveItem(const UFileRef& root, std::string_view pathRecord,
                                    std::optional<std::string_view> name, ResolveExpect expect);

// Returns the folder `name` directly inside `parent`, following aliases (also "name.lnk"), or
// none when it (or `parent`) does not exist or is not a folder. Raises 119 for a bad name (as
// ResolveItem). This is how an account's own "Files" root is found.
std::optional<UFileRef> FindFolder(const UFileRef& parent, std::string_view name);

// Returns the kind of the item `ref` names. An alias (kinds 4 and 5) is resolved and `ref` is
// changed in place to its target; for an unattached alias (kind 6) `ref` is unchanged.
// Never raises for a missing item (kinds 0 and 1).
ItemKind GetItemKind(UFileRef& ref);

// Returns the kind of `ref` like GetItemKind but never changes it.
ItemKind PeekItemKind(const UFileRef& ref);

// ---- Information ----

// Returns the type and creator derived from the last component of the location (the item need
// not exist). Never raises.
STypeCreator GetTypeAndCreator(const UFileRef& ref);

// Returns the size of the item's data, the low 32 bits of it for files of 4 GiB and more.
// An alias (".lnk" name) is not followed. Raises the mapped error (ENOENT -> 103).
std::uint32_t GetDataSize(const UFileRef& ref);

struct SMyItemDates {
  SMyDateRecord created;  // birth time where the file system keeps one, else modification
  SMyDateRecord modified;
};

// Returns the creation and modification dates of the item. An alias (".lnk" name) is not
// followed. Raises the mapped error (ENOENT -> 102).
SMyItemDates GetItemDates(const UFileRef& ref);

// Returns the free bytes available to the server on the disk of `folder`; when it does not
// exist, its nearest existing enclosing folder is asked. Raises the mapped error.
std::uint64_t GetFreeSpace(const UFileRef& folder);

// Returns true when the volume of `folder` is mounted read-only; false also when it cannot be
// told. Never raises.
bool IsVolumeReadOnly(const UFileRef& folder);

// ---- Changes ----

// Renames the item to `newName` in its folder and points `ref` at the new name. An alias is
// renamed itself. Raises 119 for a name ResolveItem refuses, 130 when (length of the folder's
// location + 1 + length of `newName`) exceeds kMaxRenamedLocationLength, 131 when the item is a
// folder and the longest location inside it would exceed that after the rename, 115 when an
// item of that name exists (it is never replaced), else the mapped error. Renaming to the
// current name does nothing.
void RenameItem(UFileRef& ref, std::string_view newName);

// Moves the item, keeping its name, into `destFolder` in one step and points `ref` at its new
// location. Raises 122 when the item is a folder and `destFolder` is that folder or lies inside
// it, 115 when the name exists there (never replaced), 129 across disks, else the mapped error.
void MoveItem(UFileRef& ref, const UFileRef& destFolder);

// Moves the item (a folder with everything in it) into the folder `trashFolder`, created
// (0700) when missing, under its own name or, when that is taken, under the name followed by
// " 2", " 3", ... (cut so that it stays within 255 bytes). Nothing is done when the item has
// vanished. Raises 122 when the item is a folder holding `trashFolder`, 115 when no free name
// is found, else the mapped error (for example 129 when the trash lies on another disk, 104
// when `trashFolder` is no folder).
void DeleteItem(const UFileRef& ref, const std::string& trashFolder);

// Returns the trash folder of a program folder: "<programFolder>/Trash".
std::string TrashFolderLocation(std::string_view programFolder);

enum class FolderAccess : std::uint8_t {
  kShared,   // readable as the process's umask allows
  kPrivate,  // readable only by the server's account (0700)
};

// Creates one folder. Raises 115 when an item of that name exists, else the mapped error.
void CreateFolder(const UFileRef& ref, FolderAccess access = FolderAccess::kShared);

// Creates an empty file. Raises 115 when an item of that name exists (a symbolic link is never
// followed), else the mapped error.
void CreateFile(const UFileRef& ref);

// Writes an alias to `item`: a symbolic link holding the item's absolute location, at
// `aliasLocation` with ".lnk" appended unless it ends in ".lnk" already (any case). An alias of
// an alias points at the first alias. Raises 115 when that name exists (nothing is written), 104
// when the location would be too long, else the mapped error.
void MakeAlias(std::string_view aliasLocation, const UFileRef& item);

// ---- Start-up ----

struct SMyStartupFolders {
  UFileRef users;  // account folders; created 0700
  UFileRef files;  // the shared file tree
  UFileRef news;   // the threaded news tree
};

// Resolves "Users", "Files" and "News" in `programFolder`, following aliases (also
// "<name>.lnk"), and creates each one that is missing. Raises 125 when one of them is not a
// folder, 104 when `programFolder` is not a folder, 128 for an unattached alias, else the
// mapped error of creating it.
SMyStartupFolders OpenStartupFolders(std::string_view programFolder);

}  // namespace cvs
