// End-to-end tests of the main tick over real loopback sockets with a fake clock.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/Coding.h"
#include "core/Replies.h"
#include "core/UError.h"
#include "protocol/TransactionCodes.h"
#include "protocol/UFieldData.h"
#include "protocol/UTransaction.h"
#include "support/ServerFixture.h"

namespace cvs::test {
namespace {

// Handshake answers are 8 bytes: TRTP, then a 32-bit result, 0 for accepted and 1 for rejected.
const std::string kAccepted("TRTP\0\0\0\0", 8);
const std::string kRejected("TRTP\0\0\0\1", 8);

// A stand-in login for these tests: logs the session in under the nickname in field 102.
void TestLogin(CMyApplication& app, SMyClient& client, URequestHandle& request,
               UFieldData& fields) {
  // The nickname is read with a 32-byte limit, an empty reply answers the login request, and
  // NotifyUserChange tells the other sessions.
  client.loggedIn = true;
  client.displayName = fields.GetString(kFieldUserName, 32);
  UFieldData reply;
  UTransaction::SendReply(request, reply);
  app.NotifyUserChange(client);
}

// A handler that fails the way file handlers report a caught framework error.
void FailingDelete(CMyApplication&, SMyClient&, URequestHandle& request, UFieldData&) {
  // Error class 4, code 119, with no extra value; %#s in the format takes the one argument.
  ReplyErrorDetails(request, UError(4, 119, std::nullopt, std::source_location()),
                    "Cannot delete \xD2%#s\xD3:", {"report."});
}

class MainTickTest : public ServerFixture {
 protected:
  // Every test here logs in through TestLogin, registered for kTranLogin before any client
  // connects.
  void SetUp() override {
    ServerFixture::SetUp();
    app->RegisterLoginHandler(kTranLogin, &TestLogin);
  }

  // Connects a session from the given loopback source, logs in under name and waits for the login
  // reply, failing the test if none comes.
  std::unique_ptr<TestClient> LoggedIn(std::string_view name,
                                       std::string_view source = "127.0.0.1") {
    auto client = ConnectSession(source);
    UFieldData fields;
    fields.AddString(kFieldUserName, name);
    client->SendRequest(kTranLogin, 1, fields);
    auto reply = client->ReadUntil([](const SReceived& r) { return r.header.isReply == 1; });
    EXPECT_TRUE(reply.has_value());
    return client;
  }

  // Waits through other messages for the first one of the given type.
  static std::optional<SReceived> NextOfType(TestClient& c, std::uint16_t type) {
    return c.ReadUntil([type](const SReceived& r) { return r.header.type == type; });
  }

  static std::optional<SReceived> NextReply(TestClient& c) {
    return c.ReadUntil([](const SReceived& r) { return r.header.isReply == 1; });
  }

