// Logging in and accepting the agreement, end to end over loopback with a fake clock.
#include "accounts/Login.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "accounts/AccessBits.h"
#include "accounts/AccountStore.h"
#include "accounts/Agreement.h"
#include "config/SMyServerPrefs.h"
#include "core/Coding.h"
#include "core/UError.h"
#include "log/ULogFiles.h"
#include "protocol/TransactionCodes.h"
#include "support/ServerFixture.h"

namespace cvs::test {
namespace {

namespace fs = std::filesystem;

// A field list built by hand, so that empty fields can be sent too.
struct RawField {
  // Field identifier, sent as it stands; bytes is the raw payload, which may be empty.
  std::uint16_t id;
  std::string bytes;
};

// Encodes a field list: a 16-bit big-endian count, then for each field its id, its byte size and
// its bytes. For one version field of 151 the result is 00 01, the id's two bytes, 00 02, 00 97.
// The count and the sizes are cast to 16 bits, so callers keep each of them under 65536.
std::vector<std::uint8_t> FieldList(const std::vector<RawField>& fields) {
  std::string out;
  AppendUInt16BE(out, static_cast<std::uint16_t>(fields.size()));
  for (const RawField& f : fields) {
    AppendUInt16BE(out, f.id);
    AppendUInt16BE(out, static_cast<std::uint16_t>(f.bytes.size()));
    out += f.bytes;
  }
  return {out.begin(), out.end()};
}

// Two-byte big-endian field payload; 128 becomes 00 80.
std::string Integer(std::uint16_t value) {
  std::string out;
  AppendUInt16BE(out, value);
  return out;
}

// An absent login or password leaves its field out of the request, and so does an empty nickname,
// while version and icon are always sent.
struct LoginRequest {
  std::optional<std::string> login;     // plain; scrambled on the wire
  std::optional<std::string> password;  // plain; scrambled on the wire
  std::string nickname;
  std::uint16_t icon = 0;
  // Default client version; BannerFollowsTheAgreementForNewerClients shows that 151 receives the
  // banner and 150 does not.
  std::uint16_t version = 151;
};

// Reads a whole file as bytes; a missing file gives an empty string.
std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates or overwrites the file with exactly these bytes, in binary mode so that CRLF stays as
// written.
void PutFile(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

class LoginTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    // The server name comes back in the login reply, which LoginWithNicknameJoinsAtOnce checks.
    app->Prefs().serverName = "Test Server";
    app->Prefs().maxConnectionsPerAddress = 0;
  }

  fs::path Users() const { return app->Folders().users.location; }

  // Every account made here can download files, and any extra access bits are added on top. The
  // password is stored scrambled, matching how SendLogin scrambles it on the wire.
  void MakeAccount(const std::string& login, const std::string& name, const std::string& password,
                   std::initializer_list<int> bits = {}) {
    SMyAccountRecord record;
    record.login = login;
    record.name = name;
    record.password = ScrambleText(password);
    SetAccess(record.access, accDownloadFile, true);
    for (int bit : bits) SetAccess(record.access, bit, true);
    CreateAccount(Users(), record);
  }

  // The field order is login, password, version, nickname, icon. The icon is always sent, so icon
  // 0 is an explicit value rather than a missing field.
  static void SendLogin(TestClient& client, const LoginRequest& r, std::uint32_t id = 1) {
    std::vector<RawField> fields;
    if (r.login) fields.push_back({kFieldUserLogin, ScrambleText(*r.login)});
    if (r.password) fields.push_back({kFieldUserPassword, ScrambleText(*r.password)});
    fields.push_back({kFieldVersion, Integer(r.version)});
    if (!r.nickname.empty()) fields.push_back({kFieldUserName, r.nickname});
    fields.push_back({kFieldUserIcon, Integer(r.icon)});
    client.SendRaw(TestClient::EncodeRequest(kTranLogin, id, FieldList(fields)));
  }

