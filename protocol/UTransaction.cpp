/*
 * Frames transaction traffic over one stream transport. The caller completes the handshake with
 * AcceptHandshake. After that, Assemble reads headers and data chunks from the transport and
 * merges them into Record entries in records_, matched by kind and id. NextRequest hands out the
 * first untaken request through a URequestHandle, which holds list iterators to that request and
 * to a reply record it appends; GetFields, SetError and SendReply work through the handle, and
 * disposing it erases both records. Replies and server-initiated transactions both leave through
 * SendFramed, and every connection checks incoming sizes against one process-wide limit.
 */
#include "protocol/UTransaction.h"

#include <cstring>

#include "core/Coding.h"
#include "core/UError.h"
#include "net/UTransport.h"
#include "protocol/UFieldData.h"

namespace cvs {
namespace {

// Shared by every connection and read on each header in Assemble, so a change applies to headers
// received afterwards.
std::uint32_t gMaxSize = kDefaultMaxTransactionSize;
// Sent in place of an empty payload, so every outgoing transaction carries at least a two-byte
// empty field list.
constexpr std::uint8_t kEmptyList[2] = {0, 0};

}  // namespace

// ---- URequestHandle

URequestHandle& URequestHandle::operator=(URequestHandle&& other) noexcept {
  // Without this check a self-move would let Dispose erase the very records the handle then keeps
  // iterators to.
  if (this != &other) {
    Dispose();
    connection_ = other.connection_;
    request_ = other.request_;
    reply_ = other.reply_;
    // Only the connection is cleared in the source; its iterators remain but are ignored, since
    // Dispose and operator bool test the connection alone.
    other.connection_ = nullptr;
  }
  return *this;
}

void URequestHandle::Dispose() {
  // An empty or moved-from handle owns no records, so nothing is erased.
  if (!connection_) return;
  connection_->Remove(request_);
  connection_->Remove(reply_);
  connection_ = nullptr;
}

// ---- UTransaction

std::unique_ptr<UTransaction> UTransaction::New(UEventLoop& loop) {
  return std::make_unique<UTransaction>(UTransport::New(loop, kTransportStream));
}

UTransaction::UTransaction(std::unique_ptr<UTransport> transport)
    : transport_(std::move(transport)) {
  // Every later call relies on transport_ being set until DetachTransport empties it.
  if (!transport_) ThrowError(kErrClassProgram, kErrMissingObject);
}

UTransaction::~UTransaction() = default;

void UTransaction::SetMaxSize(std::uint32_t bytes) { gMaxSize = bytes; }
std::uint32_t UTransaction::GetMaxSize() { return gMaxSize; }

// Lets methods raise kErrClassProgram / kErrMissingObject instead of dereferencing null after
// DetachTransport.
static UTransport& Need(const std::unique_ptr<UTransport>& transport) {
  if (!transport) ThrowError(kErrClassProgram, kErrMissingObject);
  return *transport;
}

void UTransaction::SetLocalAddress(UIPv4 address) { Need(transport_).SetLocalAddress(address); }

void UTransaction::Listen(const UAddressRecord& record) { Need(transport_).Listen(record); }

std::unique_ptr<UTransaction> UTransaction::Accept(UAddressRecord* peer) {
  auto accepted = Need(transport_).Accept(peer);
  if (!accepted) return nullptr;
  return std::make_unique<UTransaction>(std::move(accepted));
}

void UTransaction::SetNotify(Notify notify) {
  notify_ = std::move(notify);
  if (!transport_) return;
  if (!notify_) {
    transport_->SetNotify(nullptr);
    return;
  }
  // The callback captures this, so the transport must not call it after this object is gone;
  // DetachTransport clears it before handing the transport away.
  transport_->SetNotify([this](UTransport&, int message) {
    if (notify_) notify_(*this, message);
  });
}

std::unique_ptr<UTransport> UTransaction::DetachTransport() {
  if (transport_) transport_->SetNotify(nullptr);
  return std::move(transport_);
}

bool UTransaction::IsConnected() const { return transport_ && transport_->IsConnected(); }
bool UTransaction::IsClosing() const { return transport_ && transport_->IsClosing(); }
void UTransaction::Close() { Need(transport_).Close(); }
void UTransaction::CloseAfterSend() { Need(transport_).CloseAfterSend(); }

int UTransaction::ReceiveHandshake(std::array<char, 4>& protocolId, std::uint16_t& version) {
  // handshakeDone_ is set only by AcceptHandshake, so until then every call reads again from the
  // transport.
  if (handshakeDone_) {
    protocolId = protocolId_;
    version = version_;
    return 1;
  }
  UTransport& t = Need(transport_);
  // The whole 12-byte client handshake must be buffered; otherwise 0 is returned and nothing is
  // consumed.
  if (!t.IsConnected() || !t.IsReadable(kHandshakeSize)) return 0;
  std::uint8_t bytes[kHandshakeSize];
  if (t.Receive(bytes, sizeof bytes) != sizeof bytes) return 0;
  SClientHandshake h = DecodeClientHandshake(bytes);
  if (std::memcmp(h.protocolTag.data(), "TRTP", 4) != 0) return 2;
  // A wrong sub-version is answered with rejection code 1, but the handshake stays not done, so
  // Assemble and NextRequest read nothing.
  if (h.subVersion != 1) {
    RejectHandshake(1);
    return 3;
  }
  protocolId_ = protocolId = h.protocolId;
  version_ = version = h.version;
  return 1;
}

void UTransaction::AcceptHandshake() {
  if (handshakeDone_) return;
  auto answer = EncodeHandshakeAnswer(0);
  Need(transport_).Send(answer.data(), answer.size());
  handshakeDone_ = true;
}

void UTransaction::RejectHandshake(std::uint32_t code) {
  if (handshakeDone_) ThrowError(kErrClassProgram, kErrMissingObject);
  auto answer = EncodeHandshakeAnswer(code == 0 ? 1 : code);
  Need(transport_).Send(answer.data(), answer.size());
}

void UTransaction::Assemble() {
  // Nothing is read before the handshake or after a bad header; failed_ is never cleared.
  if (!handshakeDone_ || failed_ || !transport_) return;
  UTransport& t = *transport_;
  for (;;) {
    // A header is read only between chunks; otherwise the loop resumes filling chunk_ at
    // chunkRead_.
    if (!inChunk_) {
      if (!t.IsReadable(kTransactionHeaderSize)) return;
      std::uint8_t bytes[kTransactionHeaderSize];
      if (t.Receive(bytes, sizeof bytes) != sizeof bytes) return;
      STransactionHeader h = DecodeTransactionHeader(bytes);
      // Zero or oversized sizes fail the connection: with the default limit 2097152, a dataSize of
      // 2097153 sets failed_ and closes the transport.
      if (h.totalSize == 0 || h.totalSize > gMaxSize || h.dataSize == 0 ||
          h.dataSize > gMaxSize) {
        failed_ = true;
        t.Close();
        return;
      }
      chunkHeader_ = h;
      chunk_.resize(h.dataSize);
      chunkRead_ = 0;
      inChunk_ = true;
    }
    std::size_t got = t.Receive(chunk_.data() + chunkRead_, chunk_.size() - chunkRead_);
    // Nothing buffered: the partial chunk and chunkRead_ are kept for the next call.
    if (got == 0) return;
    chunkRead_ += got;
    if (chunkRead_ < chunk_.size()) continue;

    // A whole chunk: add it to its transaction.
    inChunk_ = false;
    const STransactionHeader& h = chunkHeader_;
    // Reply chunks can only join an existing awaited-reply record of the same id; request chunks
    // join a request of the same id whether taken or not, so data still arrives after NextRequest.
    std::uint16_t kind = h.isReply == 1 ? Record::kReplyAwaited : Record::kRequest;
    Record* found = nullptr;
    for (Record& r : records_) {
      if (r.kind == kind && r.id == h.id) {
        found = &r;
        break;
      }
    }
    // A continuation overwrites type, error code and total size from the latest header and
    // appends. Example: totalSize 5000 sent as 3000 then 2000 bytes gives transferred 3000, then
    // 5000, only then passing completeOnly.
    if (found) {
      found->errorCode = h.errorCode;
      found->type = h.type;
      found->totalSize = h.totalSize;
      found->hasData = true;
      // Moving avoids a copy when the record is empty, as after GetFields; resetting chunk_ leaves
      // it in a known empty state for the next resize.
      if (found->data.empty()) {
        found->data = std::move(chunk_);
        chunk_ = {};
      } else {
        found->data.insert(found->data.end(), chunk_.begin(), chunk_.end());
      }
      found->transferred += h.dataSize;
    } else if (kind == Record::kRequest) {
      Record r;
      r.kind = Record::kRequest;
      r.type = h.type;
      r.id = h.id;
      r.errorCode = h.errorCode;
      r.totalSize = h.totalSize;
      r.transferred = h.dataSize;
      r.hasData = true;
      r.data = std::move(chunk_);
      chunk_ = {};
      records_.push_back(std::move(r));
    }
    // A stray reply chunk is dropped; its buffer serves the next chunk.
  }
}

URequestHandle UTransaction::NextRequest(std::uint16_t typeFilter, bool completeOnly) {
  Assemble();
  URequestHandle handle;
  if (!handshakeDone_) return handle;
  for (auto it = records_.begin(); it != records_.end(); ++it) {
    if (it->kind != Record::kRequest || it->taken) continue;
    if (typeFilter != 0 && it->type != typeFilter) continue;
    if (completeOnly && it->transferred < it->totalSize) continue;
    Record reply;
    reply.kind = Record::kReplySending;
    reply.id = it->id;
    // Marked taken so later NextRequest calls never return the same request again.
    it->taken = true;
    handle.connection_ = this;
    handle.request_ = it;
    // std::list insertion and erasure leave other iterators valid, which is what lets handles keep
    // iterators while records come and go.
    handle.reply_ = records_.insert(records_.end(), std::move(reply));
    return handle;
  }
  return handle;
}

static void NeedHandle(const URequestHandle& handle) {
  if (!handle) ThrowError(kErrClassProgram, kErrMissingObject);
}

std::uint16_t UTransaction::GetType(const URequestHandle& handle) {
  NeedHandle(handle);
  return handle.request_->type;
}

std::uint32_t UTransaction::GetId(const URequestHandle& handle) {
  NeedHandle(handle);
  return handle.request_->id;
}

void UTransaction::GetFields(URequestHandle& handle, UFieldData& fields) {
  NeedHandle(handle);
  // Assembles first so chunks received since NextRequest are included.
  handle.connection_->Assemble();
  Record& request = *handle.request_;
  if (request.data.empty()) {
    fields.Clear();
  } else {
    // The data is moved out, so a second call on the same handle gets an empty list through Clear.
    fields.SetData(std::move(request.data), 0);
    request.data = {};
  }
}

void UTransaction::SetError(URequestHandle& handle, std::uint32_t code) {
  NeedHandle(handle);
  // Copied into the header of each later SendReplyData, so it must be set before SendReply.
  handle.reply_->errorCode = code;
}

void UTransaction::SendReply(URequestHandle& handle, const UFieldData& fields) {
  NeedHandle(handle);
  std::span<const std::uint8_t> bytes = fields.Bytes();
  handle.connection_->SendReplyData(handle, bytes.data(), bytes.size());
}

void UTransaction::SendReplyData(URequestHandle& handle, const std::uint8_t* data,
                                 std::size_t size) {
  if (size == 0) {
    data = kEmptyList;
    size = sizeof kEmptyList;
  }
  Record& reply = *handle.reply_;
  // The first send fixes totalSize; later sends on the same handle only add to transferred.
  if (reply.totalSize == 0) reply.totalSize = static_cast<std::uint32_t>(size);
  reply.transferred += static_cast<std::uint32_t>(size);
  STransactionHeader h;
  h.isReply = 1;
  h.id = reply.id;
  h.errorCode = reply.errorCode;
  h.totalSize = reply.totalSize;
  h.dataSize = static_cast<std::uint32_t>(size);
  SendFramed(h, data, size);
}

void UTransaction::SendFramed(const STransactionHeader& header, const std::uint8_t* data,
                              std::size_t size) {
  UTransport& t = Need(transport_);
  // Example: a 2048-byte payload goes as two Send calls; a 2049-byte one is copied once into a
  // vector of header size plus 2049 and handed over by SendBuffer.
  if (size <= kSmallTransaction) {
    // Small transactions are copied into the transport's output as they are.
    std::uint8_t head[kTransactionHeaderSize];
    EncodeTransactionHeader(header, head);
    t.Send(head, sizeof head);
    t.Send(data, size);
    return;
  }
  std::vector<std::uint8_t> out(kTransactionHeaderSize + size);
  EncodeTransactionHeader(header, out.data());
  std::memcpy(out.data() + kTransactionHeaderSize, data, size);
  t.SendBuffer(std::move(out));
}

void UTransaction::Send(std::uint16_t type, const UFieldData& fields) {
  std::span<const std::uint8_t> bytes = fields.Bytes();
  SendData(type, bytes.data(), bytes.size());
}

void UTransaction::SendData(std::uint16_t type, const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    data = kEmptyList;
    size = sizeof kEmptyList;
  }
  // Ids start at 1 and wrap from 0xFFFFFFFF to 1, so 0 is never sent.
  lastId_ = lastId_ == 0xFFFFFFFF ? 1 : lastId_ + 1;
  STransactionHeader h;
  h.type = type;
  h.id = lastId_;
  // The whole payload goes in one chunk, so total and chunk size are equal.
  h.totalSize = h.dataSize = static_cast<std::uint32_t>(size);
  SendFramed(h, data, size);
}

}  // namespace cvs