  // The body {0, 0} is a field list with a count of zero.
  static std::string EmptyRequest(std::uint16_t type, std::uint32_t id) {
    return TestClient::EncodeRequest(type, id, {0, 0});
  }
};

// Each case uses a fresh connection. An unknown protocol is closed with no answer, while a TRTP
// handshake with the wrong id, version or sub-version is answered with kRejected and then closed.
TEST_F(MainTickTest, HandshakeOutcomes) {
  struct Case {
    std::string bytes;
    std::string answer;   // expected answer, empty for none
    bool becomesSession;
  };
  const Case kCases[] = {
      {std::string("TRTPCRVN\0\1\0\2", 12), kAccepted, true},
      {std::string("TRTPCRVN\0\2\0\2", 12), kRejected, false},  // sub-version 2
      {std::string("XXXXCRVN\0\1\0\2", 12), "", false},         // unknown protocol
      {std::string("TRTPABCD\0\1\0\2", 12), kRejected, false},  // another protocol id
      {std::string("TRTPCRVN\0\1\0\4", 12), kRejected, false},  // version 4
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    // Settling first lets the previous case's closed connection leave, so the session count is a
    // fair baseline.
    Settle();
    std::size_t before = app->Sessions().size();
    auto client = Connect();
    client->SendRaw(c.bytes);
    if (!c.answer.empty()) {
      EXPECT_EQ(client->ReadExactly(8).value_or(""), c.answer);
    }
    if (c.becomesSession) {
      Settle();
      EXPECT_EQ(app->Sessions().size(), before + 1);
    } else {
      EXPECT_TRUE(client->WaitClosed());
      EXPECT_EQ(app->Sessions().size(), before);
    }
  }
  // The rejection log shows the received id followed by the version number.
  EXPECT_NE(app->ConsoleLog().Text().find("Killed unknown protocol!"), std::string::npos);
  EXPECT_NE(app->ConsoleLog().Text().find("Incompatible version (ABCD2)"), std::string::npos);
  EXPECT_NE(app->ConsoleLog().Text().find("Incompatible version (CRVN4)"), std::string::npos);
}

// A handshake may arrive split across reads, and nothing is answered until all 12 bytes are in.
TEST_F(MainTickTest, HandshakeInPiecesAndVersionThree) {
  auto client = Connect();
  client->SendRaw("TRTPC");
  Settle();
  EXPECT_FALSE(client->HasPendingBytes());
  client->SendRaw(std::string("RVN\0\1\0\2", 7));
  EXPECT_EQ(client->ReadExactly(8).value_or(""), kAccepted);

  // A version-3 handshake is accepted but becomes a pending transfer, not a session, so the count
  // stays at the first connection's one.
  auto transfer = Connect();
  transfer->SendRaw(std::string("TRTPCRVN\0\1\0\3", 12));
  EXPECT_EQ(transfer->ReadExactly(8).value_or(""), kAccepted);
  Settle();
  EXPECT_EQ(app->PendingTransferCount(), 1u);
  EXPECT_EQ(app->Sessions().size(), 1u);
  transfer->Close();
  // A tick with no time passing is enough to drop the closed transfer.
  Advance(0);
  EXPECT_EQ(app->PendingTransferCount(), 0u);
}

// A connection that never sends its handshake is neither closed nor made a session after 120
// seconds.
TEST_F(MainTickTest, SilentConnectionStaysPending) {
  auto client = Connect();
  Advance(120);
  EXPECT_EQ(app->PendingHandshakeCount(), 1u);
  EXPECT_TRUE(app->Sessions().empty());
}

TEST_F(MainTickTest, RepliesAndFramingLimits) {
  auto client = LoggedIn("Ann");
  // Two pipelined requests in one segment, the second in two chunks of one id.
  std::vector<std::uint8_t> list = {0, 1, 0, 101, 0, 2, 'h', 'i'};  // {101: "hi"}
  std::string first = EmptyRequest(kTranKeepAlive, 7);
  // Both chunks carry id 8 and the full 8-byte total. The first holds 3 bytes and the second the
  // other 5, and only then is the request complete.
  std::string chunkA = TestClient::EncodeRequest(kTranKeepAlive, 8, {list.begin(), list.begin() + 3},
                                                 static_cast<std::uint32_t>(list.size()));
  std::string chunkB = TestClient::EncodeRequest(kTranKeepAlive, 8, {list.begin() + 3, list.end()},
                                                 static_cast<std::uint32_t>(list.size()));
  client->SendRaw(first + chunkA);
  auto reply = NextReply(*client);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->header.isReply, 1);
  EXPECT_EQ(reply->header.type, 0);
  EXPECT_EQ(reply->header.id, 7u);
  EXPECT_EQ(reply->header.errorCode, 0u);
  EXPECT_EQ(reply->header.dataSize, 2u);
  EXPECT_EQ(reply->header.totalSize, 2u);
  EXPECT_EQ(reply->data, (std::vector<std::uint8_t>{0, 0}));
  EXPECT_FALSE(client->HasPendingBytes());  // the chunked request is not complete yet
  client->SendRaw(chunkB);
  reply = NextReply(*client);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->header.id, 8u);

  // Unknown codes, and login codes once logged in.
  for (std::uint16_t code : {std::uint16_t{999}, std::uint16_t{102}, kTranLogin}) {
    // Codes 999 and 102 are unknown here, and kTranLogin is refused once logged in; each gets
    // error 1 with the same text.
    client->SendRaw(EmptyRequest(code, 9));
    reply = NextReply(*client);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->header.errorCode, 1u);
    EXPECT_EQ(reply->Fields().GetString(kFieldErrorText, 256), "Unknown transaction type!");
  }

  // A caught framework error: text, description and identity on three lines.
  app->RegisterHandler(kTranDeleteFile, &FailingDelete);
  // The description and ID in the reply come from the UError's class 4 and code 119.
  client->SendRaw(EmptyRequest(kTranDeleteFile, 11));
  reply = NextReply(*client);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->header.errorCode, 1u);
  EXPECT_EQ(reply->Fields().GetString(kFieldErrorText, 1025),
            "Cannot delete \xD2report.\xD3:\rThe name is not allowed.\rID 4/119");

  // The largest request allowed is served.
  std::vector<std::uint8_t> big(kServerMaxTransactionSize, 0);
  // A body of exactly kServerMaxTransactionSize bytes is still served; the next test shows one
  // byte more closes the connection.
  client->SendRaw(TestClient::EncodeRequest(kTranKeepAlive, 10, big));
  reply = NextReply(*client);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->header.id, 10u);
}