  static void SendAgreed(TestClient& client, const std::string& nickname, std::uint16_t icon,
                         std::uint16_t options, std::uint32_t id = 2) {
    std::vector<RawField> fields = {{kFieldUserName, nickname},
                                    {kFieldUserIcon, Integer(icon)},
                                    {kFieldOptions, Integer(options)}};
    client.SendRaw(TestClient::EncodeRequest(kTranAgreed, id, FieldList(fields)));
  }

  // Skips any transactions the server starts and returns the first reply, or nothing if ReadUntil
  // gives up.
  static std::optional<SReceived> NextReply(TestClient& c) {
    return c.ReadUntil([](const SReceived& r) { return r.header.isReply == 1; });
  }

  // Returns the first transaction of the given type, request or reply, and skips everything before
  // it.
  static std::optional<SReceived> NextOfType(TestClient& c, std::uint16_t type) {
    return c.ReadUntil([type](const SReceived& r) { return r.header.type == type; });
  }

  // Logs in with a nickname and icon and reads everything the login sends.
  std::unique_ptr<TestClient> Joined(const LoginRequest& r, std::string_view source) {
    auto client = ConnectSession(source);
    SendLogin(*client, r);
    // Once the agreement arrives, the login reply and the access set before it have been consumed,
    // so later reads on this client see only traffic caused by other sessions.
    EXPECT_TRUE(NextOfType(*client, kTranShowAgreement));
    return client;
  }

  // Linear search by account login; returns nullptr when no session uses that login. The pointer
  // is owned by the server's session list.
  SMyClient* SessionOf(std::string_view login) {
    for (const auto& session : app->Sessions()) {
      if (session->accountLogin == login) return session.get();
    }
    return nullptr;
  }

  // Substring search over the whole console log, so a line written by any earlier step of the test
  // also counts.
  bool ConsoleHas(std::string_view text) const {
    return app->ConsoleLog().Text().find(text) != std::string::npos;
  }
};

TEST(DecodeLoginFieldTest, DerivesTheSessionLogin) {
  struct Case {
    std::string plain;
    std::string login;
  };
  // An empty login becomes "guest", ASCII letters are lowered, a CR becomes '-', other bytes such
  // as 0xC4 are kept, and 40 bytes are cut to 32.
  const Case kCases[] = {
      {"", "guest"},
      {"Ann", "ann"},
      {"MiXeD Case", "mixed case"},
      {"two\rlines", "two-lines"},
      {"\xC4pfel", "\xC4pfel"},  // only ASCII letters are lowered
      {std::string(40, 'A'), std::string(32, 'a')},
  };
  for (const Case& c : kCases) {
    std::string scrambled = ScrambleText(c.plain);
    EXPECT_EQ(DecodeLoginField(std::span(Bytes(scrambled), scrambled.size())), c.login) << c.plain;
  }
}

TEST_F(LoginTest, LoginWithNicknameJoinsAtOnce) {
  app->Prefs().SetOption(prefLogConnects, true);
  MakeAccount("watcher", "Watcher Account", "");
  MakeAccount("ann", "Ann Account", "pw", {accAnyName});
  // The watcher is a second logged-in session, which is expected to receive the user-change for
  // Ann's arrival.
  auto watcher = Joined({"watcher", {}, "W", 1}, "127.0.0.2");
  // Without "any name" the others see the account's name, not the nickname.
  EXPECT_EQ(SessionOf("watcher")->displayName, "Watcher Account");

  auto client = ConnectSession();
  // The login "ANN" is lowered to the account "ann". The tab and the byte 0xC4 in the nickname
  // each become '*' in the display name.
  SendLogin(*client, {"ANN", "pw", "Tab\there\xC4", 128, 151});
  auto reply = client->ReadTransaction();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->header.isReply, 1);
  EXPECT_EQ(reply->header.errorCode, 0u);
  UFieldData replyFields = reply->Fields();
  // The reply carries version 185 while the client sent 151, a two-byte reserved field of zero,
  // and the server name.
  EXPECT_EQ(replyFields.GetInteger(kFieldVersion), 185u);
  EXPECT_EQ(replyFields.GetFieldSize(kFieldLoginReserved), 2u);
  EXPECT_EQ(replyFields.GetInteger(kFieldLoginReserved), 0u);
  EXPECT_EQ(replyFields.GetString(kFieldServerName, 256), "Test Server");

