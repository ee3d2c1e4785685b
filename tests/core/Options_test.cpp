// Applying settings to a running server, and the tracker announcements they switch on.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "config/PrefsFile.h"
#include "core/Coding.h"
#include "support/ServerFixture.h"

namespace cvs::test {
namespace {

// A UDP socket on a free loopback port that collects datagrams.
class UdpCatcher {
 public:
  // Leaves sin_port zero so bind picks a free port; getsockname then reads back the chosen one,
  // which Port() hands to the test.
  UdpCatcher() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~UdpCatcher() { ::close(fd_); }
  std::uint16_t Port() const { return port_; }
  // The next datagram, pumping `pump` while waiting; empty when none arrives.
  std::string Next(const std::function<void()>& pump) {
    // Polls without blocking and calls pump between tries, so a server driven on this same thread
    // gets the chance to send; after 500 empty rounds the result is the empty string.
    for (int round = 0; round < 500; ++round) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 0) == 1) {
        char buf[512];
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        // A failed recv (n of -1) is clamped to zero and so also yields the empty string.
        return std::string(buf, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
      }
      pump();
    }
    return {};
  }

 private:
  int fd_;
  std::uint16_t port_ = 0;
};

class OptionsTest : public ServerFixture {};

TEST_F(OptionsTest, TrackerDatagramsGoToEveryTracker) {
  UdpCatcher first, second;
  SMyServerPrefs prefs = app->Prefs();
  prefs.serverName = "Alpha";
  prefs.serverDescription = "Test";
  prefs.trackerId = 0x04030201;
  prefs.trackers[0].address = "127.0.0.1:" + std::to_string(first.Port());
  prefs.trackers[0].password = "";
  prefs.trackers[1].address = "localhost:" + std::to_string(second.Port());  // looked up
  prefs.trackers[1].password = "pw";
  prefs.SetOption(prefListWithTrackers, true);
  auto client = ConnectSession();
  app->ApplyOptions(prefs);

  // Both trackers get the same bytes up to the password: two fixed bytes, the listening port and
  // session count big-endian, six bytes of reserved space and id, then the length-prefixed name
  // and description.
  std::string expected = std::string("\x00\x01", 2);
  AppendUInt16BE(expected, port);
  AppendUInt16BE(expected, 1);  // one session connected
  expected += std::string("\x00\x00\x01\x02\x03\x04", 6);  // reserved, then the id little-endian
  // The literal is split so that \x05 is not read together with the hex digit A that follows as
  // one escape.
  expected += "\x05" "Alpha" "\x04" "Test";
  // Each tracker's datagram ends with its own length-prefixed password: an empty one gives a
  // single zero byte, "pw" gives \x02 then pw.
  EXPECT_EQ(first.Next([this] { Pump(); }), expected + std::string(1, '\0'));
  EXPECT_EQ(second.Next([this] { Pump(); }), expected + "\x02pw");
  // ApplyOptions also writes the prefs to the fixture folder.
  EXPECT_TRUE(LoadPrefs(folder.Path()).HasOption(prefListWithTrackers));  // saved

  // Clearing the name switches the listing off and stops the announcements.
  prefs.serverName.clear();
  app->ApplyOptions(prefs);
  EXPECT_FALSE(app->Prefs().HasOption(prefListWithTrackers));
  // With the option off, Next waits out its 500 pump rounds and returns nothing.
  EXPECT_EQ(first.Next([this] { Pump(); }), "");
}

TEST_F(OptionsTest, RestartNoticeAndBanner) {
  SMyServerPrefs prefs = app->Prefs();
  prefs.serverPort = static_cast<std::uint16_t>(port + 10);
  // ApplyOptions returns a notice text, empty when nothing needs a restart.
  EXPECT_EQ(app->ApplyOptions(prefs),
            "Changes of the Server IP or Port Number will only take effect after the server is "
            "restarted.");
  EXPECT_EQ(app->PortInUse(), port);  // the listeners stay

  prefs.bannerUrl = "http://example.org/b.gif";
  EXPECT_EQ(app->ApplyOptions(prefs), "");
  // The banner type is its four characters read as a big-endian 32-bit number; a remote banner
  // keeps only its URL.
  EXPECT_EQ(app->Banner().typeCode, GetUInt32BE(Bytes(std::string("URL "))));
  EXPECT_EQ(app->Banner().url, "http://example.org/b.gif");

  // The banner file is named relative to the prefs folder, which is where this writes it.
  std::ofstream(folder.Path() / "logo.gif", std::ios::binary) << "GIF89a";
  prefs.SetOption(prefBannerLocal, true);
  prefs.bannerFile = "logo.gif";
  prefs.bannerLink = "http://example.org/";
  // With prefBannerLocal set, the file's bytes become the banner data, the type turns to GIFf, and
  // bannerLink replaces the URL.
  app->ApplyOptions(prefs);
  EXPECT_EQ(app->Banner().typeCode, GetUInt32BE(Bytes(std::string("GIFf"))));
  EXPECT_EQ(app->Banner().data, "GIF89a");
  EXPECT_EQ(app->Banner().url, "http://example.org/");
}

TEST_F(OptionsTest, QuittingSavesThePrefsWithoutThePortOverride) {
  app->Prefs().serverName = "Kept";
  // QuitNow saves the prefs held in memory, so the name set directly on app->Prefs() is stored
  // without ApplyOptions.
  app->QuitNow();
  SMyServerPrefs saved = LoadPrefs(folder.Path());
  EXPECT_EQ(saved.serverName, "Kept");
  EXPECT_EQ(saved.serverPort, 5500);  // --port is for one run only
}

}  // namespace
}  // namespace cvs::test
