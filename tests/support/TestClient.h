// tests/support/TestClient.h
// A small protocol client over a real loopback socket, for end-to-end tests. Reads never block:
// the caller passes a pump that runs the server's loop while the client waits.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/TransactionFormat.h"
#include "protocol/UFieldData.h"

namespace cvs::test {

struct SReceived {
  STransactionHeader header;
  std::vector<std::uint8_t> data;
  UFieldData Fields() const { return UFieldData(data); }
};

class TestClient {
 public:
  using Pump = std::function<void()>;

  // Connects to 127.0.0.1:`port` from `source` (a loopback address such as "127.0.0.2").
  TestClient(std::uint16_t port, Pump pump, std::string_view source = "127.0.0.1");
  ~TestClient();
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  void SendRaw(std::string_view bytes);
  void SendHandshake(std::uint16_t version = 2, std::string_view id = "CRVN",
                     std::uint16_t subVersion = 1);
  // Sends a request with a complete field list in one chunk.
  void SendRequest(std::uint16_t type, std::uint32_t id, const UFieldData& fields);
  static std::string EncodeRequest(std::uint16_t type, std::uint32_t id,
                                   const std::vector<std::uint8_t>& data,
                                   std::optional<std::uint32_t> totalSize = {});

  // Reads exactly `n` bytes, pumping the server meanwhile; nullopt when the connection closes or
  // nothing arrives within the pump budget.
  std::optional<std::string> ReadExactly(std::size_t n);
  // The next transaction (header and data); nullopt as above.
  std::optional<SReceived> ReadTransaction();
  // The next transaction of `type` (replies: isReply 1), skipping others.
  std::optional<SReceived> ReadUntil(std::function<bool(const SReceived&)> match);
  // Whether the server closed the connection (pumping until it does or the budget ends).
  bool WaitClosed();
  // Pumps briefly and reports whether any bytes are waiting.
  bool HasPendingBytes();
  // Handshake version 2 plus the 8-byte answer; returns the answer.
  std::string Handshake();

  void Close();

 private:
  bool Fill(std::size_t n);
  int fd_ = -1;
  Pump pump_;
  std::string buffer_;
  bool closed_ = false;
};

}  // namespace cvs::test
