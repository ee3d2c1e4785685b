// The regular back end: non-blocking sockets with readiness waits on the event loop.
//
// A read readiness event pulls what the socket holds into the transport's receive buffer (up to
// kReadCap bytes; past that the socket is left alone until the owner consumes), notes a peer
// close, and posts 100 to the owner when data arrived and the read threshold (if any) is met.
// Output is queued and written with one gathered send after the current handler returns, so the
// replies of one tick leave in as few system calls as possible.
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/post.hpp>
#include <cstring>
#include <span>

#include "core/UError.h"
#include "net/EventLoopImpl.h"
#include "net/NetErrors.h"
#include "net/UTransport.h"

namespace cvs {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using udp = asio::ip::udp;
using boost::system::error_code;

constexpr std::size_t kReadCap = 256 * 1024;  // most input buffered ahead of the owner
constexpr std::size_t kMaxGather = 64;        // buffers per gathered send

asio::ip::address_v4 ToAsio(UIPv4 ip) { return asio::ip::address_v4(ip.bytes); }
UIPv4 FromAsio(const asio::ip::address_v4& a) { return UIPv4{a.to_bytes()}; }

// Message bits, delivered in this order when several are pending.
constexpr unsigned kBit104 = 1, kBit100 = 2, kBit102 = 4, kBit103 = 8;

// State shared between the transport object and its pending completions; it outlives the
// transport until the last completion has run.
struct State : std::enable_shared_from_this<State> {
  explicit State(asio::io_context& ctx) : io(ctx) {}

  asio::io_context& io;
  std::unique_ptr<tcp::socket> stream;
  std::unique_ptr<tcp::acceptor> acceptor;
  std::unique_ptr<udp::socket> datagram;
  std::unique_ptr<udp::resolver> resolver;

  UTransport* owner = nullptr;  // the transport object, cleared when it is disposed
  UTransport::Notify notify;
  unsigned pendingMessages = 0;

  UIPv4 localAddress;
  bool bound = false;
  bool connected = false;
  bool shutDown = false;
  bool closeAfterSend = false;
  bool notifyWhenSent = false;
  bool readArmed = false;
  bool writeArmed = false;
  bool flushPosted = false;
  bool acceptArmed = false;
  bool lookupPending = false;

  std::vector<std::uint8_t> input;  // received, not yet consumed: [inputPos, size)
  std::size_t inputPos = 0;
  std::size_t threshold = 0;

  // Output not yet sent, oldest first from queueHead (a vector keeps an idle connection free of
  // any allocation, unlike a deque).
  std::vector<std::vector<std::uint8_t>> queue;
  std::size_t queueHead = 0;
  std::size_t frontSent = 0;  // bytes of queue[queueHead] already sent
  std::size_t queuedBytes = 0;

  bool QueueEmpty() const { return queueHead == queue.size(); }

  std::size_t Buffered() const { return input.size() - inputPos; }

  void Post(unsigned bit) {
    if (!owner) return;
    bool first = pendingMessages == 0;
    pendingMessages |= bit;
    if (!first) return;
    asio::post(io, [self = shared_from_this()] { self->Deliver(); });
  }

  void Deliver() {
    static constexpr std::pair<unsigned, int> kOrder[] = {{kBit104, kMsgConnectionWaiting},
                                                          {kBit100, kMsgDataAvailable},
                                                          {kBit102, kMsgSendQueueEmpty},
                                                          {kBit103, kMsgConnectionClosed}};
    unsigned bits = pendingMessages;
    pendingMessages = 0;
    for (auto [bit, message] : kOrder) {
      if (!(bits & bit) || !owner || !notify) continue;
      auto keep = shared_from_this();  // the owner may dispose the transport in its handler
      UTransport::Notify fn = notify;
      fn(*owner, message);
    }
  }

  // ---- reading

  void ArmRead() {
    if (readArmed || !stream || !connected || Buffered() >= kReadCap) return;
    readArmed = true;
    stream->async_wait(tcp::socket::wait_read, [self = shared_from_this()](const error_code& ec) {
      self->readArmed = false;
      if (ec || !self->owner) return;
      std::size_t before = self->Buffered();
      self->Pull(kReadCap);
      bool gotData = self->Buffered() > before;
      if (gotData && (self->threshold == 0 || self->Buffered() >= self->threshold)) {
        self->Post(kBit100);
      }
      self->ArmRead();
    });
  }

