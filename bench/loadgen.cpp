// cvs_loadgen: drives a running cvserver on 127.0.0.1 with many client sessions, single-threaded
// (non-blocking sockets and epoll), and prints one table of results.
//
// Scenarios:
//   throughput  `--sessions` sessions at a time; each logs in, then sends `--requests` keep-alive
//               requests (500) with `--depth` of them in flight, closes, and is replaced by a new
//               session. Replies per second and per-request latency (send to reply) are counted
//               over `--seconds` after a `--warmup`; the run is repeated `--repeat` times and the
//               median run is reported.
//   idle        `--idle-sessions` sessions log in and stay idle; the server's resident memory
//               (VmRSS of `--server-pid`) before the first connection and after all have logged in
//               gives the memory per idle session.
//   logins      `--in-flight` logins at a time, each on a fresh connection: connect, handshake,
//               login (107) with a nickname and icon so the session joins, wait for the reply,
//               close. The logins go round robin over the `--accounts` numbered accounts of
//               bench/BenchAccounts.h (made by cvs_bench_account --count). Logins per second and
//               the latency from connect to the login reply are counted over `--seconds` after a
//               `--warmup`; median of `--repeat` runs. Nothing but the reply to the login is
//               looked at (the user list is not asked for).
//
// The server allows few connections per address and closes a session that sends more than 120
// requests a minute, so every session connects from its own loopback source address
// (127.a.b.c, at most `--per-address` sessions per address) and the default of 119 requests
// plus the login stays within the limit. Every loop is bounded in time; the tool never connects
// anywhere but 127.0.0.1.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchAccounts.h"
#include "bench/LoadWire.h"

namespace cvs::bench {
namespace {

constexpr std::uint32_t kMaxTransactionData = 1u << 20;  // anything larger is a broken stream
constexpr std::int64_t kNsPerMs = 1'000'000;
constexpr std::int64_t kNsPerSecond = 1'000'000'000;
constexpr std::uint32_t kLoginId = 1;

std::int64_t NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
}

struct Options {
  std::uint16_t port = 0;
  std::string scenario = "all";
  double seconds = 5;
  double warmup = 1;
  int repeat = 3;
  std::uint32_t sessions = 100;
  std::uint32_t depth = 50;
  std::uint32_t requests = 119;
  std::uint32_t idleSessions = 10000;
  std::uint32_t idleConnecting = 200;  // sessions connecting or logging in at once
  double idleTimeout = 600;            // seconds for all idle sessions to log in
  double idleHold = 0;                 // seconds to keep the idle sessions open after measuring
  long serverPid = 0;
  std::uint32_t perAddress = 4;
  std::uint32_t firstOctet = 1;  // source addresses start at 127.<firstOctet>.0.1
  std::string login = "guest";
  std::string password;
  std::string nickname = "loadgen";
  std::uint16_t icon = 128;
  std::uint16_t version = 190;
  double timeout = 10;  // seconds without progress before a session counts as failed
  std::uint32_t maxErrors = 50;
  double minReplies = 100000;  // target: replies per second
  double maxKiB = 2;           // target: KiB per idle session
  std::uint32_t accounts = kDefaultAccountCount;  // logins: numbered accounts to go round
  std::string accountPrefix{kDefaultAccountPrefix};
  std::uint32_t inFlight = 32;  // logins: logins under way at a time
  double minLogins = 5000;      // target: logins per second
};

void Usage() {
  std::fprintf(stderr,
               "usage: cvs_loadgen --port P [--scenario all|throughput|idle|logins]\n"
               "                   [--server-pid PID]\n"
               "  throughput: [--seconds 5] [--warmup 1] [--repeat 3] [--sessions 100]\n"
               "              [--depth 50] [--requests 119]\n"
               "  idle:       [--idle-sessions 10000] [--idle-connecting 200] "
               "[--idle-timeout 600]\n"
               "              [--idle-hold 0]  (seconds to stay connected after measuring)\n"
               "  logins:     [--seconds 5] [--warmup 1] [--repeat 3] [--in-flight 32]\n"
               "              [--accounts 1000] [--account-prefix user]\n"
               "  login:      [--login guest] [--password ''] [--nickname loadgen] [--icon 128]\n"
               "  other:      [--per-address 4] [--first-octet 1] [--timeout 10] "
               "[--max-errors 50]\n"
               "Connects only to 127.0.0.1. The idle scenario needs --server-pid to read the\n"
               "server's memory.\n");
}

bool ParseNumber(const char* text, double low, double high, double& out) {
  char* end = nullptr;
  errno = 0;
  double value = std::strtod(text, &end);
  if (errno != 0 || end == text || *end != '\0' || !(value >= low && value <= high)) return false;
  out = value;
  return true;
}

// Returns false (after printing why) when the command line is not usable.
bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string_view name = argv[i];
    if (name == "--help" || name == "-h") {
      Usage();
      std::exit(0);
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "cvs_loadgen: %s needs a value\n", argv[i]);
      return false;
    }
    const char* value = argv[++i];
    double n = 0;
    auto number = [&](double low, double high) {
      if (ParseNumber(value, low, high, n)) return true;
      std::fprintf(stderr, "cvs_loadgen: %s wants a number from %g to %g, not \"%s\"\n",
                   argv[i - 1], low, high, value);
      return false;
    };
    auto count = [&](std::uint32_t& out, double low, double high) {
      if (!number(low, high)) return false;
      out = static_cast<std::uint32_t>(n);
      return true;
    };
    bool ok = true;
    if (name == "--port") {
      ok = number(1, 65535);
      o.port = static_cast<std::uint16_t>(n);
    } else if (name == "--scenario") {
      o.scenario = value;
      ok = o.scenario == "all" || o.scenario == "throughput" || o.scenario == "idle" ||
           o.scenario == "logins";
      if (!ok) std::fprintf(stderr, "cvs_loadgen: unknown scenario \"%s\"\n", value);
    } else if (name == "--seconds") {
      ok = number(0.1, 600);
      o.seconds = n;
    } else if (name == "--warmup") {
      ok = number(0, 60);
      o.warmup = n;
    } else if (name == "--repeat") {
      ok = number(1, 20);
      o.repeat = static_cast<int>(n);
    } else if (name == "--sessions") {
      ok = count(o.sessions, 1, 5000);
    } else if (name == "--depth") {
      ok = count(o.depth, 1, 1000);
    } else if (name == "--requests") {
      ok = count(o.requests, 1, 100000);
    } else if (name == "--idle-sessions") {
      ok = count(o.idleSessions, 1, 100000);
    } else if (name == "--idle-connecting") {
      ok = count(o.idleConnecting, 1, 5000);
    } else if (name == "--idle-timeout") {
      ok = number(1, 3600);
      o.idleTimeout = n;
    } else if (name == "--idle-hold") {
      ok = number(0, 3600);
      o.idleHold = n;
    } else if (name == "--in-flight") {
      ok = count(o.inFlight, 1, 5000);
    } else if (name == "--accounts") {
      ok = count(o.accounts, 1, 100000);
    } else if (name == "--account-prefix") {
      o.accountPrefix = value;
      ok = !o.accountPrefix.empty() && o.accountPrefix.size() <= 20;
      if (!ok) std::fprintf(stderr, "cvs_loadgen: --account-prefix wants 1 to 20 bytes\n");
    } else if (name == "--server-pid") {
      ok = number(1, 4194304);
      o.serverPid = static_cast<long>(n);
    } else if (name == "--per-address") {
      ok = count(o.perAddress, 1, 10);
    } else if (name == "--first-octet") {
      ok = count(o.firstOctet, 1, 254);
    } else if (name == "--login") {
      o.login = value;
    } else if (name == "--password") {
      o.password = value;
    } else if (name == "--nickname") {
      o.nickname = value;
    } else if (name == "--icon") {
      ok = number(1, 65535);
      o.icon = static_cast<std::uint16_t>(n);
    } else if (name == "--timeout") {
      ok = number(0.5, 600);
      o.timeout = n;
    } else if (name == "--max-errors") {
      ok = count(o.maxErrors, 1, 1000000);
    } else {
      std::fprintf(stderr, "cvs_loadgen: unknown option %s\n", argv[i - 1]);
      ok = false;
    }
    if (!ok) return false;
  }
  if (o.port == 0) {
    std::fprintf(stderr, "cvs_loadgen: --port is required\n");
    return false;
  }
  if (o.login.size() > 32 || o.password.size() > 32 || o.nickname.size() > 31) {
    std::fprintf(stderr, "cvs_loadgen: login and password take at most 32 bytes, the nickname "
                         "at most 31\n");
    return false;
  }
  return true;
}