  // Then the access set and the agreement, and not its own arrival.
  auto access = client->ReadTransaction();
  ASSERT_TRUE(access);
  EXPECT_EQ(access->header.type, kTranUserAccess);
  SMyClient* ann = SessionOf("ann");
  ASSERT_NE(ann, nullptr);
  UFieldData accessFields = access->Fields();
  auto bytes = accessFields.GetFieldBytes(kFieldUserAccess);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
            std::vector<std::uint8_t>(ann->access.bytes.begin(), ann->access.bytes.end()));
  auto agreement = client->ReadTransaction();
  ASSERT_TRUE(agreement);
  EXPECT_EQ(agreement->header.type, kTranShowAgreement);
  // Nothing follows the agreement: the new session is not sent the user-change announcing itself.
  EXPECT_FALSE(client->HasPendingBytes());

  EXPECT_TRUE(ann->loggedIn);
  EXPECT_EQ(ann->accountName, "Ann Account");
  EXPECT_EQ(ann->icon, 128);
  EXPECT_EQ(ann->clientVersion, 151u);
  EXPECT_EQ(ann->displayName, "Tab*here*");

  // The watcher receives Ann's id, her icon and the sanitized nickname, because Ann's account has
  // any-name access.
  auto joined = NextOfType(*watcher, kTranUserChange);
  ASSERT_TRUE(joined);
  UFieldData joinedFields = joined->Fields();
  EXPECT_EQ(joinedFields.GetInteger(kFieldUserId), ann->id);
  EXPECT_EQ(joinedFields.GetInteger(kFieldUserIcon), 128u);
  EXPECT_EQ(joinedFields.GetString(kFieldUserName, 32), "Tab*here*");

  // The console pads its first column to 21 characters: "Tab*here*" is 9 long and is followed by
  // 12 spaces.
  EXPECT_TRUE(ConsoleHas("Tab*here*            Login successful"));
  std::string connects = FileText(folder.Path() / kConnectLogName);
  // A connect-log line is the address, the login and the display name separated by tabs and ended
  // by a CR.
  EXPECT_NE(connects.find("127.0.0.1\tann\tTab*here*\r"), std::string::npos) << connects;
}

TEST_F(LoginTest, PasswordRules) {
  MakeAccount("open", "Open", "");
  MakeAccount("locked", "Locked", "secret");
  struct Case {
    const char* login;
    std::optional<std::string> password;
    bool accepted;
  };
  // An empty stored password accepts only an absent or empty password, while a set password needs
  // an exact match. The login is matched without regard to case, and an unknown login gets the
  // same error text as a wrong password.
  const Case kCases[] = {
      {"open", std::nullopt, true},    {"open", "", true},         {"open", "x", false},
      {"locked", "secret", true},      {"locked", "secre", false}, {"locked", "secretx", false},
      {"locked", std::nullopt, false}, {"locked", "", false},      {"LOCKED", "secret", true},
      {"nobody", "", false},
  };
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.login) + "/" + c.password.value_or("(absent)"));
    auto client = ConnectSession("127.0.2." + std::to_string(++n));
    SendLogin(*client, {c.login, c.password, ""});
    auto reply = NextReply(*client);
    ASSERT_TRUE(reply);
    if (c.accepted) {
      EXPECT_EQ(reply->header.errorCode, 0u);
    } else {
      EXPECT_EQ(reply->header.errorCode, 1u);
      EXPECT_EQ(reply->Fields().GetString(kFieldErrorText, 256), "Incorrect login.");
    }
  }
}