  void MarkClosed() {
    if (!connected) return;
    connected = false;
    Post(kBit103);
  }

  // Reads what the socket holds into `input` until `limit` bytes are buffered. Reads go through
  // a stack buffer so that a connection with nothing to read holds no input memory.
  void Pull(std::size_t limit) {
    if (!stream || !connected || shutDown) return;
    if (inputPos > 0 && inputPos == input.size()) {
      std::vector<std::uint8_t>().swap(input);
      inputPos = 0;
    }
    std::uint8_t chunk[16384];
    while (Buffered() < limit) {
      std::size_t room = std::min(sizeof chunk, limit - Buffered());
      error_code ec;
      std::size_t n = stream->read_some(asio::buffer(chunk, room), ec);
      if (ec == asio::error::would_block || ec == asio::error::try_again) break;
      if (ec) {  // end of stream, reset and every other failure: the connection is gone
        MarkClosed();
        return;
      }
      input.insert(input.end(), chunk, chunk + n);
      if (n < room) break;
    }
  }

  // Pulls unless a read wait is pending: then nothing has arrived since the last pull (the wait
  // pulls itself when something does), and an idle connection costs no system call.
  void PullIfUnwatched(std::size_t limit) {
    if (!readArmed) Pull(limit);
  }

  std::size_t Consume(void* out, std::size_t size) {
    std::size_t n = std::min(size, Buffered());
    if (n) std::memcpy(out, input.data() + inputPos, n);
    inputPos += n;
    if (inputPos == input.size()) {
      std::vector<std::uint8_t>().swap(input);
      inputPos = 0;
    }
    return n;
  }

  // ---- writing

  // Small output is appended to the last queued buffer so that many small messages (a user
  // list notification to every session) cost neither an allocation nor a buffer each.
  // Coalescing buffers all have the same capacity, so that the memory of those freed after a
  // burst is reused whole instead of leaving holes of every size.
  static constexpr std::size_t kCoalescedBufferSize = 1024;

  bool CanAppend(std::size_t size) const {
    if (QueueEmpty()) return false;
    const std::vector<std::uint8_t>& tail = queue.back();
    return tail.capacity() == kCoalescedBufferSize && tail.size() + size <= kCoalescedBufferSize;
  }

  bool Accepting() const { return stream && !shutDown; }  // a closed connection drops output

  void Queue(std::vector<std::uint8_t>&& bytes) {
    if (bytes.empty() || !Accepting()) return;
    if (CanAppend(bytes.size())) {
      Append(bytes.data(), bytes.size());
      return;
    }
    queuedBytes += bytes.size();
    if (queueHead > 0 && queueHead * 2 >= queue.size()) {  // reuse the slots already sent
      queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(queueHead));
      queueHead = 0;
    }
    queue.push_back(std::move(bytes));
    ScheduleFlush();
  }

