// net/UTransport.h
// Message-driven sockets. A transport is a stream (TCP) or datagram (UDP) endpoint on a back end:
// the regular back end (plain sockets) here, the HTTP tunnel later. Every event is reported to
// the owner as a message, delivered through the event loop, never from inside socket handling:
//   100 data can be read (with a read threshold: the threshold has been reached)
//   102 the send queue became empty after NotifyWhenSent
//   103 the peer closed the connection (IsConnected is now false)
//   104 a connection is waiting to be accepted
// Messages of a transport that is destroyed before they are delivered are withdrawn.
//
// Failures of the operating system raise framework errors of class 8 (net/NetErrors.h), with the
// system's error number as the extra value. Send errors are never raised: unsent data stays
// queued until the socket can take it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/UAddress.h"

namespace cvs {

class UEventLoop;

inline constexpr int kMsgDataAvailable = 100;
inline constexpr int kMsgSendQueueEmpty = 102;
inline constexpr int kMsgConnectionClosed = 103;
inline constexpr int kMsgConnectionWaiting = 104;
inline constexpr int kMsgConnected = 105;
inline constexpr int kMsgConnectFailed = 106;

inline constexpr int kTransportStream = 1;
inline constexpr int kTransportDatagram = 2;

class UTransport {
 public:
  // Receives (sender, message) for every event of the transport.
  using Notify = std::function<void(UTransport& sender, int message)>;

  // Creates a transport of `kind` (kTransportStream or kTransportDatagram) on the regular back
  // end. Any other kind raises (8, 107).
  static std::unique_ptr<UTransport> New(UEventLoop& loop, int kind);

  // Disposing: closes the socket, cancels a pending lookup, frees buffers and withdraws messages
  // not yet delivered.
  virtual ~UTransport() = default;
  UTransport(const UTransport&) = delete;
  UTransport& operator=(const UTransport&) = delete;

  virtual void SetNotify(Notify notify) = 0;
  // Stores the local address for the next bind (0.0.0.0 = every address).
  virtual void SetLocalAddress(UIPv4 address) = 0;
  // Binds to {local address, record.port} and, for a stream, listens. A record that is not
  // numeric raises (8, 101); a port in use raises the socket error (8, 102).
  virtual void Listen(const UAddressRecord& record) = 0;
  // Accepts one pending connection, or returns none when nothing is pending (also when the
  // accept fails). The new transport is connected and has no owner yet; `peer` receives the
  // peer's numeric address and port.
  virtual std::unique_ptr<UTransport> Accept(UAddressRecord* peer) = 0;

  virtual bool IsConnected() const = 0;
  // Shuts the connection down in both directions and drops queued output and buffered input.
  virtual void Close() = 0;
  // As Close once the send queue has drained (at once when it is empty).
  virtual void CloseAfterSend() = 0;
  virtual bool IsClosing() const = 0;

  // Queues `bytes` for sending, taking ownership. Output goes out in order without blocking.
  virtual void SendBuffer(std::vector<std::uint8_t>&& bytes) = 0;
  // As SendBuffer with a copy of `size` bytes at `bytes`.
  virtual void Send(const void* bytes, std::size_t size) = 0;
  // Copies at most `size` received bytes into `buffer`; 0 when none are available. Clears the
  // read threshold.
  virtual std::size_t Receive(void* buffer, std::size_t size) = 0;
  // Everything received so far, in one new buffer (empty when nothing). Clears the threshold.
  virtual std::vector<std::uint8_t> ReceiveAll() = 0;
  // Sets the read threshold to `n` and answers whether `n` bytes can be read now. While the
  // threshold is not reached no message 100 is posted.
  virtual bool IsReadable(std::size_t n) = 0;

  virtual std::size_t GetQueuedSize() const = 0;
  virtual bool IsSendQueueEmpty() const = 0;
  // Posts 102 once the send queue is empty (at once when it already is).
  virtual void NotifyWhenSent() = 0;

  // Datagrams: sends `size` bytes to `to`, binding the transport first when it is not bound.
  // A text record whose host is not a dotted address is looked up asynchronously and sent
  // when the answer arrives (a second lookup while one is pending resolves at once). Returns the
  // bytes sent now (0 when the send waits for a lookup or the name cannot be resolved). A record
  // without a usable port raises (8, 101).
  virtual std::size_t SendTo(const UAddressRecord& to, const void* bytes, std::size_t size) = 0;

  // The peer's address; raises the socket error when it cannot be obtained.
  virtual UIPv4 GetRemoteAddress() const = 0;
  std::string GetRemoteAddressText() const { return AddressToText(GetRemoteAddress()); }
  // The local address as dotted text; for a socket bound to 0.0.0.0 the machine's own address.
  virtual std::string GetLocalAddressText() = 0;
  // The local port (useful after binding port 0).
  virtual std::uint16_t GetLocalPort() const = 0;

 protected:
  UTransport() = default;
};

}  // namespace cvs