TEST_F(LoginTest, EmptyOrAbsentLoginIsTheGuest) {
  auto first = ConnectSession("127.0.3.1");
  // With no guest account yet, a request without a login field fails like any unknown account.
  SendLogin(*first, {std::nullopt, std::nullopt, ""});
  auto reply = NextReply(*first);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->Fields().GetString(kFieldErrorText, 256), "Incorrect login.");

  MakeAccount("guest", "Guest", "");
  // Both an absent and an empty login resolve to the guest account once it exists;
  // Sessions().back() is the newest session.
  for (std::optional<std::string> login :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    auto client = ConnectSession("127.0.3.2");
    SendLogin(*client, {login, std::nullopt, ""});
    reply = NextReply(*client);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->header.errorCode, 0u);
    EXPECT_EQ(app->Sessions().back()->accountLogin, "guest");
  }
}

TEST_F(LoginTest, FailedLoginIsIgnoredThenClosed) {
  MakeAccount("ann", "Ann", "pw");
  auto client = ConnectSession();
  SendLogin(*client, {"ann", "wrong", "Ann", 1});
  auto reply = NextReply(*client);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->header.errorCode, 1u);
  EXPECT_TRUE(ConsoleHas("127.0.0.1            Login failed"));
  // A failed login marks the session for disconnection at the current fake time instead of closing
  // it right away.
  EXPECT_EQ(app->Sessions().front()->disconnectTime, clock.Now());

  // A second try, even a right one, gets no answer.
  SendLogin(*client, {"ann", "pw", "Ann", 1}, 2);
  EXPECT_FALSE(client->HasPendingBytes());
  // Thirty seconds after the failure the session still exists and is still logged out. One more
  // second closes it, so the wait ends only after more than 30 seconds.
  Advance(30);
  EXPECT_EQ(app->Sessions().size(), 1u);
  EXPECT_FALSE(app->Sessions().front()->loggedIn);
  Advance(1);
  EXPECT_TRUE(client->WaitClosed());
  EXPECT_FALSE(ConsoleHas("Login successful"));
}

TEST_F(LoginTest, BannedAddressesCannotLogIn) {
  MakeAccount("ann", "Ann", "");
  app->BanList().AddPermanentBan({127, 0, 0, 9}, "test", clock.WallNow());
  auto banned = ConnectSession("127.0.0.9");
  SendLogin(*banned, {"ann", "", "Ann", 1});
  auto reply = NextReply(*banned);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->Fields().GetString(kFieldErrorText, 256),
            "You are permanently banned on this server.");

  app->AddTemporaryBan(UIPv4{{127, 0, 0, 10}});
  Advance(1800);  // still banned while no more than 1800 seconds have passed
  auto early = ConnectSession("127.0.0.10");
  SendLogin(*early, {"ann", "", "Ann", 1});
  reply = NextReply(*early);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->Fields().GetString(kFieldErrorText, 256),
            "You are temporarily banned on this server.");
  // A refused banned login writes the same console line as a wrong password, with the address
  // padded to 21 characters.
  EXPECT_TRUE(ConsoleHas("127.0.0.10           Login failed"));

  // At 1801 seconds the temporary ban has expired, and the same address logs in.
  Advance(1);
  auto later = ConnectSession("127.0.0.10");
  SendLogin(*later, {"ann", "", "Ann", 1});
  reply = NextReply(*later);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->header.errorCode, 0u);
}

TEST_F(LoginTest, DamagedAccountIsReportedInThreeLines) {
  MakeAccount("broken", "Broken", "");
  fs::resize_file(Users() / "broken" / kAccountRecordFileName, 100);  // (1, 8): too short
  auto client = ConnectSession();
  SendLogin(*client, {"Broken", "", ""});
  auto reply = NextReply(*client);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->header.errorCode, 1u);
  // Read with a 1024-byte limit so that a text over 255 bytes would fail the size check instead of
  // being cut.
  std::string text = reply->Fields().GetString(kFieldErrorText, 1024);
  EXPECT_LE(text.size(), 255u);
  // The text is three CR-separated lines: a heading that names the account between quote bytes,
  // the error's description, and an identity line that starts with the error's numbers.
  std::size_t first = text.find('\r');
  std::size_t second = text.find('\r', first + 1);
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_EQ(text.substr(0, first),
            "Cannot read account \xD2"
            "broken\xD3:");
  EXPECT_EQ(text.substr(first + 1, second - first - 1), UError(1, 8).Description());
  std::string identity = text.substr(second + 1);
  // rfind at position 0 checks that the identity line starts with "ID 1/8"; the line is limited to
  // 31 bytes.
  EXPECT_EQ(identity.rfind("ID 1/8", 0), 0u) << identity;
  EXPECT_LE(identity.size(), 31u);
  EXPECT_TRUE(ConsoleHas("Login failed"));
}

