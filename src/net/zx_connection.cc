// ZxConnection: connecting, the frame, raw and datagram sends and receives,
// and the waits with their time limits.
#include "net/zx_connection.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "net/zx_frame.h"
#include "os/zx_os_env.h"

namespace zx {

// A frame that the framing accepts is never refused by a connection that keeps its default receive
// limit.
static_assert(ZxConnection::kDefaultReceiveLimit == framing::kMaxFrameBytes,
              "the default receive limit is the frame limit");

namespace {

// Connections are numbered in the order they are made, from 0.
std::atomic<int> g_nextSerial{0};

// Raw receives start with this much room and double it as data comes in.
constexpr size_t kFirstRawBlock = 256;

// The steady clock is used so that a change of the wall clock cannot move a deadline that is
// already set.
long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

ZxConnection::ZxConnection() : serial_(g_nextSerial.fetch_add(1)) {}

// Only the stream kinds connect here, and a failure is left in error(); the datagram kinds open
// their socket on the first send or receive.
ZxConnection::ZxConnection(const ZxString& host, int port, int kind, int timeoutMs,
                           const ZxInterrupt* interrupt)
    : serial_(g_nextSerial.fetch_add(1)),
      kind_(kind),
      host_(host),
      port_(port),
      timeout_(timeoutMs),
      interrupt_(interrupt) {
  if (kind_ == kTcp || kind_ == kRawTcp || kind_ == kSslTcp || kind_ == kSslRawTcp) connect();
}

// The adopted socket counts as connected at once. Only a stream socket is owned and closed by
// close(); a datagram socket is borrowed and only forgotten.
ZxConnection::ZxConnection(int socket, int kind)
    : serial_(g_nextSerial.fetch_add(1)), active_(true), kind_(kind), socket_(socket) {
  ownsSocket_ = kind == kTcp || kind == kRawTcp || kind == kSslTcp || kind == kSslRawTcp;
}

ZxConnection::~ZxConnection() { close(); }

const char* ZxConnection::kindName(int kind) {
  switch (kind) {
    case kTcp:
      return "tcp";
    case kUdp:
      return "udp";
    case kRawTcp:
      return "raw_tcp";
    case kSslTcp:
      return "ssl_tcp";
    case kMulticastUdp:
      return "multicast_udp";
    case kSslRawTcp:
      return "ssl_raw_tcp";
    default:
      return "unknown";
  }
}

void ZxConnection::close() {
  if (socket_ != os::kNoSocket && ownsSocket_) os::closeSocket(socket_, nullptr);
  // A borrowed socket is forgotten too, so a closed connection never touches
  // its listener's socket again.
  socket_ = os::kNoSocket;
  active_ = false;
}

// ---- errors ------------------------------------------------------------------------

int ZxConnection::failureCode(int code) const {
  // While the interrupt's flag is set, any failure is reported as kCancelled, so a caller can tell
  // a cancelled call apart from a failing host.
  return interrupt_ && interrupt_->cancelled() ? static_cast<int>(ZxErr::kCancelled) : code;
}

// This always returns false, so a failing path can set the error and return it in one statement.
bool ZxConnection::setError(int code) {
  error_.setCode(failureCode(code));
  return false;
}

bool ZxConnection::setErrorText(int code, const ZxString& text) {
  error_.setCode(failureCode(code));
  error_.setValue("ERROR", text);
  return false;
}

bool ZxConnection::setSystemError(int code) { return setErrorText(code, systemError_.reason()); }

// ---- time limits -------------------------------------------------------------------

long long ZxConnection::frameDeadline() const {
  // A negative time-out counts as 0. The whole frame has the time-out times kFrameDeadlineFactor,
  // unless the interrupt has an earlier deadline, which then wins.
  const long long limit = timeout_ < 0 ? 0 : timeout_;
  const long long deadline = nowMs() + limit * kFrameDeadlineFactor;
  if (interrupt_ && interrupt_->deadlineMs > 0 && interrupt_->deadlineMs < deadline)
    return interrupt_->deadlineMs;
  return deadline;
}

// Each single wait is the smaller of the time left and timeout_, then capped by the interrupt.
// Example: with 45000 ms left and timeout_ 30000 the wait is 30000 ms; with 5000 ms left it is
// 5000 ms; once the deadline has passed it is 0.
int ZxConnection::waitLimit(long long deadlineMs) const {
  long long left = deadlineMs - nowMs();
  if (left < 0) left = 0;
  const long long limit = timeout_ < 0 ? 0 : timeout_;
  long long wait = left < limit ? left : limit;
  if (interrupt_) wait = interrupt_->cap(wait);
  return static_cast<int>(wait);
}

// The interrupt's cancel flag goes along with the wait, so a cancel can end the wait before its
// limit.
os::WaitResult ZxConnection::waitReadable(int limitMs) {
  return os::waitReadable(socket_, limitMs, &systemError_, interrupt_ ? interrupt_->cancel : nullptr);
}

os::WaitResult ZxConnection::waitWritable(int limitMs) {
  return os::waitWritable(socket_, limitMs, &systemError_, interrupt_ ? interrupt_->cancel : nullptr);
}

// ---- host names --------------------------------------------------------------------

bool ZxConnection::parseDottedQuad(const ZxString& text, uint32_t* address) {
  const char* s = text.c_str();
  const int n = text.length();
  int numbers = 0;
  int i = 0;
  while (numbers < 4) {
    int digits = 0;
    int value = 0;
    for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
      value = value * 10 + (s[i] - '0');
      if (value > 255) return false;
    }
    if (digits == 0) return false;
    ++numbers;
    if (numbers < 4) {
      if (i >= n || s[i] != '.') return false;
      ++i;
    }
  }
  if (i != n) return false;
  ZxAddress parsed;
  if (!parsed.fromDottedText(text)) return false;
  *address = parsed.number();
  return true;
}

bool ZxConnection::resolve(const ZxString& host, uint32_t* address) {
  if (host.isEmpty()) return false;
  // A dotted quad is taken as it stands, without a name lookup.
  if (parseDottedQuad(host, address)) return true;
  // A name with a NUL inside would be looked up as its first part only.
  if (std::strlen(host.c_str()) != static_cast<size_t>(host.length())) return false;
  return os::resolveHost(host.c_str(), address);
}

// ---- connecting ----------------------------------------------------------------------

void ZxConnection::connect() {
  active_ = false;
  // Set before the socket is opened, so close() on any failure below releases the socket that this
  // method opened.
  ownsSocket_ = true;
  if (host_.isEmpty()) {
    setError(kNoHost);
    return;
  }
  if (!os::startSockets()) {
    setError(kTcpOpenFailed);
    return;
  }
  socket_ = os::openSocket(os::SocketType::kStream, &systemError_);
  if (socket_ == os::kNoSocket) {
    setError(kTcpOpenFailed);
    return;
  }
  uint32_t address = 0;
  if (!resolve(host_, &address)) {
    // A name was given and names no host: "host name unspecified" would
    // send the user looking for a missing setting.
    setError(kResolveFailed);
    close();
    return;
  }
  peer_.setNumber(address);
  // The connect waits at most timeout_, cut further by the interrupt's cap; a negative time-out
  // counts as 0.
  int limit = timeout_ < 0 ? 0 : timeout_;
  if (interrupt_) limit = static_cast<int>(interrupt_->cap(limit));
  if (!os::connectWithin(socket_, address, port_, limit, &systemError_,
                         interrupt_ ? interrupt_->cancel : nullptr)) {
    // The code's line names no reason; the system's text travels with it as
    // the value ERROR, so that a refusal can be told from a time-out.
    setSystemError(kConnectFailed);
    close();
    return;
  }
  active_ = true;
}

// ---- sending -----------------------------------------------------------------------

long long ZxConnection::send(const char* bytes, size_t n) {
  switch (kind_) {
    case kTcp:
      return sendFrame(bytes, n);
    case kRawTcp:
      return sendRaw(bytes, n);
    case kUdp:
    case kMulticastUdp:
      return sendDatagram(bytes, n);
    case kSslTcp:
    case kSslRawTcp:
      if (!active_) setError(kNotActive);
      return 0;
    default:
      setError(kNotActive);
      return -1;
  }
}

// Sending goes on until all n bytes are out, the deadline passes, or the system reports a failure;
// a would-block retries the wait. The count sent is returned in every case, and the two flags tell
// which stop it was.
size_t ZxConnection::sendAll(const char* bytes, size_t n, long long deadlineMs, bool* timedOut,
                             bool* failed) {
  size_t sent = 0;
  *timedOut = *failed = false;
  while (sent < n) {
    if (nowMs() >= deadlineMs) {
      *timedOut = true;
      break;
    }
    os::WaitResult w = waitWritable(waitLimit(deadlineMs));
    if (w != os::WaitResult::kReady) {  // a failed wait counts as a time-out
      *timedOut = true;
      break;
    }
    long r = os::sendSome(socket_, bytes + sent, n - sent, &systemError_);
    if (r == os::kWouldBlock) continue;
    if (r < 0) {
      *failed = true;
      break;
    }
    sent += static_cast<size_t>(r);
  }
  return sent;
}

long long ZxConnection::sendFrame(const char* bytes, size_t n) {
  if (!active_) {
    setError(kNotActive);
    return -1;
  }
  ZxByteBuffer frame;
  const int code = framing::encodeFrame(bytes, n, frame);
  if (code != framing::kOk) {
    setError(code);
    return -1;
  }
  bool timedOut = false;
  bool failed = false;
  // The header and the data go out through one buffer; which of the header's
  // fields was cut short still decides the error.
  const size_t sent = sendAll(frame.data(), frame.size(), frameDeadline(), &timedOut, &failed);
  // The error depends on how far the header got. Example: 0 bytes sent gives kVersionNotSent, 3
  // bytes give kCompressedLengthNotSent, and a full header with a cut payload gives the system's
  // send error. A time-out is reported before any of these.
  if (sent < frame.size()) {
    if (timedOut)
      setError(kSendTimedOut);
    else if (sent < 1)
      setError(kVersionNotSent);
    else if (sent < 5)
      setError(kCompressedLengthNotSent);
    else if (sent < framing::kHeaderSize)
      setError(kLengthNotSent);
    else
      setSystemError(kSendFailed);
    return -1;
  }
  // The count excludes the header, so transferred_ adds up payload bytes as the framing compressed
  // them.
  const long long compressed = static_cast<long long>(frame.size() - framing::kHeaderSize);
  transferred_ += compressed;
  return compressed;
}

long long ZxConnection::sendRaw(const char* bytes, size_t n) {
  if (!active_) {
    setError(kNotActive);
    return -1;
  }
  if (n > 0 && !bytes) {
    setError(kSendFailed);
    return -1;
  }
  bool timedOut = false;
  bool failed = false;
  const size_t sent = sendAll(bytes, n, frameDeadline(), &timedOut, &failed);
  // Bytes that went out before a time-out are still counted, although the call then returns -1.
  transferred_ += static_cast<long long>(sent);
  if (timedOut) {
    setError(kRawSendTimedOut);
    return -1;
  }
  // A failure after a partial send returns the bytes that went out, with the error set.
  if (failed) setSystemError(kSendFailed);
  return static_cast<long long>(sent);
}

bool ZxConnection::openDatagramSocket() {
  if (!os::startSockets()) return setError(kUdpOpenFailed);
  socket_ = os::openSocket(os::SocketType::kDatagram, &systemError_);
  if (socket_ == os::kNoSocket) return setError(kUdpOpenFailed);
  ownsSocket_ = true;
  active_ = true;
  return true;
}

long long ZxConnection::sendDatagram(const char* bytes, size_t n) {
  ZxByteBuffer datagram;
  const int code = framing::encodeDatagram(bytes, n, datagram);
  if (code != framing::kOk) {
    setError(code);
    return 0;
  }
  // The broadcast variable both redirects a broadcast to its dotted address and stops binding to
  // the broadcast source address below.
  const ZxString redirect = os::getEnv(kBroadcastVariable);
  if (socket_ == os::kNoSocket) {
    if (!openDatagramSocket()) return 0;
    uint32_t local = 0;
    if (host_.isEmpty()) {
      os::enableBroadcast(socket_, nullptr);
      if (redirect.isEmpty()) local = os::broadcastSourceAddress();
    }
    // A socket that cannot bind still sends, from an address of the system's choice.
    if (!os::bindSocket(socket_, local, 0, &systemError_)) setSystemError(kUdpBindFailed);
  }
  // The destination is resolved once and kept, so later sends on this connection go to the same
  // peer. It is the host when one is set, else the variable's dotted quad, else kBroadcastAddress.
  if (peer_.isNotSet()) {
    uint32_t destination = kBroadcastAddress;
    bool found = true;
    if (!host_.isEmpty())
      found = resolve(host_, &destination);
    else if (!redirect.isEmpty())
      found = parseDottedQuad(redirect, &destination);
    if (!found) {
      setError(kResolveFailed);
      if (ownsSocket_) close();
      return 0;
    }
    peer_.setNumber(destination);
  }
  // A single deadline of timeout_ bounds every retry of the send; negative counts as 0.
  const long long deadline = nowMs() + (timeout_ < 0 ? 0 : timeout_);
  for (;;) {
    long r = os::sendTo(socket_, datagram.data(), datagram.size(), peer_.number(), port_, &systemError_);
    if (r == static_cast<long>(datagram.size())) break;
    if (r == os::kWouldBlock && nowMs() < deadline &&
        waitWritable(waitLimit(deadline)) == os::WaitResult::kReady)
      continue;
    // A short datagram, or a would-block at the deadline, has no system error of its own, so
    // EAGAIN is recorded to give the error a reason text.
    if (r >= 0 || r == os::kWouldBlock) systemError_.set("sendto", EAGAIN);
    setSystemError(kUdpSendFailed);
    return 0;
  }
  transferred_ += static_cast<long long>(n);
  return static_cast<long long>(n);
}

// ---- receiving ---------------------------------------------------------------------

bool ZxConnection::receive(ZxByteBuffer& out) {
  // clear() keeps the buffer's memory, so a connection that receives many messages reuses one
  // block.
  out.clear();  // the block is kept for the next payload
  switch (kind_) {
    case kTcp:
      return receiveFrame(out);
    case kRawTcp:
      return receiveRaw(out);
    case kUdp:
    case kMulticastUdp:
      return receiveDatagram(out);
    case kSslTcp:
    case kSslRawTcp:
      return active_ ? false : setError(kNotActive);
    default:
      return setError(kNotActive);
  }
}

bool ZxConnection::receiveFrame(ZxByteBuffer& out) {
  if (!active_) return setError(kNotActive);
  framing::Reader reader(&out);
  const long long deadline = frameDeadline();
  // The reader tells how many bytes it wants next, and one deadline covers the whole frame, header
  // and payload.
  while (!reader.done()) {
    if (nowMs() >= deadline || waitReadable(waitLimit(deadline)) != os::WaitResult::kReady) {
      out.reset();
      return setError(kReceiveTimedOut);
    }
    const long got = os::receiveSome(socket_, reader.space(), reader.wanted(), &systemError_);
    if (got == os::kWouldBlock) continue;
    if (got <= 0) {
      const bool failed = got < 0;
      const int code = reader.endCode(failed);
      out.reset();
      // kBlank carries no ERROR text; every other early end says whether the system failed or the
      // peer closed.
      if (code == kBlank) return setError(code);
      return setErrorText(code, failed ? systemError_.reason() : ZxString("connection closed by peer"));
    }
    const int code = reader.advance(static_cast<size_t>(got));
    if (code == framing::kVersion) {
      error_.setValue("VERSION", ZxString(reader.version()));
      return setError(code);
    }
    if (code != framing::kOk) return setError(code);
    // The check runs as soon as the header has given the length, so an oversized payload is
    // refused before its data is read.
    if (reader.payloadLength() > receiveLimit_) {
      out.reset();
      return setError(kNoMemory);
    }
  }
  transferred_ += static_cast<long long>(out.size());
  return true;
}

// Only the first wait may use the full limit; after that, reading goes on only while more data is
// ready at once, so the message ends at the first pause.
bool ZxConnection::receiveRaw(ZxByteBuffer& out) {
  if (!active_) return setError(kNotActive);
  const long long deadline = frameDeadline();
  os::WaitResult w = waitReadable(waitLimit(deadline));
  if (w != os::WaitResult::kReady) return setError(kReceiveTimedOut);
  for (;;) {
    if (out.size() == out.capacity()) {
      // The buffer grows from 256 to 512, 1024 and so on, up to kMaxFrameBytes. When it is already
      // full at that size, grown is not larger than size(), and the read fails with kNoMemory.
      size_t grown = out.capacity() < kFirstRawBlock ? kFirstRawBlock : out.capacity() * 2;
      if (grown > framing::kMaxFrameBytes) grown = framing::kMaxFrameBytes;
      // More than a frame may hold, sent without a pause: refused like a frame that large.
      if (grown <= out.size() || !out.reserve(grown)) {
        out.reset();
        return setError(kNoMemory);
      }
    }
    const long got =
        os::receiveSome(socket_, out.data() + out.size(), out.capacity() - out.size(), &systemError_);
    if (got > 0) {
      out.resize(out.size() + static_cast<size_t>(got));
      transferred_ += got;
    } else if (got == 0) {
      break;  // the peer closed: the result is what came before (possibly nothing)
    } else if (got != os::kWouldBlock) {
      if (out.isEmpty()) return setSystemError(kReceiveFailed);
      break;  // a failure after some data ends the read with what came
    }
    // Go on only while more is there at once, and never past the deadline.
    if (os::waitReadable(socket_, 0, nullptr) != os::WaitResult::kReady) break;
    if (nowMs() >= deadline) {
      out.reset();
      return setError(kReceiveTimedOut);
    }
  }
  return true;
}

bool ZxConnection::receiveDatagram(ZxByteBuffer& out) {
  // Room for the largest datagram is reserved first, so one receive always has the space for a
  // whole datagram.
  if (!out.reserve(framing::kMaxDatagram)) return setError(kUdpBufferFailed);
  if (socket_ == os::kNoSocket && !openDatagramSocket()) {
    out.reset();
    return false;
  }
  const long long deadline = nowMs() + (timeout_ < 0 ? 0 : timeout_);
  uint32_t sender = 0;
  int senderPort = 0;
  long got = os::kWouldBlock;
  // A would-block after a ready wait loops back to wait again, until the deadline is reached.
  while (got == os::kWouldBlock) {
    if (waitReadable(waitLimit(deadline)) != os::WaitResult::kReady) {
      out.reset();
      return setError(kUdpTimedOut);
    }
    got = os::receiveFrom(socket_, out.data(), out.capacity(), &sender, &senderPort, &systemError_);
    if (got == os::kWouldBlock && nowMs() >= deadline) {
      out.reset();
      return setError(kUdpTimedOut);
    }
  }
  if (got < 0) {
    out.reset();
    return setSystemError(kUdpReceiveFailed);
  }
  const char* payload = nullptr;
  size_t length = 0;
  int version = 0;
  const int code = framing::decodeDatagram(out.data(), static_cast<size_t>(got), &payload, &length, &version);
  if (code != framing::kOk) {
    out.reset();
    if (code == framing::kDatagramVersion) error_.setValue("VERSION", ZxString(version));
    return setError(code);
  }
  // memmove is used because the payload lies inside the same buffer, after the datagram header.
  std::memmove(out.data(), payload, length);
  out.resize(length);
  // The sender replaces the peer and the port, so a reply on this connection goes back to whoever
  // answered.
  peer_.setNumber(sender);
  port_ = senderPort;
  transferred_ += static_cast<long long>(length);
  return true;
}

}  // namespace zx