// Loopback source addresses 127.a.b.c (c from 1 to 254), each handed out `perAddress` times in a
// row before moving on, so no address comes near the server's per-address limits.
class SourceAddresses {
 public:
  SourceAddresses(std::uint32_t perAddress, std::uint32_t firstOctet)
      : perAddress_(perAddress), firstOctet_(firstOctet) {}

  // Returns the next source address in host order.
  std::uint32_t Next() {
    if (used_ == perAddress_) {
      used_ = 0;
      ++index_;
    }
    ++used_;
    constexpr std::uint32_t kPerSecondOctet = 256 * 254;
    std::uint32_t span = (255 - firstOctet_) * kPerSecondOctet;
    std::uint32_t i = index_ % span;
    std::uint32_t a = firstOctet_ + i / kPerSecondOctet;
    std::uint32_t b = (i / 254) % 256;
    std::uint32_t c = 1 + i % 254;
    return (127u << 24) | (a << 16) | (b << 8) | c;
  }
  std::uint32_t AddressesUsed() const { return index_ + (used_ > 0 ? 1 : 0); }

 private:
  std::uint32_t perAddress_;
  std::uint32_t firstOctet_;
  std::uint32_t index_ = 0;
  std::uint32_t used_ = 0;
};

enum class Phase { kClosed, kConnecting, kHandshake, kLogin, kRunning, kIdle };

const char* PhaseName(Phase phase) {
  switch (phase) {
    case Phase::kClosed: return "closed";
    case Phase::kConnecting: return "connecting";
    case Phase::kHandshake: return "waiting for the handshake answer";
    case Phase::kLogin: return "waiting for the login reply";
    case Phase::kRunning: return "waiting for keep-alive replies";
    case Phase::kIdle: return "idle after login";
  }
  return "?";
}

struct Session {
  int fd = -1;
  std::uint32_t generation = 0;
  Phase phase = Phase::kClosed;
  std::string partial;  // received bytes not yet forming a whole answer
  std::string out;      // bytes not yet written
  bool wantWrite = false;
  std::int64_t deadline = 0;
  std::int64_t startedAt = 0;  // when the connection was opened
  std::uint32_t account = 0;   // logins: index of the numbered account logging in
  bool loggedIn = false;       // logins: the login reply came; close once the read is handled
  std::uint32_t sent = 0;      // keep-alive requests sent
  std::uint32_t answered = 0;  // keep-alive replies received
  std::vector<std::int64_t> sentAt;  // by request id; 0 = not outstanding
};

struct Counters {
  std::uint64_t started = 0;
  std::uint64_t logins = 0;
  std::uint64_t completed = 0;       // sessions that got every keep-alive reply
  std::uint64_t replies = 0;         // keep-alive replies inside the measuring window
  std::uint64_t allReplies = 0;      // keep-alive replies at any time
  std::uint64_t errorReplies = 0;    // keep-alive replies with a non-zero error code
  std::uint64_t notifications = 0;   // transactions the server sent on its own
  std::uint64_t bytesIn = 0;
  std::uint64_t errors = 0;          // sessions that failed
  std::uint64_t refused = 0;         // logins answered with a non-zero error code
  std::vector<std::uint32_t> latencyUs;
  std::string firstError;
  std::string fatal;  // set when the scenario cannot go on (login refused, too many errors)
  std::int64_t lastInputNs = 0;
};