  void Append(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0 || !Accepting()) return;
    if (!CanAppend(size)) {
      std::vector<std::uint8_t> fresh;
      if (size < kCoalescedBufferSize) fresh.reserve(kCoalescedBufferSize);
      fresh.assign(bytes, bytes + size);
      Queue(std::move(fresh));
      return;
    }
    queue.back().insert(queue.back().end(), bytes, bytes + size);
    queuedBytes += size;
    ScheduleFlush();
  }

  void ScheduleFlush() {
    if (flushPosted || writeArmed) return;
    flushPosted = true;
    asio::post(io, [self = shared_from_this()] {
      self->flushPosted = false;
      self->Flush();
    });
  }

  void Flush() {
    if (!stream || shutDown) return;
    if (!FlushNow()) return;
    if (closeAfterSend) {
      ShutDown();
      return;
    }
    if (notifyWhenSent) {
      notifyWhenSent = false;
      Post(kBit102);
    }
  }

  // Writes queued output until the socket would block; true when the queue is empty.
  bool FlushNow() {
    while (!QueueEmpty()) {
      std::array<asio::const_buffer, kMaxGather> parts;
      std::size_t count = 0;
      for (std::size_t i = queueHead; i < queue.size() && count < kMaxGather; ++i, ++count) {
        std::size_t skip = count == 0 ? frontSent : 0;
        parts[count] = asio::buffer(queue[i].data() + skip, queue[i].size() - skip);
      }
      error_code ec;
      std::size_t sent =
          stream->write_some(std::span<const asio::const_buffer>(parts.data(), count), ec);
      queuedBytes -= sent;
      while (sent > 0) {
        std::size_t left = queue[queueHead].size() - frontSent;
        if (sent >= left) {
          sent -= left;
          std::vector<std::uint8_t>().swap(queue[queueHead++]);
          frontSent = 0;
        } else {
          frontSent += sent;
          sent = 0;
        }
      }
      if (ec == asio::error::would_block || ec == asio::error::try_again) {
        ArmWrite();
        return false;
      }
      if (ec) {  // the peer is gone; the read side reports the close
        DropOutput();
        ArmRead();
        return false;
      }
    }
    DropOutput();  // releases the emptied queue's memory
    return true;
  }

  void ArmWrite() {
    if (writeArmed || !stream) return;
    writeArmed = true;
    stream->async_wait(tcp::socket::wait_write, [self = shared_from_this()](const error_code& ec) {
      self->writeArmed = false;
      if (ec || !self->owner) return;
      self->Flush();
    });
  }

  void DropOutput() {
    std::vector<std::vector<std::uint8_t>>().swap(queue);
    queueHead = 0;
    frontSent = 0;
    queuedBytes = 0;
  }

  void ShutDown() {
    // Output is written as soon as the socket takes it; what it takes now still goes out.
    if (!QueueEmpty() && stream && !shutDown && !writeArmed) {
      closeAfterSend = false;
      FlushNow();
    }
    DropOutput();
    std::vector<std::uint8_t>().swap(input);
    inputPos = 0;
    threshold = 0;
    closeAfterSend = false;
    if (!stream || shutDown) return;
    shutDown = true;
    error_code ec;
    stream->shutdown(tcp::socket::shutdown_both, ec);
    // The shut-down socket reads as closed; report it like a peer close.
    if (connected) {
      connected = false;
      Post(kBit103);
    }
  }

  // ---- accepting

  void ArmAccept() {
    if (acceptArmed || !acceptor) return;
    acceptArmed = true;
    acceptor->async_wait(tcp::acceptor::wait_read,
                         [self = shared_from_this()](const error_code& ec) {
                           self->acceptArmed = false;
                           if (ec || !self->owner) return;
                           self->Post(kBit104);
                         });
  }
};

class URegularTransport final : public UTransport {
 public:
  URegularTransport(asio::io_context& io, int kind, std::unique_ptr<tcp::socket> accepted = {})
      : kind_(kind), state_(std::make_shared<State>(io)) {
    state_->owner = this;
    if (accepted) {
      state_->stream = std::move(accepted);
      state_->connected = true;
    }
  }

  ~URegularTransport() override {
    State& s = *state_;
    s.owner = nullptr;
    s.notify = nullptr;
    // What was sent just before disposing (a rejection, a last notice) still goes out when the
    // socket can take it now.
    if (!s.QueueEmpty() && s.stream && !s.shutDown) s.FlushNow();
    error_code ec;
    if (s.stream) s.stream->close(ec);
    if (s.acceptor) s.acceptor->close(ec);
    if (s.datagram) s.datagram->close(ec);
    if (s.resolver) s.resolver->cancel();
    s.DropOutput();
    std::vector<std::uint8_t>().swap(s.input);
  }

  void SetNotify(Notify notify) override {
    state_->notify = std::move(notify);
    if (state_->notify) state_->ArmRead();  // an accepted connection starts reading now
  }

  void SetLocalAddress(UIPv4 address) override {
    state_->localAddress = address;
    state_->bound = false;
  }

  void Listen(const UAddressRecord& record) override {
    if (record.family != UAddressRecord::kFamilyIPv4) ThrowError(kErrClassNet, kNetErrBadAddress);
    State& s = *state_;
    error_code ec;
    if (kind_ == kTransportStream) {
      auto acceptor = std::make_unique<tcp::acceptor>(s.io);
      acceptor->open(tcp::v4(), ec);
      if (!ec) acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
      if (!ec) acceptor->bind(tcp::endpoint(ToAsio(s.localAddress), record.port), ec);
      if (!ec) acceptor->listen(asio::socket_base::max_listen_connections, ec);
      if (!ec) acceptor->non_blocking(true, ec);
      if (ec) ThrowSocketError(ec.value());
      s.acceptor = std::move(acceptor);
      s.bound = true;
      s.ArmAccept();
    } else {
      Bind(record.port);
    }
  }