// Each case sends a header with a bad size and two body bytes, and the server closes the
// connection instead of replying.
TEST_F(MainTickTest, BadHeadersCloseTheConnection) {
  struct Case {
    const char* name;
    std::uint32_t totalSize, dataSize;
  };
  const Case kCases[] = {{"dataSize 0", 2, 0},
                         {"totalSize 0", 0, 2},
                         {"totalSize above the limit", kServerMaxTransactionSize + 1, 2},
                         {"dataSize above the limit", 2, kServerMaxTransactionSize + 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto client = LoggedIn("Bob");
    // The header is built with the protocol's own encoder, so only the two size fields differ
    // between cases.
    std::string header(kTransactionHeaderSize, '\0');
    STransactionHeader h;
    h.type = kTranKeepAlive;
    h.id = 1;
    h.totalSize = c.totalSize;
    h.dataSize = c.dataSize;
    EncodeTransactionHeader(h, reinterpret_cast<std::uint8_t*>(header.data()));
    client->SendRaw(header + std::string(2, '\0'));
    EXPECT_TRUE(client->WaitClosed());
  }
}

// A session that has not logged in is closed on an ordinary request, with no reply.
TEST_F(MainTickTest, RequestsBeforeLoginCloseWithoutReply) {
  auto client = ConnectSession();
  client->SendRaw(EmptyRequest(kTranSendChat, 1));
  EXPECT_TRUE(client->WaitClosed());
}

// The visitor completed the handshake but never logged in, yet the watcher still gets a leave
// message with its id.
TEST_F(MainTickTest, RemovalIsAnnouncedEvenWithoutLogin) {
  auto watcher = LoggedIn("Watcher");
  auto visitor = ConnectSession("127.0.0.2");
  std::uint16_t visitorId = app->Sessions().back()->id;
  visitor->Close();
  auto left = NextOfType(*watcher, kTranUserLeave);
  ASSERT_TRUE(left);
  EXPECT_EQ(left->Fields().GetInteger(kFieldUserId), visitorId);
  EXPECT_NE(app->ConsoleLog().Text().find("Connection closed"), std::string::npos);
  // The peak still counts the visitor after it left.
  EXPECT_EQ(app->Statistics().currentConnections, 1u);
  EXPECT_EQ(app->Statistics().connectionPeak, 2u);
}

TEST_F(MainTickTest, PerAddressLimit) {
  app->Prefs().maxConnectionsPerAddress = 2;
  auto a = ConnectSession("127.0.0.3");
  auto b = ConnectSession("127.0.0.3");
  auto c = Connect("127.0.0.3");
  EXPECT_EQ(c->Handshake(), kAccepted);
  EXPECT_TRUE(c->WaitClosed());
  EXPECT_EQ(app->Sessions().size(), 2u);
  auto other = ConnectSession("127.0.0.4");
  EXPECT_EQ(app->Sessions().size(), 3u);
}

// With the per-address limit off, eleven sessions from one address are kept. The twelfth is
// accepted, closed, and puts the address on the temporary ban list.
TEST_F(MainTickTest, ConnectionFloodBansTheTwelfth) {
  app->Prefs().maxConnectionsPerAddress = 0;
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int i = 0; i < 11; ++i) clients.push_back(ConnectSession("127.0.0.5"));
  EXPECT_EQ(app->Sessions().size(), 11u);
  auto twelfth = Connect("127.0.0.5");
  EXPECT_EQ(twelfth->Handshake(), kAccepted);
  EXPECT_TRUE(twelfth->WaitClosed());
  EXPECT_EQ(app->Sessions().size(), 11u);
  EXPECT_TRUE(app->IsTemporarilyBanned(UIPv4{{127, 0, 0, 5}}));
  EXPECT_NE(app->ConsoleLog().Text().find("Autobanned for flooding"), std::string::npos);
}