// One scenario's sessions on one epoll instance. The scenario code decides when sessions open
// and what a finished session leads to; this class speaks the protocol.
class LoadDriver {
 public:
  enum class Mode { kThroughput, kIdle, kLogins };

  LoadDriver(const Options& options, SourceAddresses& sources, Mode mode, std::size_t slots)
      : o_(options), sources_(sources), mode_(mode), sessions_(slots) {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0) Fatal(std::string("epoll_create1: ") + std::strerror(errno));
    loginRequest_.clear();
    AppendRequest(loginRequest_, kTypeLogin, kLoginId,
                  EncodeLoginFields(o_.login, o_.password, o_.nickname, o_.icon, o_.version));
    if (mode_ == Mode::kLogins) {
      for (std::uint32_t i = 0; i < o_.accounts; ++i) {
        std::string request;
        AppendRequest(request, kTypeLogin, kLoginId,
                      EncodeLoginFields(NumberedLogin(o_.accountPrefix, i, o_.accounts),
                                        NumberedPassword(i, o_.accounts), o_.nickname, o_.icon,
                                        o_.version));
        accountLogins_.push_back(std::move(request));
      }
    }
    FieldListWriter empty;
    emptyFields_ = empty.Bytes();
    if (mode_ == Mode::kThroughput) {
      for (Session& s : sessions_) s.sentAt.assign(o_.requests + 2, 0);
    }
    buffer_.resize(256 * 1024);
  }
  ~LoadDriver() {
    CloseAll();
    if (epoll_ >= 0) close(epoll_);
  }
  LoadDriver(const LoadDriver&) = delete;
  LoadDriver& operator=(const LoadDriver&) = delete;

  Counters& Stats() { return stats_; }
  std::size_t Slots() const { return sessions_.size(); }
  bool IsOpen(std::size_t slot) const { return sessions_[slot].phase != Phase::kClosed; }
  bool IsLoggingIn(std::size_t slot) const {
    Phase p = sessions_[slot].phase;
    return p == Phase::kConnecting || p == Phase::kHandshake || p == Phase::kLogin;
  }
  bool IsIdle(std::size_t slot) const { return sessions_[slot].phase == Phase::kIdle; }

  // Counting window for keep-alive replies [from, to) in monotonic nanoseconds.
  void SetWindow(std::int64_t from, std::int64_t to) {
    windowFrom_ = from;
    windowTo_ = to;
  }
  // Called with the slot of a session that received all its replies, or in the logins mode
  // its login reply (already closed).
  void SetOnCompleted(std::function<void(std::size_t)>* hook) { onCompleted_ = hook; }

  // Opens a new session in the free `slot`. Failing to even create the socket is fatal.
  void Open(std::size_t slot, std::int64_t now) {
    Session& s = sessions_[slot];
    s.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s.fd < 0) {
      Fatal(std::string("cannot create a socket: ") + std::strerror(errno) +
            (errno == EMFILE ? " (open-file limit reached)" : ""));
      return;
    }
    int one = 1;
    setsockopt(s.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Let connect choose the port per destination, so thousands of source addresses do not
    // exhaust the ephemeral port range.
    setsockopt(s.fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(sources_.Next());
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(o_.port);
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // 127.0.0.1 only
    ++s.generation;
    s.phase = Phase::kConnecting;
    s.partial.clear();
    s.out.clear();
    s.wantWrite = true;
    s.sent = 0;
    s.answered = 0;
    s.deadline = now + Timeout();
    s.startedAt = now;
    s.loggedIn = false;
    ++stats_.started;
    if (bind(s.fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      Fail(slot, std::string("bind to a loopback source address: ") + std::strerror(errno));
      return;
    }
    if (connect(s.fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0 &&
        errno != EINPROGRESS) {
      Fail(slot, std::string("connect: ") + std::strerror(errno));
      return;
    }
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLOUT;
    ev.data.u64 = (std::uint64_t{s.generation} << 32) | slot;
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, s.fd, &ev) != 0) {
      Fail(slot, std::string("epoll_ctl: ") + std::strerror(errno));
    }
  }

  // Waits at most `waitMs` for events and handles them; checks deadlines now and then.
  void Poll(int waitMs) {
    epoll_event events[256];
    int n = epoll_wait(epoll_, events, 256, waitMs);
    if (n < 0 && errno != EINTR) Fatal(std::string("epoll_wait: ") + std::strerror(errno));
    std::int64_t now = NowNs();
    for (int i = 0; i < n; ++i) {
      std::size_t slot = static_cast<std::size_t>(events[i].data.u64 & 0xFFFFFFFFu);
      std::uint32_t generation = static_cast<std::uint32_t>(events[i].data.u64 >> 32);
      if (slot >= sessions_.size()) continue;
      Session& s = sessions_[slot];
      if (s.phase == Phase::kClosed || s.generation != generation) continue;  // stale event
      HandleEvent(slot, events[i].events, now);
    }
    if (now - lastSweep_ > 100 * kNsPerMs) {
      lastSweep_ = now;
      for (std::size_t slot = 0; slot < sessions_.size(); ++slot) {
        const Session& s = sessions_[slot];
        if (s.phase != Phase::kClosed && s.phase != Phase::kIdle && now > s.deadline) {
          Fail(slot, std::string("no answer within ") + std::to_string(o_.timeout) +
                         " s while " + PhaseName(s.phase));
        }
      }
    }
  }

  void Close(std::size_t slot) {
    Session& s = sessions_[slot];
    if (s.fd >= 0) close(s.fd);  // also leaves the epoll set
    s.fd = -1;
    s.phase = Phase::kClosed;
    s.partial.clear();
    s.out.clear();
    if (mode_ == Mode::kThroughput) std::fill(s.sentAt.begin(), s.sentAt.end(), 0);
  }
  void CloseAll() {
    for (std::size_t slot = 0; slot < sessions_.size(); ++slot) Close(slot);
  }

  void Fatal(const std::string& text) {
    if (stats_.fatal.empty()) stats_.fatal = text;
  }

 private:
  std::int64_t Timeout() const { return static_cast<std::int64_t>(o_.timeout * kNsPerSecond); }

  void Fail(std::size_t slot, const std::string& text) {
    ++stats_.errors;
    if (stats_.firstError.empty()) stats_.firstError = text;
    if (stats_.errors <= 3) std::fprintf(stderr, "cvs_loadgen: session failed: %s\n", text.c_str());
    Close(slot);
    if (stats_.logins == 0 && stats_.errors >= 5) {
      Fatal("no session could log in; first failure: " + stats_.firstError);
    } else if (stats_.errors >= o_.maxErrors) {
      Fatal(std::to_string(stats_.errors) + " sessions failed; first failure: " +
            stats_.firstError);
    }
  }

  void HandleEvent(std::size_t slot, std::uint32_t events, std::int64_t now) {
    Session& s = sessions_[slot];
    if (s.phase == Phase::kConnecting) {
      if ((events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) == 0) return;
      int error = 0;
      socklen_t length = sizeof error;
      getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &error, &length);
      if (error != 0) {
        Fail(slot, std::string("connect to 127.0.0.1:") + std::to_string(o_.port) + ": " +
                       std::strerror(error));
        return;
      }
      s.phase = Phase::kHandshake;
      s.deadline = now + Timeout();
      s.out = EncodeHandshake();
    }
    if ((events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0) {
      if (!Receive(slot, now)) return;
    }
    Flush(slot);
  }

  // Reads once and handles every whole answer. Returns false when the session was closed.
  bool Receive(std::size_t slot, std::int64_t now) {
    Session& s = sessions_[slot];
    ssize_t got = recv(s.fd, buffer_.data(), buffer_.size(), 0);
    if (got < 0) {
      if (errno == EAGAIN || errno == EINTR) return true;
      Fail(slot, std::string("receive while ") + PhaseName(s.phase) + ": " +
                     std::strerror(errno));
      return false;
    }
    if (got == 0) {
      std::string why = std::string("the server closed the connection while ") +
                        PhaseName(s.phase);
      if (s.phase == Phase::kLogin) why += " (is login handled? is the address banned?)";
      if (s.phase == Phase::kRunning) {
        why += " after " + std::to_string(s.answered) + " replies";
      }
      Fail(slot, why);
      return false;
    }
    stats_.bytesIn += static_cast<std::uint64_t>(got);
    stats_.lastInputNs = now;
    std::string_view data(buffer_.data(), static_cast<std::size_t>(got));
    if (!s.partial.empty()) {
      s.partial.append(data);
      data = s.partial;
    }
    std::size_t used = 0;
    bool open = Parse(slot, data, used, now);
    if (!open) return false;
    if (sessions_[slot].phase == Phase::kClosed) return false;
    if (s.loggedIn) {
      // What came with the login reply (the join's own transactions) is counted; the rest is
      // left to the server to discard.
      Close(slot);
      if (onCompleted_ != nullptr) (*onCompleted_)(slot);
      return false;
    }
    std::string rest(data.substr(used));
    s.partial = std::move(rest);
    return true;
  }

  // Handles every whole answer at the front of `data`; `used` says how far. Returns false when
  // the session was closed.
  bool Parse(std::size_t slot, std::string_view data, std::size_t& used, std::int64_t now) {
    Session& s = sessions_[slot];
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    if (s.phase == Phase::kHandshake) {
      if (data.size() < kHandshakeAnswerSize) return true;
      std::optional<std::uint32_t> code = DecodeHandshakeAnswer(bytes);
      if (!code) {
        Fail(slot, "the handshake answer does not start with TRTP: not a server of this "
                   "protocol");
        return false;
      }
      if (*code != 0) {
        Fail(slot, "the server refused the handshake (code " + std::to_string(*code) + ")");
        return false;
      }
      used = kHandshakeAnswerSize;
      s.phase = Phase::kLogin;
      s.deadline = now + Timeout();
      if (mode_ == Mode::kLogins) {
        s.account = nextAccount_;
        nextAccount_ = (nextAccount_ + 1) % o_.accounts;
        s.out += accountLogins_[s.account];
      } else {
        s.out += loginRequest_;
      }
    }
    while (data.size() - used >= kHeaderSize) {
      TransactionHeader h = DecodeHeader(bytes + used);
      if (h.dataSize > kMaxTransactionData) {
        Fail(slot, "the server sent a transaction of " + std::to_string(h.dataSize) +
                       " bytes: broken stream");
        return false;
      }
      if (data.size() - used - kHeaderSize < h.dataSize) break;
      std::string_view fields = data.substr(used + kHeaderSize, h.dataSize);
      used += kHeaderSize + h.dataSize;
      if (!HandleTransaction(slot, h, fields, now)) return false;
    }
    return true;
  }

  bool HandleTransaction(std::size_t slot, const TransactionHeader& h, std::string_view fields,
                         std::int64_t now) {
    Session& s = sessions_[slot];
    if (h.isReply == 0) {
      ++stats_.notifications;
      return true;
    }
    if (s.phase == Phase::kLogin) {
      if (h.id != kLoginId) {
        Fail(slot, "a reply with id " + std::to_string(h.id) + " came before the login reply");
        return false;
      }
      if (h.errorCode != 0 && mode_ == Mode::kLogins) {
        std::optional<std::string_view> text = FindField(fields, kFieldErrorText);
        ++stats_.refused;
        Fail(slot, "the server refused the login \"" +
                       NumberedLogin(o_.accountPrefix, s.account, o_.accounts) +
                       "\" (error code " + std::to_string(h.errorCode) + "): " +
                       (text ? "\"" + std::string(*text) + "\"" : std::string("no error text")));
        return false;
      }
      if (h.errorCode != 0) {
        std::optional<std::string_view> text = FindField(fields, kFieldErrorText);
        Fatal("the server refused the login \"" + o_.login + "\" (error code " +
              std::to_string(h.errorCode) + "): " +
              (text ? "\"" + std::string(*text) + "\"" : std::string("no error text")));
        Close(slot);
        return false;
      }
      ++stats_.logins;
      if (mode_ == Mode::kLogins) {
        ++stats_.completed;
        if (now >= windowFrom_ && now < windowTo_) {
          ++stats_.replies;
          stats_.latencyUs.push_back(static_cast<std::uint32_t>((now - s.startedAt) / 1000));
        }
        s.loggedIn = true;
        s.phase = Phase::kIdle;
        return true;
      }
      if (mode_ == Mode::kIdle) {
        s.phase = Phase::kIdle;
        return true;
      }
      s.phase = Phase::kRunning;
      s.deadline = now + Timeout();
      std::uint32_t first = std::min(o_.depth, o_.requests);
      for (std::uint32_t i = 0; i < first; ++i) SendKeepAlive(s, now);
      return true;
    }
    if (s.phase != Phase::kRunning) return true;  // a stray reply on an idle session
    std::uint32_t id = h.id;
    if (id < 2 || id >= s.sentAt.size() || s.sentAt[id] == 0) {
      Fail(slot, "a reply with id " + std::to_string(id) + " answers no outstanding request");
      return false;
    }
    std::int64_t latency = now - s.sentAt[id];
    s.sentAt[id] = 0;
    ++s.answered;
    ++stats_.allReplies;
    if (h.errorCode != 0) ++stats_.errorReplies;
    if (now >= windowFrom_ && now < windowTo_) {
      ++stats_.replies;
      stats_.latencyUs.push_back(static_cast<std::uint32_t>(latency / 1000));
    }
    s.deadline = now + Timeout();
    if (s.sent < o_.requests) SendKeepAlive(s, now);
    if (s.answered == o_.requests) {
      ++stats_.completed;
      Close(slot);
      if (onCompleted_ != nullptr) (*onCompleted_)(slot);
      return false;
    }
    return true;
  }

  void SendKeepAlive(Session& s, std::int64_t now) {
    std::uint32_t id = 2 + s.sent;
    ++s.sent;
    s.sentAt[id] = now;
    AppendRequest(s.out, kTypeKeepAlive, id, emptyFields_);
  }

  void Flush(std::size_t slot) {
    Session& s = sessions_[slot];
    if (s.phase == Phase::kClosed) return;
    while (!s.out.empty()) {
      ssize_t put = send(s.fd, s.out.data(), s.out.size(), MSG_NOSIGNAL);
      if (put < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN) break;
        Fail(slot, std::string("send while ") + PhaseName(s.phase) + ": " +
                       std::strerror(errno));
        return;
      }
      s.out.erase(0, static_cast<std::size_t>(put));
    }
    bool want = !s.out.empty();
    if (want == s.wantWrite) return;
    s.wantWrite = want;
    epoll_event ev{};
    ev.events = EPOLLIN | (want ? EPOLLOUT : 0u);
    ev.data.u64 = (std::uint64_t{s.generation} << 32) | slot;
    epoll_ctl(epoll_, EPOLL_CTL_MOD, s.fd, &ev);
  }

  const Options& o_;
  SourceAddresses& sources_;
  Mode mode_;
  std::vector<Session> sessions_;
  int epoll_ = -1;
  std::string loginRequest_;
  std::vector<std::string> accountLogins_;  // logins mode: the login request of each account
  std::uint32_t nextAccount_ = 0;
  std::string emptyFields_;
  std::string buffer_;
  Counters stats_;
  std::int64_t windowFrom_ = 0;
  std::int64_t windowTo_ = 0;
  std::int64_t lastSweep_ = 0;
  std::function<void(std::size_t)>* onCompleted_ = nullptr;
};

