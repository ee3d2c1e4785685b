/*
 * Tests the prefs console command. With no arguments it prints one line per setting, giving its
 * label, key and value; set changes one setting and saves it in the data folder. Exit status 0
 * means done, 1 a refused, unknown or malformed set, and 2 that a running server holds the folder
 * lock.
 */
#include "console/PrefsCommand.h"

#include <gtest/gtest.h>

#include <sstream>

#include "config/PrefsFile.h"
#include "console/DataFolderLock.h"
#include "support/TempFolder.h"

namespace cvs::test {
namespace {

struct CommandRun {
  int status;
  std::string out, err;
};

// Runs one command on fresh streams and returns its status with everything written to them.
CommandRun Prefs(const TempFolder& folder, std::vector<std::string> args) {
  std::ostringstream out, err;
  int status = RunPrefsCommand(folder.Path(), args, out, err);
  return {status, out.str(), err.str()};
}

TEST(PrefsCommand, PrintsAndChangesSettings) {
  TempFolder folder;
  CommandRun listing = Prefs(folder, {});
  EXPECT_EQ(listing.status, 0);
  EXPECT_NE(listing.out.find("Server port number: [port] = 5500\n"), std::string::npos);

  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case kCases[] = {
      {{"set", "Name:", "My Server"}, 0},
      {{"set", "max-connections-per-ip", "0"}, 0},
      {{"set", "port", "0"}, 1},        // out of range: keeps 5500
      {{"set", "colour", "blue"}, 1},   // no such setting
      {{"set", "port"}, 1},             // usage
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(Prefs(folder, c.args).status, c.status);
  }
  // Reloading from the folder shows each accepted set was saved and the refused port left 5500.
  SMyServerPrefs saved = LoadPrefs(folder.Path());
  EXPECT_EQ(saved.serverName, "My Server");
  EXPECT_EQ(saved.maxConnectionsPerAddress, 0);
  EXPECT_EQ(saved.serverPort, 5500);
}

TEST(PrefsCommand, RefusesWhileAServerHoldsTheFolder) {
  TempFolder folder;
  // Holding the folder lock here makes the command see a running server.
  DataFolderLock server(folder.Path());
  ASSERT_TRUE(server.Held());
  CommandRun run = Prefs(folder, {"set", "name", "X"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("a server is running"), std::string::npos);
}

}  // namespace
}  // namespace cvs::test
