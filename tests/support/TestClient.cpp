/*
 * A nonblocking loopback TCP client for the protocol: it frames handshakes and transactions and
 * sends them, calling the pump while the socket cannot take or give bytes, so the server runs on
 * the same thread. Received bytes build up in buffer_. Fill tops it up, while ReadExactly and
 * ReadTransaction take complete pieces off its front. WaitClosed also appends to it, so bytes read
 * while waiting for a close are kept for later reads.
 */
#include "support/TestClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "core/Coding.h"

namespace cvs::test {

namespace {
// The budget counts pump calls made while a read finds no data.
constexpr int kPumpBudget = 2000;  // pump rounds before a read gives up
}

TestClient::TestClient(std::uint16_t port, Pump pump, std::string_view source)
    : pump_(std::move(pump)) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd_ < 0) throw std::runtime_error("socket");
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, std::string(source).c_str(), &local.sin_addr);
  // Binding before connect picks the local address the server sees, such as 127.0.0.2.
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    throw std::runtime_error("bind source");
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  // Connect runs while the socket still blocks; only afterwards is it set nonblocking. TCP_NODELAY
  // sends small requests at once.
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    throw std::runtime_error(std::string("connect: ") + std::strerror(errno));
  }
  int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

TestClient::~TestClient() { Close(); }

void TestClient::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void TestClient::SendRaw(std::string_view bytes) {
  std::size_t sent = 0;
  int rounds = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a send to a closed peer into an error return instead of a SIGPIPE.
    ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ++rounds < kPumpBudget) {
      pump_();
    } else {
      return;  // the server closed the connection
    }
  }
}

void TestClient::SendHandshake(std::uint16_t version, std::string_view id,
                               std::uint16_t subVersion) {
  // The id is cut to its first 4 bytes, then the sub-version and the version follow, each
  // big-endian.
  std::string bytes = "TRTP" + std::string(id.substr(0, 4));
  AppendUInt16BE(bytes, subVersion);
  AppendUInt16BE(bytes, version);
  SendRaw(bytes);
}

std::string TestClient::EncodeRequest(std::uint16_t type, std::uint32_t id,
                                      const std::vector<std::uint8_t>& data,
                                      std::optional<std::uint32_t> totalSize) {
  std::string out(kTransactionHeaderSize, '\0');
  STransactionHeader h;
  h.type = type;
  h.id = id;
  h.dataSize = static_cast<std::uint32_t>(data.size());
  // The total size defaults to the data size; passing a larger one announces more data than this
  // chunk carries.
  h.totalSize = totalSize.value_or(h.dataSize);
  EncodeTransactionHeader(h, reinterpret_cast<std::uint8_t*>(out.data()));
  out.append(data.begin(), data.end());
  return out;
}

void TestClient::SendRequest(std::uint16_t type, std::uint32_t id, const UFieldData& fields) {
  std::span<const std::uint8_t> bytes = fields.Bytes();
  // An empty field list is padded to two zero bytes, a count of 0, so the body always holds at
  // least a count.
  std::vector<std::uint8_t> data(std::max<std::size_t>(bytes.size(), 2), 0);
  std::copy(bytes.begin(), bytes.end(), data.begin());
  SendRaw(EncodeRequest(type, id, data));
}

bool TestClient::Fill(std::size_t n) {
  for (int round = 0; buffer_.size() < n && round < kPumpBudget; ++round) {
    char chunk[65536];
    ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    if (got > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(got));
      // Each received chunk resets the round counter, so only consecutive empty polls use up the
      // budget.
      round = 0;
      continue;
    }
    if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      closed_ = true;
      // After a close, Fill still succeeds if enough bytes were already buffered.
      return buffer_.size() >= n;
    }
    pump_();
  }
  return buffer_.size() >= n;
}

std::optional<std::string> TestClient::ReadExactly(std::size_t n) {
  if (!Fill(n)) return std::nullopt;
  std::string out = buffer_.substr(0, n);
  buffer_.erase(0, n);
  return out;
}

std::optional<SReceived> TestClient::ReadTransaction() {
  if (!Fill(kTransactionHeaderSize)) return std::nullopt;
  SReceived r;
  r.header = DecodeTransactionHeader(reinterpret_cast<const std::uint8_t*>(buffer_.data()));
  // The header gives dataSize, so Fill then waits for the whole body. Nothing is removed from the
  // buffer until the full transaction is there, so a nullopt leaves the buffer intact.
  if (!Fill(kTransactionHeaderSize + r.header.dataSize)) return std::nullopt;
  r.data.assign(buffer_.begin() + kTransactionHeaderSize,
                buffer_.begin() + kTransactionHeaderSize + r.header.dataSize);
  buffer_.erase(0, kTransactionHeaderSize + r.header.dataSize);
  return r;
}

std::optional<SReceived> TestClient::ReadUntil(std::function<bool(const SReceived&)> match) {
  for (;;) {
    auto r = ReadTransaction();
    // Transactions that do not match are discarded. It returns the first match, or nullopt when a
    // read fails.
    if (!r || match(*r)) return r;
  }
}

bool TestClient::WaitClosed() {
  for (int round = 0; round < kPumpBudget; ++round) {
    char chunk[4096];
    ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    // End of stream or a hard error counts as closed. EAGAIN pumps and tries again.
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
    if (got > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(got));
      continue;
    }
    pump_();
  }
  return false;
}

bool TestClient::HasPendingBytes() {
  for (int round = 0; round < 20; ++round) pump_();
  char chunk[4096];
  // MSG_PEEK leaves any bytes in the socket for later reads.
  ssize_t got = ::recv(fd_, chunk, sizeof chunk, MSG_PEEK);
  return !buffer_.empty() || got > 0;
}

std::string TestClient::Handshake() {
  SendHandshake(2);
  return ReadExactly(kHandshakeAnswerSize).value_or("");
}

}  // namespace cvs::test