  std::unique_ptr<UTransport> Accept(UAddressRecord* peer) override {
    State& s = *state_;
    if (!s.acceptor) return nullptr;
    auto socket = std::make_unique<tcp::socket>(s.io);
    tcp::endpoint endpoint;
    error_code ec;
    s.acceptor->accept(*socket, endpoint, ec);
    if (ec) {
      // Nothing pending (or a failed accept): wait for the next connection. Running out of file
      // descriptors leaves the connection pending; it is retried on the next event.
      if (ec == asio::error::would_block || ec == asio::error::try_again) s.ArmAccept();
      return nullptr;
    }
    socket->non_blocking(true, ec);
    socket->set_option(tcp::no_delay(true), ec);
    if (peer) {
      *peer = UAddressRecord::Numeric(FromAsio(endpoint.address().to_v4()), endpoint.port());
    }
    return std::make_unique<URegularTransport>(s.io, kTransportStream, std::move(socket));
  }

  bool IsConnected() const override { return state_->connected; }

  void Close() override { state_->ShutDown(); }

  void CloseAfterSend() override {
    State& s = *state_;
    if (s.QueueEmpty()) {
      s.ShutDown();
    } else {
      s.closeAfterSend = true;
    }
  }

  bool IsClosing() const override { return state_->closeAfterSend; }

  void SendBuffer(std::vector<std::uint8_t>&& bytes) override { state_->Queue(std::move(bytes)); }

  void Send(const void* bytes, std::size_t size) override {
    state_->Append(static_cast<const std::uint8_t*>(bytes), size);
  }

  std::size_t Receive(void* buffer, std::size_t size) override {
    State& s = *state_;
    s.threshold = 0;
    if (s.Buffered() < size) s.PullIfUnwatched(size);
    std::size_t n = s.Consume(buffer, size);
    s.ArmRead();
    return n;
  }

  std::vector<std::uint8_t> ReceiveAll() override {
    State& s = *state_;
    s.threshold = 0;
    s.PullIfUnwatched(kReadCap);
    std::vector<std::uint8_t> out(s.input.begin() + static_cast<std::ptrdiff_t>(s.inputPos),
                                  s.input.end());
    std::vector<std::uint8_t>().swap(s.input);
    s.inputPos = 0;
    s.ArmRead();
    return out;
  }

  bool IsReadable(std::size_t n) override {
    State& s = *state_;
    s.threshold = n;
    if (n == 0 || s.Buffered() >= n) {
      s.threshold = 0;
      return true;
    }
    s.PullIfUnwatched(std::max(n, std::min(kReadCap, n + 64 * 1024)));
    s.ArmRead();
    if (s.Buffered() >= n) {
      s.threshold = 0;
      return true;
    }
    return false;
  }

  std::size_t GetQueuedSize() const override { return state_->queuedBytes; }
  bool IsSendQueueEmpty() const override { return state_->QueueEmpty(); }

  void NotifyWhenSent() override {
    State& s = *state_;
    if (s.QueueEmpty()) {
      s.Post(kBit102);
    } else {
      s.notifyWhenSent = true;
    }
  }

  std::size_t SendTo(const UAddressRecord& to, const void* bytes, std::size_t size) override {
    State& s = *state_;
    if (kind_ != kTransportDatagram) ThrowError(kErrClassNet, kNetErrBadAddress);
    if (!s.datagram || !s.bound) Bind(0);
    if (to.family == UAddressRecord::kFamilyIPv4) {
      return SendDatagram(udp::endpoint(ToAsio(to.address), to.port), bytes, size);
    }
    if (to.family != UAddressRecord::kFamilyText) ThrowError(kErrClassNet, kNetErrBadAddress);
    std::string host;
    std::uint16_t port = 0;
    if (!SplitHostPort(to, host, port)) ThrowError(kErrClassNet, kNetErrBadAddress);
    UIPv4 numeric;
    if (TextToAddress(host, numeric)) {
      return SendDatagram(udp::endpoint(ToAsio(numeric), port), bytes, size);
    }
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    std::vector<std::uint8_t> copy(p, p + size);
    if (s.lookupPending) {
      // One lookup at a time runs in the background; a second name is resolved at once.
      error_code ec;
      udp::resolver resolver(s.io);
      auto results = resolver.resolve(udp::v4(), host, std::to_string(port), ec);
      if (ec || results.empty()) return 0;
      return SendDatagram(*results.begin(), copy.data(), copy.size());
    }
    if (!s.resolver) s.resolver = std::make_unique<udp::resolver>(s.io);
    s.lookupPending = true;
    s.resolver->async_resolve(udp::v4(), host, std::to_string(port),
                              [self = state_, copy = std::move(copy)](
                                  const error_code& ec, udp::resolver::results_type results) {
                                self->lookupPending = false;
                                if (ec || results.empty() || !self->owner || !self->datagram)
                                  return;
                                error_code sendError;
                                self->datagram->send_to(asio::buffer(copy), *results.begin(), 0,
                                                        sendError);
                              });
    return 0;
  }

