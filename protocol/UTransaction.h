// protocol/UTransaction.h
// The transaction connection: the framing layer on one stream transport. It performs the
// handshake, assembles incoming transactions (possibly sent in several chunks) from the byte
// stream, queues complete requests, and builds replies and server-initiated transactions. It
// knows nothing about transaction codes or accounts.
//
// Calling order on the server: a listener is made with New, SetLocalAddress, Listen, SetNotify;
// each client connection goes Accept, SetNotify, ReceiveHandshake until it returns nonzero,
// AcceptHandshake or RejectHandshake, then NextRequest / GetType / GetFields / SetError /
// SendReply / DisposeHandle (the handle's destructor disposes it), and Send at any time after the
// handshake; destroying the connection disposes it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "net/UAddress.h"
#include "protocol/TransactionFormat.h"

namespace cvs {

class UEventLoop;
class UFieldData;
class UTransport;
class UTransaction;

namespace transaction_detail {
// One transaction in progress on a connection.
struct Record {
  static constexpr std::uint16_t kReplySending = 2;   // a reply this side is sending
  static constexpr std::uint16_t kRequest = 3;        // a request received from the peer
  static constexpr std::uint16_t kReplyAwaited = 4;   // a reply awaited from the peer

  std::uint16_t kind = 0;
  std::uint16_t type = 0;
  std::uint32_t id = 0;
  std::uint32_t errorCode = 0;
  std::uint32_t totalSize = 0;
  std::uint32_t transferred = 0;
  bool taken = false;
  bool hasData = false;
  std::vector<std::uint8_t> data;
};
using RecordList = std::list<Record>;
}  // namespace transaction_detail

// What the server core holds while it handles one request: the connection, the request's record
// and the reply record made for it. Destroying (or disposing) the handle removes both records.
// REQUIRES: the connection outlives the handle.
class URequestHandle {
 public:
  URequestHandle() = default;
  URequestHandle(URequestHandle&& other) noexcept { *this = std::move(other); }
  URequestHandle& operator=(URequestHandle&& other) noexcept;
  ~URequestHandle() { Dispose(); }

  explicit operator bool() const { return connection_ != nullptr; }
  // Removes and frees both records; does nothing for an empty handle.
  void Dispose();

 private:
  friend class UTransaction;
  UTransaction* connection_ = nullptr;
  transaction_detail::RecordList::iterator request_;
  transaction_detail::RecordList::iterator reply_;
};

class UTransaction {
 public:
  // Receives (sender, message) for the transport's events 100 to 106.
  using Notify = std::function<void(UTransaction& sender, int message)>;

  // A connection on a new stream transport of the regular back end (used for listeners).
  static std::unique_ptr<UTransaction> New(UEventLoop& loop);
  // A connection over an existing transport, taking ownership.
  explicit UTransaction(std::unique_ptr<UTransport> transport);
  ~UTransaction();
  UTransaction(const UTransaction&) = delete;
  UTransaction& operator=(const UTransaction&) = delete;

  // The process-wide maximum for totalSize and dataSize of incoming headers (initially
  // 2097152).
  static void SetMaxSize(std::uint32_t bytes);
  static std::uint32_t GetMaxSize();

  void SetLocalAddress(UIPv4 address);
  void Listen(const UAddressRecord& record);
  // Accepts one pending connection and wraps it, or none. `peer` gets the peer's address.
  std::unique_ptr<UTransaction> Accept(UAddressRecord* peer);
  void SetNotify(Notify notify);

  // The transport, or null after DetachTransport.
  UTransport* GetTransport() const { return transport_.get(); }
  // Hands the transport over to the caller; the connection keeps no socket afterwards.
  std::unique_ptr<UTransport> DetachTransport();

  bool IsConnected() const;
  bool IsClosing() const;
  void Close();
  void CloseAfterSend();

  // 0 = not yet (fewer than 12 bytes, or not connected); 1 = received (or done before), with
  // `protocolId` and `version` filled; 2 = the tag is not "TRTP" (nothing sent); 3 = the
  // sub-version is not 1 (the rejection with code 1 has been sent).
  int ReceiveHandshake(std::array<char, 4>& protocolId, std::uint16_t& version);
  // Sends the acceptance and marks the handshake done; nothing when already done.
  void AcceptHandshake();
  // Sends the rejection with `code` (0 is sent as 1). After the handshake is done it raises
  // (1, 2).
  void RejectHandshake(std::uint32_t code);
  bool IsHandshakeDone() const { return handshakeDone_; }

  // Runs the receive assembler, then returns a handle on the first request not yet taken whose
  // type equals `typeFilter` (any when 0) and, with `completeOnly`, that is complete; an empty
  // handle when there is none or the handshake is not done.
  URequestHandle NextRequest(std::uint16_t typeFilter = 0, bool completeOnly = true);

  // REQUIRES for the handle operations: a handle from NextRequest of this connection; an empty
  // handle raises (1, 2).
  static std::uint16_t GetType(const URequestHandle& handle);
  static std::uint32_t GetId(const URequestHandle& handle);
  // Moves the request's data into `fields` (the record keeps nothing); an empty list when the
  // request has no data.
  static void GetFields(URequestHandle& handle, UFieldData& fields);
  static void SetError(URequestHandle& handle, std::uint32_t code);
  // Sends the reply carrying `fields` (an empty list is sent as 00 00).
  static void SendReply(URequestHandle& handle, const UFieldData& fields);
  static void DisposeHandle(URequestHandle& handle) { handle.Dispose(); }

  // Sends a server-initiated transaction of `type` with `fields`; ids run 1, 2, 3, ... and skip
  // 0 after 0xFFFFFFFF.
  void Send(std::uint16_t type, const UFieldData& fields);
  // The same with the data already encoded (a complete field list).
  void SendData(std::uint16_t type, const std::uint8_t* data, std::size_t size);

  // True after a bad header was received (no further data is read).
  bool HasFailed() const { return failed_; }

 private:
  friend class URequestHandle;
  using Record = transaction_detail::Record;

  void Assemble();
  void SendReplyData(URequestHandle& handle, const std::uint8_t* data, std::size_t size);
  // Hands header and data to the transport: small ones by copy, large ones in one owned buffer.
  static constexpr std::size_t kSmallTransaction = 2048;
  void SendFramed(const STransactionHeader& header, const std::uint8_t* data, std::size_t size);
  void Remove(transaction_detail::RecordList::iterator it) { records_.erase(it); }

  std::unique_ptr<UTransport> transport_;
  Notify notify_;
  std::uint32_t lastId_ = 0;
  transaction_detail::RecordList records_;

  // The chunk being received.
  bool inChunk_ = false;
  STransactionHeader chunkHeader_;
  std::vector<std::uint8_t> chunk_;
  std::size_t chunkRead_ = 0;

  std::array<char, 4> protocolId_{};
  std::uint16_t version_ = 0;
  bool handshakeDone_ = false;
  bool failed_ = false;
};

}  // namespace cvs