double Percentile(std::vector<std::uint32_t>& values, double fraction) {
  if (values.empty()) return 0;
  auto k = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
  return values[k];
}

// CPU seconds (user + system) used so far by process `pid`, or by this process when pid is 0;
// nullopt when it cannot be read.
std::optional<double> CpuSeconds(long pid) {
  if (pid == 0) {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return std::nullopt;
    auto seconds = [](const timeval& t) {
      return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
  }
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  std::size_t close = line.rfind(')');  // the command name may hold spaces
  if (close == std::string::npos) return std::nullopt;
  std::vector<std::string> words;
  std::size_t at = close + 2;
  while (at < line.size() && words.size() < 13) {
    std::size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  if (words.size() < 13) return std::nullopt;  // words[11], words[12]: utime, stime
  double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  return (std::strtod(words[11].c_str(), nullptr) + std::strtod(words[12].c_str(), nullptr)) /
         ticks;
}

// One measured run of the throughput or the logins scenario; for logins, "replies" are logins
// and "sessions" are successful logins.
struct ThroughputRun {
  double repliesPerSecond = 0;
  double p50Ms = 0;
  double p99Ms = 0;
  std::uint64_t sessions = 0;
  std::uint64_t notifications = 0;
  std::uint64_t errors = 0;
  std::uint64_t errorReplies = 0;
  std::uint64_t refused = 0;
  std::string firstError;
  double serverCpu = -1;  // share of one core during the window, -1 when unknown
  double toolCpu = -1;
};

// One run of the throughput or (with kLogins) the logins scenario; nullopt (after printing why)
// when it could not be measured.
std::optional<ThroughputRun> RunWindowOnce(const Options& o, SourceAddresses& sources,
                                           LoadDriver::Mode mode, int index) {
  bool logins = mode == LoadDriver::Mode::kLogins;
  const char* name = logins ? "logins" : "throughput";
  LoadDriver driver(o, sources, mode, logins ? o.inFlight : o.sessions);
  std::int64_t start = NowNs();
  std::int64_t from = start + static_cast<std::int64_t>(o.warmup * kNsPerSecond);
  std::int64_t to = from + static_cast<std::int64_t>(o.seconds * kNsPerSecond);
  driver.SetWindow(from, to);
  std::function<void(std::size_t)> reopen = [&](std::size_t slot) {
    if (NowNs() < to) driver.Open(slot, NowNs());
  };
  driver.SetOnCompleted(&reopen);
  for (std::size_t slot = 0; slot < driver.Slots(); ++slot) driver.Open(slot, start);
  Counters& stats = driver.Stats();
  bool windowOpen = false;
  std::optional<double> serverCpuFrom;
  std::optional<double> toolCpuFrom;
  for (;;) {
    std::int64_t now = NowNs();
    if (now >= to || !stats.fatal.empty()) break;
    if (!windowOpen && now >= from) {
      windowOpen = true;
      if (o.serverPid != 0) serverCpuFrom = CpuSeconds(o.serverPid);
      toolCpuFrom = CpuSeconds(0);
    }
    driver.Poll(10);
    // Replace sessions that failed, so the load stays at full strength.
    for (std::size_t slot = 0; slot < driver.Slots(); ++slot) {
      if (!driver.IsOpen(slot) && stats.fatal.empty()) driver.Open(slot, NowNs());
    }
  }
  std::optional<double> serverCpuTo = o.serverPid != 0 ? CpuSeconds(o.serverPid) : std::nullopt;
  std::optional<double> toolCpuTo = CpuSeconds(0);
  driver.CloseAll();
  if (!stats.fatal.empty()) {
    std::fprintf(stderr, "cvs_loadgen: %s run %d stopped: %s\n", name, index,
                 stats.fatal.c_str());
    return std::nullopt;
  }
  ThroughputRun run;
  run.repliesPerSecond = static_cast<double>(stats.replies) / o.seconds;
  run.p50Ms = Percentile(stats.latencyUs, 0.50) / 1000.0;
  run.p99Ms = Percentile(stats.latencyUs, 0.99) / 1000.0;
  run.sessions = stats.completed;
  run.notifications = stats.notifications;
  run.errors = stats.errors;
  run.errorReplies = stats.errorReplies;
  run.refused = stats.refused;
  run.firstError = stats.firstError;
  if (serverCpuFrom && serverCpuTo) run.serverCpu = (*serverCpuTo - *serverCpuFrom) / o.seconds;
  if (toolCpuFrom && toolCpuTo) run.toolCpu = (*toolCpuTo - *toolCpuFrom) / o.seconds;
  if (logins) {
    std::fprintf(stderr,
                 "cvs_loadgen: logins run %d: %.0f logins/s, connect to reply p50 %.3f ms, "
                 "p99 %.3f ms, %llu logins in all, %llu notifications (received with the "
                 "replies), %llu failed (%llu refused); CPU server %.0f%%, tool %.0f%% of a "
                 "core\n",
                 index, run.repliesPerSecond, run.p50Ms, run.p99Ms,
                 static_cast<unsigned long long>(stats.completed),
                 static_cast<unsigned long long>(stats.notifications),
                 static_cast<unsigned long long>(stats.errors),
                 static_cast<unsigned long long>(stats.refused), run.serverCpu * 100,
                 run.toolCpu * 100);
    return run;
  }
  std::fprintf(stderr,
               "cvs_loadgen: throughput run %d: %.0f replies/s, p50 %.3f ms, p99 %.3f ms, "
               "%llu sessions completed, %llu logins, %llu notifications, %llu failed sessions, "
               "%llu error replies; CPU server %.0f%%, tool %.0f%% of a core\n",
               index, run.repliesPerSecond, run.p50Ms, run.p99Ms,
               static_cast<unsigned long long>(stats.completed),
               static_cast<unsigned long long>(stats.logins),
               static_cast<unsigned long long>(stats.notifications),
               static_cast<unsigned long long>(stats.errors),
               static_cast<unsigned long long>(stats.errorReplies), run.serverCpu * 100,
               run.toolCpu * 100);
  return run;
}

// Returns the VmRSS or VmHWM line of /proc/<pid>/status in KiB, or nullopt.
std::optional<long> ReadStatusKiB(long pid, std::string_view key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(std::string(key) + ":", 0) == 0) {
      return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    }
  }
  return std::nullopt;
}