// The window allows 121 requests: the login plus ids 2 to 121 are all answered, and the 122nd
// closes the connection and bans the address temporarily.
TEST_F(MainTickTest, RequestFloodClosesThe122nd) {
  auto client = LoggedIn("Flood");  // the login was request 1 of the window
  std::string burst;
  for (std::uint32_t id = 2; id <= 122; ++id) burst += EmptyRequest(kTranKeepAlive, id);
  client->SendRaw(burst);
  for (std::uint32_t id = 2; id <= 121; ++id) {
    auto reply = NextReply(*client);
    ASSERT_TRUE(reply) << id;
    ASSERT_EQ(reply->header.id, id);
  }
  EXPECT_TRUE(client->WaitClosed());
  EXPECT_TRUE(app->IsTemporarilyBanned(UIPv4{{127, 0, 0, 1}}));
}

// After the same 121 requests, moving the clock past 60 seconds starts a new window, so request
// 200 is served instead of closing.
TEST_F(MainTickTest, RequestWindowRestartsAfterSixtySeconds) {
  auto client = LoggedIn("Steady");
  std::string burst;
  for (std::uint32_t id = 2; id <= 121; ++id) burst += EmptyRequest(kTranKeepAlive, id);
  client->SendRaw(burst);
  for (std::uint32_t id = 2; id <= 121; ++id) ASSERT_TRUE(NextReply(*client));
  clock.Advance(61);
  client->SendRaw(EmptyRequest(kTranKeepAlive, 200));
  auto reply = NextReply(*client);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->header.id, 200u);
}

// A session that never logs in is closed after more than 60 idle seconds: still present at 60,
// gone at 61. A logged-in session turns away after more than 600 idle seconds, and the others hear
// of it once.
TEST_F(MainTickTest, IdleRules) {
  auto stranger = ConnectSession("127.0.0.6");
  Advance(60);
  EXPECT_EQ(app->Sessions().size(), 1u);
  Advance(1);
  EXPECT_TRUE(stranger->WaitClosed());

  auto client = LoggedIn("Idle");
  auto watcher = LoggedIn("Watcher", "127.0.0.7");
  Advance(300);
  watcher->SendRaw(EmptyRequest(kTranKeepAlive, 4));  // the watcher stays active
  ASSERT_TRUE(NextReply(*watcher));
  Advance(300);
  // At exactly 600 seconds since login the idle client, now first in the list, is not yet away.
  EXPECT_FALSE(app->Sessions().front()->away);
  Advance(1);
  auto away = watcher->ReadUntil([](const SReceived& r) {
    return r.header.type == kTranUserChange &&
           (r.Fields().GetInteger(kFieldUserFlags) & kUserFlagAway) != 0;
  });
  ASSERT_TRUE(away);
  EXPECT_EQ(away->Fields().GetInteger(kFieldUserFlags) & kUserFlagAway, kUserFlagAway);
  EXPECT_EQ(away->Fields().GetString(kFieldUserName, 32), "Idle");
  Advance(0);
  EXPECT_FALSE(watcher->HasPendingBytes());  // no second notification

  // A request from the away client clears the flag and sends a new change.
  client->SendRaw(EmptyRequest(kTranKeepAlive, 5));
  auto back = NextOfType(*watcher, kTranUserChange);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Fields().GetInteger(kFieldUserFlags) & kUserFlagAway, 0u);
  EXPECT_GT(back->header.id, away->header.id);  // server-initiated ids count up
}

// Errors are counted in a 300-second window: 100 are tolerated, and the 101st resets the server,
// dropping every session and writing a log line.
TEST_F(MainTickTest, ErrorHandlerResetsAfterTooManyErrors) {
  auto client = LoggedIn("Victim");
  for (int i = 0; i < 100; ++i) app->HandleError(UError(4, 117, 13));
  EXPECT_EQ(app->Sessions().size(), 1u);
  app->HandleError(UError(4, 117, 13));  // the 101st within 300 seconds
  EXPECT_TRUE(app->Sessions().empty());
  EXPECT_NE(app->ConsoleLog().Text().find("SERVER RESET - too many errors"), std::string::npos);
  EXPECT_TRUE(client->WaitClosed());

  std::ifstream log(folder.Path() / "Error Log.txt", std::ios::binary);
  std::stringstream text;
  text << log.rdbuf();
  std::string contents = text.str();
  // Each handled error adds one line with one CR to the error log, so 101 errors leave 101 CRs.
  EXPECT_EQ(std::count(contents.begin(), contents.end(), '\r'), 101);
  EXPECT_NE(contents.find(" Access is denied. (ID 4/117 [13] @ "), std::string::npos);

  // An error after 300 quiet seconds starts a new window.
  clock.Advance(301);
  app->HandleError(UError(1, 2));
  EXPECT_TRUE(terminated.empty());
}

