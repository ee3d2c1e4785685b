// The regular transport over real loopback sockets.
#include "net/UTransport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "net/UEventLoop.h"
#include "support/ErrorAssert.h"

namespace cvs {
namespace {

TEST(UAddress, TextToAddress) {
  struct Case {
    const char* text;
    bool ok;
    UIPv4 ip;
  };
  const Case kCases[] = {
      {"10.0.0.1", true, {{10, 0, 0, 1}}},
      {"010.000.000.001", true, {{10, 0, 0, 1}}},
      {"255.255.255.255", true, {{255, 255, 255, 255}}},
      {"1.2.3", false, {}},
      {"1.2.3.256", false, {}},
      {"1.2..3", false, {}},
      {"a.b.c.d", false, {}},
      {"1.2.3.4", true, {{1, 2, 3, 4}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    UIPv4 out{{9, 9, 9, 9}};
    EXPECT_EQ(TextToAddress(c.text, out), c.ok);
    EXPECT_EQ(out, c.ip);
  }
}

// A nonzero port given with the text replaces the port written in it, so 2000 with 5499 comes out
// as 5499. A text with no colon, an empty port or a port above 65535 fails.
TEST(UAddress, TextRecordPorts) {
  struct Case {
    const char* text;
    std::uint16_t port;
    bool ok;
    std::string host;
    std::uint16_t resultPort;
  };
  const Case kCases[] = {
      {"tracker.example.org:2000", 0, true, "tracker.example.org", 2000},
      {"tracker.example.org:2000", 5499, true, "tracker.example.org", 5499},
      {"tracker.example.org", 0, false, "", 0},
      {"tracker.example.org:", 0, false, "", 0},
      {"tracker.example.org:70000", 0, false, "", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    std::string host;
    std::uint16_t port = 0;
    EXPECT_EQ(SplitHostPort(UAddressRecord::Text(c.text, c.port), host, port), c.ok);
    if (c.ok) {
      EXPECT_EQ(host, c.host);
      EXPECT_EQ(port, c.resultPort);
    }
  }
}

// A listener on an ephemeral loopback port with one accepted connection and its raw peer.
class TransportTest : public ::testing::Test {
 protected:
  // The listener binds port 0, which lets the system choose a free port; GetLocalPort reads it
  // back for the raw peer's connect.
  void SetUp() override {
    listener = UTransport::New(loop, kTransportStream);
    listener->SetLocalAddress(UIPv4{{127, 0, 0, 1}});
    listener->Listen(UAddressRecord::Numeric(UIPv4{{127, 0, 0, 1}}, 0));
    peer = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(listener->GetLocalPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(peer, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    // Accept can return null until the loop has handled the incoming connection, so it is retried
    // up to 200 times with a 5 ms loop run between tries, about one second in all.
    for (int i = 0; i < 200 && !connection; ++i) {
      connection = listener->Accept(nullptr);
      if (!connection) loop.RunOneFor(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(connection);
    // Every notification from the accepted connection is recorded in order, for Count to tally
    // later.
    connection->SetNotify([this](UTransport&, int message) { messages.push_back(message); });
  }
  void TearDown() override {
    if (peer >= 0) ::close(peer);
  }
  void Pump(int rounds = 20) {
    for (int i = 0; i < rounds; ++i) loop.RunOneFor(std::chrono::milliseconds(2));
  }
  int Count(int message) const {
    return static_cast<int>(std::count(messages.begin(), messages.end(), message));
  }
  // Reads from the raw peer until it sees the end of the stream; returns the byte count.
  std::size_t DrainPeer() {
    // Each round reads without blocking. A return of 0 is the transport's end of stream and ends
    // the drain. A return of -1 runs the loop once so the transport can write more. After 5000
    // empty or full rounds it returns what it has, which may fall short of the total.
    std::size_t total = 0;
    char buf[65536];
    for (int i = 0; i < 5000; ++i) {
      ssize_t n = ::recv(peer, buf, sizeof buf, MSG_DONTWAIT);
      if (n == 0) return total;
      if (n > 0) {
        total += static_cast<std::size_t>(n);
        continue;
      }
      Pump(1);
    }
    return total;
  }

  UEventLoop loop;
  std::unique_ptr<UTransport> listener;
  std::unique_ptr<UTransport> connection;
  int peer = -1;
  std::vector<int> messages;
};

// A read threshold of 12 holds back the data message. After 5 bytes it is still not sent; after 7
// more, 12 in all, exactly one arrives. Receive then hands back all 12 bytes and returns 0 once
// nothing is left.
TEST_F(TransportTest, ReadThresholdHoldsBackDataMessages) {
  EXPECT_FALSE(connection->IsReadable(12));
  ::send(peer, "TRTPC", 5, 0);
  Pump();
  EXPECT_EQ(Count(kMsgDataAvailable), 0);
  EXPECT_FALSE(connection->IsReadable(12));
  ::send(peer, "RVN\0\1\0\2", 7, 0);
  Pump();
  EXPECT_EQ(Count(kMsgDataAvailable), 1);
  char buf[12];
  EXPECT_EQ(connection->Receive(buf, sizeof buf), 12u);
  EXPECT_EQ(std::string(buf, 4), "TRTP");
  EXPECT_EQ(connection->Receive(buf, sizeof buf), 0u);
}

TEST_F(TransportTest, CloseAfterSendDeliversEverythingFirst) {
  // 1 << 20 bytes, one MiB, which is more than a single write is likely to take, so the close has
  // to wait for the queue.
  std::vector<std::uint8_t> big(1 << 20, 0x5A);
  connection->SendBuffer(std::move(big));
  connection->CloseAfterSend();
  // Right after CloseAfterSend, the connection is either still closing with data left or has
  // already emptied its queue.
  EXPECT_TRUE(connection->IsClosing() || connection->IsSendQueueEmpty());
  EXPECT_EQ(DrainPeer(), std::size_t{1} << 20);
  Pump();
  EXPECT_FALSE(connection->IsConnected());
  EXPECT_EQ(Count(kMsgConnectionClosed), 1);
}

TEST_F(TransportTest, CloseDropsWhatTheSocketCannotTake) {
  // Shrinking the peer's receive buffer and pumping only 3 times leaves most of the 8 MiB queued.
  // Close then drops the queue at once, so the peer receives less than was sent.
  int small = 4096;
  ::setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  connection->SendBuffer(std::vector<std::uint8_t>(8 << 20, 1));
  Pump(3);
  EXPECT_GT(connection->GetQueuedSize(), 0u);
  connection->Close();
  EXPECT_EQ(connection->GetQueuedSize(), 0u);
  EXPECT_LT(DrainPeer(), std::size_t{8} << 20);
}

TEST_F(TransportTest, PeerCloseAndNotifyWhenSent) {
  // NotifyWhenSent makes the connection report exactly once when the two bytes have left its
  // queue.
  connection->Send("hi", 2);
  connection->NotifyWhenSent();
  Pump();
  EXPECT_EQ(Count(kMsgSendQueueEmpty), 1);
  ::close(peer);
  // Cleared so TearDown does not close the descriptor a second time.
  peer = -1;
  Pump();
  EXPECT_FALSE(connection->IsConnected());
  EXPECT_EQ(Count(kMsgConnectionClosed), 1);
}

TEST(UTransportErrors, BadKindAndBusyPort) {
  UEventLoop loop;
  // The expected class and code pairs are checked as given. The second listener asks for the port
  // the first already holds, and a text address record is refused by Listen.
  EXPECT_FRAMEWORK_ERROR(UTransport::New(loop, 3), 8, 107);
  auto first = UTransport::New(loop, kTransportStream);
  first->Listen(UAddressRecord::Numeric(UIPv4{}, 0));
  auto second = UTransport::New(loop, kTransportStream);
  EXPECT_FRAMEWORK_ERROR(second->Listen(UAddressRecord::Numeric(UIPv4{}, first->GetLocalPort())),
                         8, 102);
  EXPECT_FRAMEWORK_ERROR(second->Listen(UAddressRecord::Text("x:1", 0)), 8, 101);
  EXPECT_NE(first->GetLocalAddressText(), "0.0.0.0");
}

}  // namespace
}  // namespace cvs
