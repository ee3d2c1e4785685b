/*
 * Creates a uniquely named folder under the system temp directory with mkdtemp, which fills in the
 * Xs in place; it throws if that fails. On destruction it first adds owner permissions to the
 * folder, then removes the folder and its contents, ignoring errors.
 */
#include "support/TempFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace cvs::test {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "cvs-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

}  // namespace cvs::test
