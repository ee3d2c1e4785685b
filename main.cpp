// cvserver: runs the server on a data folder until SIGINT or SIGTERM.
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "console/DataFolderLock.h"
#include "console/PrefsCommand.h"
#include "core/CMyApplication.h"
#include "core/UClock.h"
#include "net/UEventLoop.h"

namespace {

// Thousands of clients need thousands of descriptors: raise the soft limit to the hard one.
void RaiseOpenFileLimit() {
  // Failure of either call is ignored, and the server then runs with the soft limit it already
  // had.
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"cvserver: a server for the community service protocol"};
  std::string data = ".";
  int port = 0;
  cli.add_option("--data", data, "Program folder holding every file of the server (created when "
                                 "missing)")
      ->capture_default_str();
  // When the option is not given, the value stays 0 and means no override; the range check refuses
  // 0 on the command line.
  cli.add_option("--port", port, "Transaction port for this run only (transfers on the next "
                                 "port); not saved")
      ->check(CLI::Range(1, 65532));
  cli.set_version_flag("--version", std::string("cvserver ") + CVS_VERSION);
  cli.footer(
      "Settings: \"cvserver --data DIR prefs\" prints every setting (label, [key], value);\n"
      "\"cvserver --data DIR prefs set NAME VALUE\" changes one, NAME being its label (such as\n"
      "\"Name:\") or its key (such as name). Stop the server of DIR first: the command refuses\n"
      "to run while a server uses the folder.");
  CLI::App* prefs = cli.add_subcommand("prefs", "Print or change the settings (server stopped)");
  std::vector<std::string> prefsArgs;
  prefs->add_option("args", prefsArgs, "set NAME VALUE");
  CLI11_PARSE(cli, argc, argv);

  std::error_code ec;
  // is_directory is reached only when creation reported no error, and it refuses a path that is
  // not a folder.
  std::filesystem::create_directories(data, ec);
  if (ec || !std::filesystem::is_directory(data, ec)) {
    std::fprintf(stderr, "cvserver: cannot create the data folder \"%s\": %s\n", data.c_str(),
                 ec ? ec.message().c_str() : "not a folder");
    return 1;
  }
  // The folder lock below is not taken for this path, and RunPrefsCommand's return value becomes
  // the exit status.
  if (prefs->parsed()) return cvs::RunPrefsCommand(data, prefsArgs, std::cout, std::cerr);

  // The lock lives until main returns, so it covers the whole run of the event loop.
  cvs::DataFolderLock lock(data);
  if (!lock.Held()) {
    std::fprintf(stderr, "cvserver: another server is running on \"%s\"\n", data.c_str());
    return 1;
  }
  // The limit is raised only after the lock is held, so a refused second server changes nothing.
  RaiseOpenFileLimit();

  cvs::UEventLoop loop;
  cvs::USystemClock clock;
  cvs::SMyAppOptions options;
  options.dataFolder = data;
  // The narrowing cast is exact because the range check keeps the port within 1 to 65532.
  if (port != 0) options.portOverride = static_cast<std::uint16_t>(port);
  options.consoleSink = cvs::StandardOutputSink();
  cvs::CMyApplication app(loop, clock, std::move(options));
  if (!app.Start()) {
    std::fprintf(stderr, "cvserver: cannot listen for clients; see the log above\n");
    return 1;
  }
  // Signals are watched only once Start has succeeded; the handler ignores the signal number and
  // calls QuitNow, and Run blocks main until the loop ends.
  cvs::USignalWatch signals(loop, [&app](int) { app.QuitNow(); });
  loop.Run();
  return 0;
}