  UIPv4 GetRemoteAddress() const override {
    error_code ec;
    tcp::endpoint endpoint;
    if (state_->stream) endpoint = state_->stream->remote_endpoint(ec);
    if (!state_->stream || ec) ThrowSocketError(ec ? ec.value() : ENOTCONN);
    return FromAsio(endpoint.address().to_v4());
  }

  std::string GetLocalAddressText() override {
    State& s = *state_;
    if (s.bound && !s.localAddress.IsAny()) return AddressToText(s.localAddress);
    error_code ec;
    asio::ip::address_v4 local;
    if (s.acceptor)
      local = s.acceptor->local_endpoint(ec).address().to_v4();
    else if (s.stream)
      local = s.stream->local_endpoint(ec).address().to_v4();
    else if (s.datagram)
      local = s.datagram->local_endpoint(ec).address().to_v4();
    UIPv4 address = FromAsio(local);
    if (address.IsAny()) address = MachineAddress();
    if (s.bound) s.localAddress = address;
    return AddressToText(address);
  }

  std::uint16_t GetLocalPort() const override {
    error_code ec;
    if (state_->acceptor) return state_->acceptor->local_endpoint(ec).port();
    if (state_->stream) return state_->stream->local_endpoint(ec).port();
    if (state_->datagram) return state_->datagram->local_endpoint(ec).port();
    return 0;
  }

 private:
  void Bind(std::uint16_t port) {
    State& s = *state_;
    error_code ec;
    auto socket = std::make_unique<udp::socket>(s.io);
    socket->open(udp::v4(), ec);
    if (!ec) socket->bind(udp::endpoint(ToAsio(s.localAddress), port), ec);
    if (!ec) socket->non_blocking(true, ec);
    if (ec) ThrowSocketError(ec.value());
    s.datagram = std::move(socket);
    s.bound = true;
  }

  std::size_t SendDatagram(const udp::endpoint& to, const void* bytes, std::size_t size) {
    error_code ec;
    std::size_t n = state_->datagram->send_to(asio::buffer(bytes, size), to, 0, ec);
    return ec ? 0 : n;
  }

  // The machine's own address: the first IPv4 address of its host name that is not a loopback
  // address, else the first non-loopback address of an interface that is up, else 127.0.0.1.
  static UIPv4 MachineAddress() {
    auto isLoopback = [](const UIPv4& ip) { return ip.bytes[0] == 127; };
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) == 0) {
      addrinfo hints{};
      hints.ai_family = AF_INET;
      addrinfo* list = nullptr;
      if (getaddrinfo(name, nullptr, &hints, &list) == 0) {
        for (addrinfo* a = list; a; a = a->ai_next) {
          UIPv4 found;
          std::memcpy(found.bytes.data(),
                      &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr, 4);
          if (!isLoopback(found)) {
            freeaddrinfo(list);
            return found;
          }
        }
        freeaddrinfo(list);
      }
    }
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) == 0) {
      for (ifaddrs* i = interfaces; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
        UIPv4 found;
        std::memcpy(found.bytes.data(),
                    &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr, 4);
        if (!isLoopback(found)) {
          freeifaddrs(interfaces);
          return found;
        }
      }
      freeifaddrs(interfaces);
    }
    return UIPv4{{127, 0, 0, 1}};
  }

  int kind_;
  std::shared_ptr<State> state_;
};

}  // namespace

std::unique_ptr<UTransport> UTransport::New(UEventLoop& loop, int kind) {
  if (kind != kTransportStream && kind != kTransportDatagram) {
    ThrowError(kErrClassNet, kNetErrBadKind);
  }
  return std::make_unique<URegularTransport>(loop.GetImpl().io, kind);
}

}  // namespace cvs
