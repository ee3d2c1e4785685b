// tests/support/ServerFixture.h
// A server on a temporary data folder with a fake clock, listening on free loopback ports, and
// clients that talk to it over real sockets.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/CMyApplication.h"
#include "core/UClock.h"
#include "net/UEventLoop.h"
#include "support/TempFolder.h"
#include "support/TestClient.h"

namespace cvs::test {

class ServerFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds and starts the application (called by SetUp unless `startInSetUp` is false).
  void StartServer();
  // Runs the loop once (waiting at most a few milliseconds for an event).
  void Pump();
  // Runs the loop until nothing is ready.
  void Settle();

  std::unique_ptr<TestClient> Connect(std::string_view source = "127.0.0.1");
  // Connects and completes the version-2 handshake; the session exists afterwards.
  std::unique_ptr<TestClient> ConnectSession(std::string_view source = "127.0.0.1");
  // Advances the fake clock, then runs a tick as an event would.
  void Advance(std::uint32_t seconds);

  bool startInSetUp = true;
  TempFolder folder;
  UEventLoop loop;
  UFakeClock clock;
  std::unique_ptr<CMyApplication> app;
  std::uint16_t port = 0;
  std::string terminated;  // reason passed to the terminate hook
};

// A port P such that P and P + 1 are free on this machine now.
std::uint16_t FindFreePortPair();

}  // namespace cvs::test
