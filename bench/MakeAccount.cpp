// cvs_bench_account DATA LOGIN [PASSWORD]: makes sure the account LOGIN exists in the data folder
// DATA (its "Users" folder is created when missing), so that load runs can log in to it. A new
// account is named after its login, has the given password (none by default) and the rights of a
// plain visitor: download, read and send chat, read news, show the chosen nickname. An existing
// account is left as it is.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "accounts/AccessBits.h"
#include "accounts/AccountStore.h"
#include "core/UError.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: cvs_bench_account DATA LOGIN [PASSWORD]\n");
    return 2;
  }
  std::filesystem::path users = std::filesystem::path(argv[1]) / "Users";
  std::error_code ec;
  std::filesystem::create_directories(users, ec);
  if (ec) {
    std::fprintf(stderr, "cvs_bench_account: cannot create %s: %s\n", users.c_str(),
                 ec.message().c_str());
    return 1;
  }
  std::filesystem::permissions(users, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ec);
  cvs::SMyAccountRecord record;
  record.login = argv[2];
  record.name = argv[2];
  if (argc == 4) record.password = cvs::ScrambleText(argv[3]);
  for (int bit : {cvs::accDownloadFile, cvs::accReadChat, cvs::accSendChat,
                  cvs::accNewsReadArticle, cvs::accAnyName}) {
    cvs::SetAccess(record.access, bit, true);
  }
  if (cvs::AccountExists(users, record)) return 0;
  try {
    cvs::CreateAccount(users, record);
  } catch (const cvs::UError& error) {
    std::fprintf(stderr, "cvs_bench_account: cannot create the account \"%s\": %s (%s)\n",
                 argv[2], error.Description().c_str(), error.IdentityText().c_str());
    return 1;
  }
  return 0;
}