TEST_F(LoginTest, LoginWithoutIconWaitsForTheAgreement) {
  app->Prefs().SetOption(prefLogConnects, true);
  MakeAccount("watcher", "Watcher", "");
  MakeAccount("cara", "Cara Account", "", {accAnyName});
  auto watcher = Joined({"watcher", {}, "W", 1}, "127.0.0.2");

  auto client = ConnectSession();
  SendLogin(*client, {"cara", "", "Cara", 0, 150});  // a nickname but icon 0
  // With icon 0 the login only answers and shows the agreement. The session stays logged out,
  // other sessions are not told of it, and nothing goes to the connect log until the agreement is
  // accepted.
  auto reply = client->ReadTransaction();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->header.errorCode, 0u);
  auto agreement = client->ReadTransaction();
  ASSERT_TRUE(agreement);
  EXPECT_EQ(agreement->header.type, kTranShowAgreement);
  EXPECT_FALSE(client->HasPendingBytes());   // no 354
  EXPECT_FALSE(watcher->HasPendingBytes());  // no 301
  SMyClient* cara = SessionOf("cara");
  ASSERT_NE(cara, nullptr);
  EXPECT_FALSE(cara->loggedIn);
  EXPECT_EQ(cara->accountName, "Cara Account");
  EXPECT_EQ(FileText(folder.Path() / kConnectLogName).find("cara"), std::string::npos);

  // The nickname's 0x7F becomes '*'. Options 0x5 turn on the refusal of private messages and the
  // automatic reply while private chat stays allowed, as the checks below show.
  SendAgreed(*client, "Cara\x7F", 5, 0x4 | 0x1);
  reply = client->ReadTransaction();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->header.isReply, 1);
  EXPECT_EQ(reply->header.errorCode, 0u);
  // The agreed reply has no fields; the access set follows it, and then the other sessions get the
  // user-change.
  EXPECT_EQ(reply->Fields().GetFieldCount(), 0u);
  auto access = client->ReadTransaction();
  ASSERT_TRUE(access);
  EXPECT_EQ(access->header.type, kTranUserAccess);
  auto joined = NextOfType(*watcher, kTranUserChange);
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->Fields().GetString(kFieldUserName, 32), "Cara*");
  EXPECT_EQ(joined->Fields().GetInteger(kFieldUserIcon), 5u);
  EXPECT_TRUE(cara->loggedIn);
  EXPECT_TRUE(cara->refusePrivateMessages);
  EXPECT_FALSE(cara->refusePrivateChat);
  EXPECT_EQ(cara->autoReplyText, "I'm not able to respond right now. Please try later!");
  EXPECT_TRUE(ConsoleHas("Cara*                Login successful"));
  EXPECT_NE(FileText(folder.Path() / kConnectLogName).find("\tcara\tCara*\r"), std::string::npos);

  // Now logged in, 121 is an unknown transaction.
  SendAgreed(*client, "Again", 6, 0, 3);
  reply = NextReply(*client);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->Fields().GetString(kFieldErrorText, 256), "Unknown transaction type!");
}