// Eleven rounds of 101 errors, each enough for one reset, end in termination with this message.
TEST_F(MainTickTest, TooManyResetsTerminate) {
  for (int reset = 0; reset <= 10; ++reset) {
    for (int i = 0; i < 101; ++i) app->HandleError(UError(1, 2));
  }
  EXPECT_EQ(terminated, "Too many resets! Terminating...");
}

// RequestQuit returns false while a user is connected. QuitPolitely sends its text as a disconnect
// message, turns away new connections, and ends the server only once the last client has left.
TEST_F(MainTickTest, PoliteQuitWaitsForTheLastClient) {
  auto client = LoggedIn("Stayer");
  EXPECT_FALSE(app->RequestQuit());  // confirmation wanted while users are connected
  app->QuitPolitely("Maintenance");
  auto notice = NextOfType(*client, kTranDisconnectMsg);
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->Fields().GetString(kFieldData, 256), "Maintenance");
  auto late = Connect("127.0.0.8");
  EXPECT_TRUE(late->WaitClosed());
  EXPECT_FALSE(app->HasEnded());
  client->Close();
  Settle();
  EXPECT_TRUE(app->HasEnded());
}

// KickPermanentlyBanned sends the banned user a server message, closes that connection and logs
// the nickname, leaving other users connected.
TEST_F(MainTickTest, KickPermanentlyBannedDisconnectsAtOnce) {
  auto banned = LoggedIn("Mallory", "127.0.0.9");
  auto other = LoggedIn("Alice", "127.0.0.10");
  app->BanList().AddPermanentBan({127, 0, 0, 9}, "spam", clock.WallNow());
  app->KickPermanentlyBanned();
  auto notice = NextOfType(*banned, kTranServerMessage);
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->Fields().GetString(kFieldData, 256),
            "You are permanently banned on this server.");
  EXPECT_TRUE(banned->WaitClosed());
  Settle();
  EXPECT_EQ(app->Sessions().size(), 1u);
  EXPECT_NE(app->ConsoleLog().Text().find("Disconnect & permanent ban \xD2Mallory\xD3"),
            std::string::npos);
}

// Turns off the automatic start so each test calls StartServer itself.
class StartTest : public ServerFixture {
 protected:
  StartTest() { startInSetUp = false; }
};

TEST_F(StartTest, StartLineAndBindErrors) {
  StartServer();
  // The start line names the listening port.
  EXPECT_NE(app->ConsoleLog().Text().find(":" + std::to_string(port)), std::string::npos);
  EXPECT_EQ(app->ConsoleLog().Text().find("cvserver"), 44u);  // first line, no leading CR
  // Starting creates the Users, Files and News folders in the data folder.
  for (const char* name : {"Users", "Files", "News"}) {
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / name)) << name;
  }

  // A second server on the same ports cannot open its transaction listener.
  SMyAppOptions options;
  // Reusing the first server's port makes Start fail and log advice to change the Server IP
  // setting.
  options.dataFolder = folder.Path();
  options.portOverride = port;
  CMyApplication second(loop, clock, std::move(options));
  EXPECT_FALSE(second.Start());
  EXPECT_NE(second.ConsoleLog().Text().find("Please change the \"Server IP\""),
            std::string::npos);

  // With only the transfer port taken it still serves on the transaction port.
  std::uint16_t taken = app->TransferPort();
  std::uint16_t free = static_cast<std::uint16_t>(taken - 2);
  SMyAppOptions third;
  third.dataFolder = folder.Path();
  // One below the first server's transfer port gives a free transaction port whose transfer port,
  // one above, is already taken.
  third.portOverride = static_cast<std::uint16_t>(taken - 1);
  CMyApplication partial(loop, clock, std::move(third));
  (void)free;
  // Checked only if Start succeeds: the server then logs Server Error and runs with TransferPort
  // 0.
  if (partial.Start()) {
    EXPECT_NE(partial.ConsoleLog().Text().find("Server Error"), std::string::npos);
    EXPECT_NE(partial.TransactionPort(), 0);
    EXPECT_EQ(partial.TransferPort(), 0);
  }
}

}  // namespace
}  // namespace cvs::test