struct IdleResult {
  std::uint32_t sessions = 0;  // logged in and still connected when measured
  long rssBefore = 0;
  long rssAfter = 0;
  long hwmAfter = 0;
  double kibPerSession = 0;
  double loginSeconds = 0;
  std::uint64_t notifications = 0;
  std::uint64_t failed = 0;  // sessions that failed and were replaced
};

std::optional<IdleResult> RunIdle(const Options& o, SourceAddresses& sources,
                                  std::uint32_t target) {
  std::optional<long> before = ReadStatusKiB(o.serverPid, "VmRSS");
  if (!before) {
    std::fprintf(stderr, "cvs_loadgen: cannot read the memory of server process %ld\n",
                 o.serverPid);
    return std::nullopt;
  }
  LoadDriver driver(o, sources, LoadDriver::Mode::kIdle, target);
  Counters& stats = driver.Stats();
  std::int64_t start = NowNs();
  std::int64_t giveUp = start + static_cast<std::int64_t>(o.idleTimeout * kNsPerSecond);
  std::size_t opened = 0;
  std::uint32_t loggingIn = 0;
  std::int64_t lastReport = start;
  while (stats.logins < target && stats.fatal.empty()) {
    std::int64_t now = NowNs();
    if (now > giveUp) {
      driver.Fatal("only " + std::to_string(stats.logins) + " of " + std::to_string(target) +
                   " sessions logged in within " + std::to_string(o.idleTimeout) + " s");
      break;
    }
    loggingIn = 0;
    for (std::size_t slot = 0; slot < opened; ++slot) {
      // A session that failed is replaced (the failures are bounded by --max-errors).
      if (!driver.IsOpen(slot) && stats.fatal.empty()) driver.Open(slot, now);
      loggingIn += driver.IsLoggingIn(slot);
    }
    while (opened < target && loggingIn < o.idleConnecting && stats.fatal.empty()) {
      driver.Open(opened++, now);
      ++loggingIn;
    }
    driver.Poll(10);
    if (now - lastReport > 5 * kNsPerSecond) {
      lastReport = now;
      std::fprintf(stderr, "cvs_loadgen: idle: %llu of %u logged in\n",
                   static_cast<unsigned long long>(stats.logins), target);
    }
  }
  double loginSeconds = static_cast<double>(NowNs() - start) / kNsPerSecond;
  // Let the server finish sending what the logins caused (user-list notifications) before
  // measuring: wait until nothing arrives for three seconds (the server returns freed memory to
  // the system a second after it goes quiet), at most a minute.
  std::int64_t settleEnd = NowNs() + 60 * kNsPerSecond;
  while (stats.fatal.empty()) {
    std::int64_t now = NowNs();
    if (now - stats.lastInputNs > 3 * kNsPerSecond || now > settleEnd) break;
    driver.Poll(50);
  }
  if (!stats.fatal.empty()) {
    std::fprintf(stderr, "cvs_loadgen: idle scenario stopped: %s\n", stats.fatal.c_str());
    return std::nullopt;
  }
  IdleResult result;
  for (std::size_t slot = 0; slot < driver.Slots(); ++slot) result.sessions += driver.IsIdle(slot);
  std::optional<long> after = ReadStatusKiB(o.serverPid, "VmRSS");
  std::optional<long> hwm = ReadStatusKiB(o.serverPid, "VmHWM");
  if (!after || result.sessions == 0) {
    std::fprintf(stderr, "cvs_loadgen: the server process %ld has gone\n", o.serverPid);
    return std::nullopt;
  }
  result.rssBefore = *before;
  result.rssAfter = *after;
  result.hwmAfter = hwm.value_or(0);
  result.kibPerSession = static_cast<double>(*after - *before) / result.sessions;
  result.loginSeconds = loginSeconds;
  result.notifications = stats.notifications;
  result.failed = stats.errors;
  std::fprintf(stderr,
               "cvs_loadgen: idle: %u sessions logged in in %.1f s; server RSS %ld -> %ld KiB "
               "(peak %ld KiB); %llu notifications received\n",
               result.sessions, loginSeconds, *before, *after, result.hwmAfter,
               static_cast<unsigned long long>(stats.notifications));
  if (o.idleHold > 0) {
    std::fprintf(stderr, "cvs_loadgen: idle: holding the sessions for %.0f s\n", o.idleHold);
    std::int64_t holdEnd = NowNs() + static_cast<std::int64_t>(o.idleHold * kNsPerSecond);
    while (NowNs() < holdEnd) driver.Poll(100);
  }
  driver.CloseAll();
  return result;
}

