// files/StartupFolders.cpp
// The three folders the server keeps beside the program.
#include <utility>

#include "files/FileSysErrors.h"
#include "files/UFileSys.h"

namespace cvs {
namespace {

UFileRef OpenStartupFolder(const UFileRef& program, std::string_view name, FolderAccess access) {
  // Raises 104 when the program folder is missing, 128 for an unattached alias.
  std::optional<UFileRef> ref = ResolveItem(program, {}, name, kExpectFollowAliases);
  if (!ref) ThrowFileSysError(kErrNoSuchFolder);
  const ItemKind kind = PeekItemKind(*ref);
  if (kind == ItemKind::kMissing) {
    CreateFolder(*ref, access);
  } else if (kind != ItemKind::kFolder) {
    ThrowFileSysError(kErrNotAFolder);
  }
  return std::move(*ref);
}

}  // namespace

SMyStartupFolders OpenStartupFolders(std::string_view programFolder) {
  const UFileRef program{std::string(programFolder)};
  SMyStartupFolders folders;
  folders.users = OpenStartupFolder(program, "Users", FolderAccess::kPrivate);
  folders.files = OpenStartupFolder(program, "Files", FolderAccess::kShared);
  folders.news = OpenStartupFolder(program, "News", FolderAccess::kShared);
  return folders;
}

}  // namespace cvs