TEST_F(LoginTest, AgreedJoinsTheAccountOfTheLogin) {
  // Two logins that differ only in their 32nd byte name two accounts.
  std::string shortLogin(31, 'a');
  MakeAccount(shortLogin, "Powerful", "", {accDeleteFile, accDisconnectUser});
  // A 32-byte login fits within the 32 bytes that DecodeLoginField keeps, so it is not cut down to
  // the 31-byte login.
  MakeAccount(shortLogin + "b", "Plain", "pw");
  auto client = ConnectSession();
  SendLogin(*client, {shortLogin + "b", "pw", ""});
  ASSERT_TRUE(NextOfType(*client, kTranShowAgreement));
  SendAgreed(*client, "Nick", 1, 0);
  auto access = NextOfType(*client, kTranUserAccess);
  ASSERT_TRUE(access);
  const SMyClient& session = *app->Sessions().front();
  // Plain has no any-name access, so the account name replaces the nickname sent with the
  // agreement, and none of Powerful's bits appear.
  EXPECT_EQ(session.displayName, "Plain");
  EXPECT_FALSE(HasAccess(session.access, accDeleteFile));
}

TEST_F(LoginTest, AgreedBeforeLoginFailsWithoutConsoleLine) {
  auto client = ConnectSession();
  SendAgreed(*client, "Sneaky", 5, 0);
  auto reply = NextReply(*client);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->header.errorCode, 1u);
  // Without a login the session has no account, so the error names an empty account between the
  // quote bytes.
  EXPECT_EQ(reply->Fields().GetString(kFieldErrorText, 256), "Cannot read account \xD2\xD3.");
  EXPECT_FALSE(app->Sessions().front()->loggedIn);
  // Unlike a failed login, this failure writes no console line.
  EXPECT_FALSE(ConsoleHas("Login failed"));
  // The session is still closed once more than 30 seconds have passed, as after a failed login.
  Advance(31);
  EXPECT_TRUE(client->WaitClosed());
}

TEST_F(LoginTest, BannerFollowsTheAgreementForNewerClients) {
  MakeAccount("ann", "Ann", "");
  struct Case {
    const char* name;
    bool local;
    std::string url;
    std::uint16_t version;
    std::optional<std::string> type;  // 152 of the expected 122; none: no 122
  };
  // Version 150 gets no banner even when a URL is set, while 151 gets a "URL " banner. With no URL
  // and no local file nothing is sent, and a local file gives type "GIFf" with an empty URL field.
  const Case kCases[] = {
      {"url, 150", false, "http://banner.test/", 150, std::nullopt},
      {"url, 151", false, "http://banner.test/", 151, "URL "},
      {"no url", false, "", 151, std::nullopt},
      {"local file without link", true, "", 151, "GIFf"},
  };
  PutFile(folder.Path() / "banner.gif", "GIF89a...");
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    app->Prefs().SetOption(prefBannerLocal, c.local);
    app->Prefs().bannerUrl = c.url;
    app->Prefs().bannerFile = "banner.gif";
    app->Prefs().bannerLink = "";
    // The preferences change with each case, so the banner is reloaded before each connection.
    app->ReloadBanner();
    auto client = ConnectSession("127.0.4." + std::to_string(++n));
    SendLogin(*client, {"ann", "", "", 0, c.version});
    ASSERT_TRUE(NextOfType(*client, kTranShowAgreement));
    SendAgreed(*client, "Ann", 1, 0);
    ASSERT_TRUE(NextOfType(*client, kTranUserAccess));
    if (!c.type) {
      EXPECT_FALSE(client->HasPendingBytes());
      continue;
    }
    auto banner = client->ReadTransaction();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->header.type, kTranServerBanner);
    UFieldData fields = banner->Fields();
    // Read with a limit of 5 so that a type longer than four bytes would fail the comparison; the
    // size check then holds it at exactly 4.
    EXPECT_EQ(fields.GetString(kFieldBannerType, 5), *c.type);
    EXPECT_EQ(fields.GetFieldSize(kFieldBannerType), 4u);
    EXPECT_EQ(fields.GetString(kFieldBannerUrl, 256), c.url);
    // An empty URL must come out as a zero-size field, and a set URL as a non-empty one.
    EXPECT_EQ(fields.GetFieldSize(kFieldBannerUrl) == 0, c.url.empty());
  }
}

