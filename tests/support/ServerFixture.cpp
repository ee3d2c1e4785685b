/*
 * Starts a real application on a temporary data folder with a fake clock, on a port pair found
 * free at random, and drives its event loop from the test thread. StartServer sets port, so it
 * must run before Connect or ConnectSession, and an unset or zero port fails the assertion. Pump
 * runs one short loop step. Settle repeats steps until work stops, and Advance moves the clock,
 * asks for a tick, then settles.
 */
#include "support/ServerFixture.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>

namespace cvs::test {

namespace {

// Probes a port by binding the wildcard address with SO_REUSEADDR and closing right away.
bool PortFree(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

std::uint16_t FindFreePortPair() {
  // Picks ports from 20000 to 60000, so P + 1 never wraps. After 200 failed tries it returns 0,
  // which StartServer asserts against.
  static std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> pick(20000, 60000);
  for (int attempt = 0; attempt < 200; ++attempt) {
    auto p = static_cast<std::uint16_t>(pick(random));
    if (PortFree(p) && PortFree(static_cast<std::uint16_t>(p + 1))) return p;
  }
  return 0;
}

void ServerFixture::SetUp() {
  if (startInSetUp) StartServer();
}

void ServerFixture::StartServer() {
  port = FindFreePortPair();
  ASSERT_NE(port, 0);
  SMyAppOptions options;
  options.dataFolder = folder.Path();
  options.portOverride = port;
  options.terminate = [this](std::string_view reason) { terminated = reason; };
  app = std::make_unique<CMyApplication>(loop, clock, std::move(options));
  ASSERT_TRUE(app->Start());
}

void ServerFixture::TearDown() { app.reset(); }

void ServerFixture::Pump() { loop.RunOneFor(std::chrono::milliseconds(2)); }

void ServerFixture::Settle() {
  // When Poll finds nothing ready, a Pump waits up to 2 ms for an event. There are 50 rounds in
  // all.
  for (int i = 0; i < 50; ++i) {
    if (loop.Poll() == 0) Pump();
  }
}

std::unique_ptr<TestClient> ServerFixture::Connect(std::string_view source) {
  return std::make_unique<TestClient>(port, [this] { Pump(); }, source);
}

std::unique_ptr<TestClient> ServerFixture::ConnectSession(std::string_view source) {
  auto client = Connect(source);
  std::string answer = client->Handshake();
  // The server's answer must equal the fixed 8-byte value before the session counts as open.
  EXPECT_EQ(answer, std::string("TRTP\0\0\0\0", 8));
  Settle();
  return client;
}

void ServerFixture::Advance(std::uint32_t seconds) {
  clock.Advance(seconds);
  app->RequestTick();
  Settle();
}

}  // namespace cvs::test
