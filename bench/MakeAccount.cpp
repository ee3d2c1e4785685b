// cvs_bench_account DATA LOGIN [PASSWORD]
// cvs_bench_account DATA --count N [--prefix user]
// Makes sure accounts exist in the data folder DATA (its "Users" folder is created when missing),
// so that load runs can log in to them: either the one account LOGIN with the given password
// (none by default), or the N numbered accounts of bench/BenchAccounts.h (user0000 with password
// "pw0000", user0001 ...). A new account is named after its login and has the rights of a plain
// visitor: download, read and send chat, read news, show the chosen nickname. An existing account
// is left as it is.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "accounts/AccessBits.h"
#include "accounts/AccountStore.h"
#include "bench/BenchAccounts.h"
#include "core/UError.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: cvs_bench_account DATA LOGIN [PASSWORD]\n"
               "       cvs_bench_account DATA --count N [--prefix user]\n");
}

// Creates the account `login` unless it exists; returns false (after printing why) on failure.
bool EnsureAccount(const std::filesystem::path& users, const std::string& login,
                   const std::string* password) {
  cvs::SMyAccountRecord record;
  record.login = login;
  record.name = login;
  if (password != nullptr) record.password = cvs::ScrambleText(*password);
  for (int bit : {cvs::accDownloadFile, cvs::accReadChat, cvs::accSendChat,
                  cvs::accNewsReadArticle, cvs::accAnyName}) {
    cvs::SetAccess(record.access, bit, true);
  }
  if (cvs::AccountExists(users, record)) return true;
  try {
    cvs::CreateAccount(users, record);
  } catch (const cvs::UError& error) {
    std::fprintf(stderr, "cvs_bench_account: cannot create the account \"%s\": %s (%s)\n",
                 login.c_str(), error.Description().c_str(), error.IdentityText().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    Usage();
    return 2;
  }
  bool numbered = std::string_view(argv[2]) == "--count";
  unsigned long count = 0;
  std::string prefix(cvs::bench::kDefaultAccountPrefix);
  if (numbered) {
    if (argc != 4 && !(argc == 6 && std::string_view(argv[4]) == "--prefix")) {
      Usage();
      return 2;
    }
    char* end = nullptr;
    errno = 0;
    count = std::strtoul(argv[3], &end, 10);
    if (errno != 0 || end == argv[3] || *end != '\0' || count < 1 || count > 100000) {
      std::fprintf(stderr, "cvs_bench_account: --count wants a number from 1 to 100000\n");
      return 2;
    }
    if (argc == 6) prefix = argv[5];
    if (prefix.empty() || prefix.size() > 20 || prefix.find('/') != std::string::npos) {
      std::fprintf(stderr, "cvs_bench_account: --prefix wants 1 to 20 bytes without \"/\"\n");
      return 2;
    }
  } else if (argc > 4) {
    Usage();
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
  if (!numbered) {
    std::string password = argc == 4 ? argv[3] : "";
    return EnsureAccount(users, argv[2], argc == 4 ? &password : nullptr) ? 0 : 1;
  }
  auto n = static_cast<std::uint32_t>(count);
  for (std::uint32_t i = 0; i < n; ++i) {
    std::string password = cvs::bench::NumberedPassword(i, n);
    if (!EnsureAccount(users, cvs::bench::NumberedLogin(prefix, i, n), &password)) return 1;
  }
  return 0;
}