TEST_F(LoginTest, AgreementShownByAccess) {
  MakeAccount("ann", "Ann", "");
  MakeAccount("vip", "Vip", "", {accNoAgreement});
  // Each call connects from a new address and returns the raw field list of the agreement
  // transaction, or an empty vector if none arrived.
  auto agreementFor = [&](const std::string& login, int n) {
    auto client = ConnectSession("127.0.5." + std::to_string(n));
    SendLogin(*client, {login, "", "Nick", 1});
    auto shown = NextOfType(*client, kTranShowAgreement);
    EXPECT_TRUE(shown);
    return shown ? shown->Fields().GetData() : std::vector<std::uint8_t>{};
  };
  // With no agreement loaded, the field list has a count of zero, so both of its bytes are 0.
  EXPECT_EQ(agreementFor("ann", 1), (std::vector<std::uint8_t>{0, 0}));  // none loaded

  PutFile(folder.Path() / kAgreementFileName, "Be nice.\r\nThanks.\r\n");
  ReloadAgreement(*app, true);
  UFieldData plain(agreementFor("ann", 2));
  EXPECT_EQ(plain.GetFieldCount(), 1u);
  // Each CRLF pair in the file becomes a single CR.
  EXPECT_EQ(plain.GetString(kFieldData, 256), "Be nice.\rThanks.\r");

  // An account with accNoAgreement gets a single no-agreement field set to 1 instead of the text.
  UFieldData excused(agreementFor("vip", 3));
  EXPECT_EQ(excused.GetFieldCount(), 1u);
  EXPECT_EQ(excused.GetInteger(kFieldNoAgreement), 1u);

  // The largest agreement fills its field exactly.
  PutFile(folder.Path() / kAgreementFileName, std::string(65535, 'a'));
  ReloadAgreement(*app, true);
  UFieldData largest(agreementFor("ann", 4));
  EXPECT_EQ(largest.GetFieldSize(kFieldData), 65535u);
}

TEST_F(LoginTest, ReloadAgreementOutcomes) {
  fs::path file = folder.Path() / kAgreementFileName;
  // With no file yet, the agreement stays unset and the console reports that the file is missing.
  ReloadAgreement(*app, true);
  EXPECT_FALSE(app->Agreement());
  EXPECT_TRUE(
      ConsoleHas("Could not find file \xD2"
                 "Agreement.txt\xD3"));

  PutFile(file, std::string(65535, 'x'));
  ReloadAgreement(*app, true);
  ASSERT_TRUE(app->Agreement());
  EXPECT_EQ(app->Agreement()->size(), 65535u);
  EXPECT_TRUE(
      ConsoleHas("Reloaded file \xD2"
                 "Agreement.txt\xD3"));

  // One byte over 65535 clears the loaded agreement rather than keeping the previous one.
  PutFile(file, std::string(65536, 'x'));
  ReloadAgreement(*app, true);
  EXPECT_FALSE(app->Agreement());
  EXPECT_TRUE(
      ConsoleHas("Attention            <Agreement.txt> is larger that 65535 bytes and "
                 "cannot be used as agreement."));

  fs::remove(file);
  fs::create_directory(file);  // not a file: cannot be loaded
  ReloadAgreement(*app, false);
  EXPECT_FALSE(app->Agreement());
}

class AgreementStartTest : public ServerFixture {
 protected:
  // Starting the server is left to the test, so the agreement file can exist before the server
  // loads it.
  AgreementStartTest() { startInSetUp = false; }
};

TEST_F(AgreementStartTest, StartLoadsTheAgreement) {
  PutFile(folder.Path() / kAgreementFileName, "Welcome\r\n");
  StartServer();
  ASSERT_TRUE(app->Agreement());
  // The start-up load turns CRLF into CR as a reload does, but it logs "Loaded" instead of
  // "Reloaded".
  EXPECT_EQ(*app->Agreement(), "Welcome\r");
  EXPECT_NE(app->ConsoleLog().Text().find("Loaded file \xD2"
                                          "Agreement.txt\xD3"),
            std::string::npos);
  EXPECT_EQ(app->ConsoleLog().Text().find("Reloaded"), std::string::npos);
}

}  // namespace
}  // namespace cvs::test
