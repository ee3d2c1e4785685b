// files/ResolveItem.cpp
// Turning path records and names into locations, and classifying items.
#include <utility>

#include "files/FileSysErrors.h"
#include "files/FsDetail.h"
#include "files/PathRecord.h"
#include "files/UFileSys.h"
#include "files/ValidName.h"

namespace cvs {
namespace {

using fsdetail::KindAt;

// Raises 119 unless `name` is a name a client may give to an item.
void CheckItemName(std::string_view name) {
  if (!IsAcceptableItemName(name)) ThrowFileSysError(kErrBadName);
}

// Appends one path level to `location`. Returns false when the path cannot go on.
bool AppendLevel(std::string& location, std::string_view level) {
  // A level containing ".." anywhere is skipped instead of refused, so the levels "a", "..", "b"
  // give root/a/b.
  if (level.find("..") != std::string_view::npos) return true;  // adds nothing
  if (level.find('\0') != std::string_view::npos) return false;
  // The added "/" is counted, and a result of exactly kMaxLocationLength bytes is allowed.
  if (location.size() + 1 + level.size() > kMaxLocationLength) return false;
  const std::size_t start = location.size() + 1;
  location.push_back('/');
  // Separators inside a level become "-", so "x/y" adds the single component "x-y".
  for (const char c : level) location.push_back(c == '\\' || c == '/' ? '-' : c);
  // A level with an alias name must lead to a folder. An alias to a folder replaces the whole
  // location with its target, and later levels are appended to that target. A real folder with
  // such a name is kept, and anything else ends the path.
  if (IsAliasName(std::string_view(location).substr(start))) {
    std::string target;
    const ItemKind kind = KindAt(location, &target);
    if (kind == ItemKind::kAliasToFolder) {
      location = std::move(target);
    } else if (kind != ItemKind::kFolder) {
      return false;
    }
  }
  return true;
}

bool IsFolder(const std::string& location) {
  const std::optional<fsdetail::SMyStat> st = fsdetail::StatAt(location, true);
  return st && st->isFolder;
}

}  // namespace

// Without an explicit name, the last level serves as the name and only the levels before it are
// walked as folders. A failure in the folder chain returns none under either quiet flag and raises
// kErrNoSuchFolder otherwise. The checks after that run in a fixed order (existence, then file,
// then folder), and the first flag that matches decides the result.
std::optional<UFileRef> ResolveItem(const UFileRef& root, std::string_view pathRecord,
                                    std::optional<std::string_view> name, ResolveExpect expect) {
  const std::vector<std::string_view> levels = ParsePathRecord(pathRecord);
  std::size_t folderLevels = levels.size();
  if (!name && !levels.empty()) {
    name = levels.back();
    --folderLevels;
  }

  std::string location;
  location.reserve(kMaxLocationLength + 1);
  location = root.location;
  bool ok = !location.empty() && location.size() <= kMaxLocationLength;
  for (std::size_t i = 0; ok && i < folderLevels; ++i) ok = AppendLevel(location, levels[i]);
  ok = ok && IsFolder(location);
  if (ok && name) {
    CheckItemName(*name);
    if (location.size() + 1 + name->size() > kMaxLocationLength) {
      ok = false;
    } else {
      location.push_back('/');
      // A leading "." in the name becomes "-", so ".profile" names "-profile".
      location.push_back((*name)[0] == '.' ? '-' : (*name)[0]);
      location.append(name->substr(1));
    }
  }
  if (!ok) {
    if (expect & (kExpectParentExistsQuiet | kExpectExistsQuiet)) return std::nullopt;
    ThrowFileSysError(kErrNoSuchFolder);
  }

  std::string target;
  ItemKind kind = KindAt(location, &target);
  if (expect & kExpectFollowAliases) {
    // With aliases followed, a missing name is retried with ".lnk" appended, which adds 4 bytes
    // and explains the length check. So "Files" finds "Files.lnk" when only the alias exists.
    if (kind == ItemKind::kMissing && name && location.size() + 4 <= kMaxLocationLength) {
      std::string linkTarget;
      const ItemKind linkKind = KindAt(location + ".lnk", &linkTarget);
      if (linkKind == ItemKind::kAliasToFile || linkKind == ItemKind::kAliasToFolder) {
        kind = linkKind;
        target = std::move(linkTarget);
      }
    }
    if (kind == ItemKind::kAliasToFile || kind == ItemKind::kAliasToFolder) {
      location = std::move(target);
      // From here on, the kind describes the target, so the file and folder checks below judge the
      // target.
      kind = kind == ItemKind::kAliasToFolder ? ItemKind::kFolder : ItemKind::kFile;
    } else if (kind == ItemKind::kUnattachedAlias) {
      if (expect & kExpectExistsQuiet) return std::nullopt;
      ThrowFileSysError(kErrAliasUnresolved);
    }
  }

  const bool exists = kind != ItemKind::kNoParent && kind != ItemKind::kMissing;
  if ((expect & kExpectParentExistsQuiet) && kind == ItemKind::kNoParent) return std::nullopt;
  if (!exists) {
    if (expect & kExpectExistsQuiet) return std::nullopt;
    if (expect & kExpectExists) {
      if (expect & (kExpectFile | kExpectFileQuiet)) ThrowFileSysError(kErrNoSuchFile);
      if (expect & (kExpectFolder | kExpectFolderQuiet)) ThrowFileSysError(kErrNoSuchFolder);
      ThrowFileSysError(kErrNoSuchItem);
    }
  } else {
    if (expect & kExpectNotExistsQuiet) return std::nullopt;
    if (expect & kExpectNotExists) ThrowFileSysError(kErrItemExists);
  }
  // A missing item also fails this test, so kExpectFile without kExpectExists raises kErrNotAFile
  // for it.
  if (kind != ItemKind::kFile) {
    if (expect & kExpectFileQuiet) return std::nullopt;
    if (expect & kExpectFile) ThrowFileSysError(kErrNotAFile);
  }
  if (kind != ItemKind::kFolder) {
    if (expect & kExpectFolderQuiet) return std::nullopt;
    if (expect & kExpectFolder) ThrowFileSysError(kErrNotAFolder);
  }
  return UFileRef{std::move(location)};
}

// Returns none for a missing item, an item that is not a folder, or an unattached alias. An
// unacceptable name still raises, because CheckItemName ignores the quiet flags.
std::optional<UFileRef> FindFolder(const UFileRef& parent, std::string_view name) {
  return ResolveItem(parent, {}, name,
                     kExpectExistsQuiet | kExpectFolderQuiet | kExpectFollowAliases);
}

// For an alias, `ref` is redirected to the target while the returned kind still says alias.
// PeekItemKind leaves the reference as it is.
ItemKind GetItemKind(UFileRef& ref) {
  std::string target;
  const ItemKind kind = KindAt(ref.location, &target);
  if (kind == ItemKind::kAliasToFile || kind == ItemKind::kAliasToFolder) {
    ref.location = std::move(target);
  }
  return kind;
}

ItemKind PeekItemKind(const UFileRef& ref) { return KindAt(ref.location, nullptr); }

}  // namespace cvs