// Raises the soft open-file limit to the hard one; returns the limit now in force.
rlim_t RaiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) getrlimit(RLIMIT_NOFILE, &limit);
  }
  return limit.rlim_cur;
}

std::string Thousands(double value) {
  auto n = static_cast<long long>(value + 0.5);
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

struct Row {
  std::string what;
  std::string measured;
  std::string target;
  std::string verdict;
};

void PrintTable(const std::vector<Row>& rows) {
  Row head{"measure", "result", "target", "verdict"};
  std::size_t w[3] = {head.what.size(), head.measured.size(), head.target.size()};
  for (const Row& r : rows) {
    w[0] = std::max(w[0], r.what.size());
    w[1] = std::max(w[1], r.measured.size());
    w[2] = std::max(w[2], r.target.size());
  }
  auto line = [&](const Row& r) {
    std::printf("%-*s  %-*s  %-*s  %s\n", static_cast<int>(w[0]), r.what.c_str(),
                static_cast<int>(w[1]), r.measured.c_str(), static_cast<int>(w[2]),
                r.target.c_str(), r.verdict.c_str());
  };
  line(head);
  line({std::string(w[0], '-'), std::string(w[1], '-'), std::string(w[2], '-'), "-------"});
  for (const Row& r : rows) line(r);
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

int Main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    Usage();
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  rlim_t files = RaiseOpenFileLimit();
  double busy = 0;
  if (std::FILE* load = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(load, "%lf", &busy) != 1) busy = 0;
    std::fclose(load);
  }
  SourceAddresses sources(o.perAddress, o.firstOctet);
  std::vector<Row> rows;
  bool failed = false;

  if (o.scenario == "all" || o.scenario == "throughput") {
    if (files < o.sessions + 64) {
      std::fprintf(stderr, "cvs_loadgen: the open-file limit %llu is too low for %u sessions\n",
                   static_cast<unsigned long long>(files), o.sessions);
      return 1;
    }
    std::vector<ThroughputRun> runs;
    for (int i = 1; i <= o.repeat; ++i) {
      std::optional<ThroughputRun> run =
          RunWindowOnce(o, sources, LoadDriver::Mode::kThroughput, i);
      if (!run) break;
      runs.push_back(*run);
      usleep(300 * 1000);  // let the server drop the closed sessions
    }
    if (runs.size() != static_cast<std::size_t>(o.repeat)) {
      failed = true;
      rows.push_back({"throughput (keep-alive replies/s)", "not measured (see above)",
                      ">= " + Thousands(o.minReplies), "ERROR"});
    } else {
      std::vector<ThroughputRun> sorted = runs;
      std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.repliesPerSecond < b.repliesPerSecond;
      });
      const ThroughputRun& median = sorted[sorted.size() / 2];
      std::string each;
      for (const ThroughputRun& r : runs) each += (each.empty() ? "" : " ") + Thousands(r.repliesPerSecond);
      rows.push_back({"throughput (keep-alive replies/s)",
                      Thousands(median.repliesPerSecond) + " (median of " + each + ")",
                      ">= " + Thousands(o.minReplies),
                      median.repliesPerSecond >= o.minReplies ? "PASS" : "FAIL"});
      rows.push_back({"latency p50 / p99 (ms, median run)",
                      Fixed(median.p50Ms, 3) + " / " + Fixed(median.p99Ms, 3), "-", "-"});
      rows.push_back({"sessions / notifications (median run)",
                      Thousands(static_cast<double>(median.sessions)) + " / " +
                          Thousands(static_cast<double>(median.notifications)),
                      "-", "-"});
      rows.push_back({"CPU server / tool (% of a core, median run)",
                      median.serverCpu < 0 ? "unknown"
                                           : Fixed(median.serverCpu * 100, 0) + " / " +
                                                 Fixed(median.toolCpu * 100, 0),
                      "-", "-"});
      std::uint64_t errors = 0;
      std::uint64_t errorReplies = 0;
      for (const ThroughputRun& r : runs) {
        errors += r.errors;
        errorReplies += r.errorReplies;
      }
      rows.push_back({"failed sessions / error replies (all runs)",
                      std::to_string(errors) + " / " + std::to_string(errorReplies), "0 / 0",
                      errors == 0 && errorReplies == 0 ? "PASS" : "FAIL"});
    }
  }

  if (o.scenario == "all" || o.scenario == "logins") {
    if (files < o.inFlight + 64) {
      std::fprintf(stderr, "cvs_loadgen: the open-file limit %llu is too low for %u logins\n",
                   static_cast<unsigned long long>(files), o.inFlight);
      return 1;
    }
    std::string what = "logins/s (new connection each, " + Thousands(o.accounts) + " accounts)";
    std::vector<ThroughputRun> runs;
    for (int i = 1; i <= o.repeat; ++i) {
      std::optional<ThroughputRun> run = RunWindowOnce(o, sources, LoadDriver::Mode::kLogins, i);
      if (!run) break;
      runs.push_back(*run);
      usleep(300 * 1000);  // let the server drop the closed sessions
    }
    if (runs.size() != static_cast<std::size_t>(o.repeat)) {
      failed = true;
      rows.push_back({what, "not measured (see above)", ">= " + Thousands(o.minLogins), "ERROR"});
    } else {
      std::vector<ThroughputRun> sorted = runs;
      std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.repliesPerSecond < b.repliesPerSecond;
      });
      const ThroughputRun& median = sorted[sorted.size() / 2];
      std::string each;
      for (const ThroughputRun& r : runs) {
        each += (each.empty() ? "" : " ") + Thousands(r.repliesPerSecond);
      }
      rows.push_back({what, Thousands(median.repliesPerSecond) + " (median of " + each + ")",
                      ">= " + Thousands(o.minLogins),
                      median.repliesPerSecond >= o.minLogins ? "PASS" : "FAIL"});
      rows.push_back({"login latency p50 / p99 (ms, connect to reply, median run)",
                      Fixed(median.p50Ms, 3) + " / " + Fixed(median.p99Ms, 3), "-", "-"});
      rows.push_back({"logins in flight / CPU server / tool (%, median run)",
                      std::to_string(o.inFlight) + " / " +
                          (median.serverCpu < 0 ? "unknown"
                                                : Fixed(median.serverCpu * 100, 0) + " / " +
                                                      Fixed(median.toolCpu * 100, 0)),
                      "-", "-"});
      std::uint64_t errors = 0;
      std::uint64_t refused = 0;
      std::string firstError;
      for (const ThroughputRun& r : runs) {
        errors += r.errors;
        refused += r.refused;
        if (firstError.empty()) firstError = r.firstError;
      }
      rows.push_back({"failed logins / refused (all runs)",
                      std::to_string(errors) + " / " + std::to_string(refused) +
                          (firstError.empty() ? "" : " (first: " + firstError + ")"),
                      "0 / 0", errors == 0 ? "PASS" : "FAIL"});
    }
  }

  if (o.scenario == "all" || o.scenario == "idle") {
    std::uint32_t target = o.idleSessions;
    std::string note;
    if (files < static_cast<rlim_t>(target) + 100) {
      std::uint32_t fit = files > 200 ? static_cast<std::uint32_t>(files - 100) : 100;
      std::fprintf(stderr,
                   "cvs_loadgen: the open-file hard limit is %llu, below the %u the idle "
                   "scenario needs: measuring %u sessions\n",
                   static_cast<unsigned long long>(files), target + 100, fit);
      note = " (open-file limit " + std::to_string(files) + ")";
      target = fit;
    }
    std::optional<IdleResult> idle;
    if (o.serverPid == 0) {
      std::fprintf(stderr, "cvs_loadgen: the idle scenario needs --server-pid\n");
    } else {
      idle = RunIdle(o, sources, target);
    }
    if (!idle) {
      failed = true;
      rows.push_back({"idle memory (KiB per session)", "not measured (see above)",
                      "<= " + Fixed(o.maxKiB, 2), "ERROR"});
    } else {
      rows.push_back({"idle memory (KiB per session)",
                      Fixed(idle->kibPerSession, 2) + " (" + Thousands(idle->sessions) +
                          " sessions" + note + ")",
                      "<= " + Fixed(o.maxKiB, 2),
                      idle->kibPerSession <= o.maxKiB ? "PASS" : "FAIL"});
      rows.push_back({"server RSS before / after / peak (KiB)",
                      Thousands(static_cast<double>(idle->rssBefore)) + " / " +
                          Thousands(static_cast<double>(idle->rssAfter)) + " / " +
                          Thousands(static_cast<double>(idle->hwmAfter)),
                      "-", "-"});
      rows.push_back({"time for all idle logins (s)", Fixed(idle->loginSeconds, 1), "-", "-"});
      rows.push_back({"failed idle sessions (replaced)", std::to_string(idle->failed), "0",
                      idle->failed == 0 ? "PASS" : "FAIL"});
    }
  }
  std::printf("\n");
  PrintTable(rows);
  if (busy > 1.0) {
    std::printf("note: the machine was busy (load average %.2f at the start): the figures are "
                "lower than on a quiet machine\n",
                busy);
  }
  std::printf("source addresses used: %u (at most %u sessions each)\n", sources.AddressesUsed(),
              o.perAddress);
  return failed ? 1 : 0;
}

}  // namespace
}  // namespace cvs::bench

int main(int argc, char** argv) { return cvs::bench::Main(argc, argv); }
