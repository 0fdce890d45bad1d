// ZxListener: opening, waiting on and closing the entries; accepting and
// turning connections away.
#include "net/zx_listener.h"

#include <new>

#include "message/zx_message.h"
#include "message/zx_protocol.h"
#include "model/zx_flags.h"
#include "os/zx_os_host.h"
#include "serial/zx_writer.h"
#include "util/zx_log.h"
#include "util/zx_out_of_memory.h"

namespace zx {

namespace {

// open() and accept() split on these two sets: a datagram kind gets a datagram socket that never
// listens, a stream kind a stream socket that listens, and a kind in neither set is refused by
// open() with 1043.
bool isDatagramKind(int kind) { return kind == ZxConnection::kUdp || kind == ZxConnection::kMulticastUdp; }

bool isStreamKind(int kind) {
  return kind == ZxConnection::kTcp || kind == ZxConnection::kRawTcp || kind == ZxConnection::kSslTcp ||
         kind == ZxConnection::kSslRawTcp;
}

// A line of the process-wide log written only when "info" is enabled.
ZxLogLine infoLine(const char* level, bool stamped) {
  return ZxLogLine(ZxLog::log(), LogCategory::kInfo, level, stamped);
}

}  // namespace

// Returns false so that a failing bool method can record the code and return in one statement.
bool ZxListener::setError(int code) {
  error_.setCode(code);
  return false;
}

// Like setError, but also stores the system's reason under "ERROR", the text that the $ERROR
// messages show.
bool ZxListener::setErrorText(int code, const os::SocketError& cause) {
  error_.setCode(code);
  error_.setValue("ERROR", cause.reason());
  return false;
}

int ZxListener::addEntry(uint32_t address, int port, int kind, int flags, uint32_t group) {
  if (count_ >= kMaxEntries) return -1;
  Entry& e = entries_[count_];
  // The slot is reset to a fresh Entry, so it starts without a socket. The index returned is the
  // count before the increment, so the first entry is 0.
  e = Entry();
  e.address = address;
  e.port = port;
  e.kind = kind;
  e.flags = flags;
  e.group = group;
  return count_++;
}

bool ZxListener::open(int i) {
  if (i < 0 || i >= count_) return setError(kTcpOpenFailed);
  Entry& e = entries_[i];
  if (e.socket != os::kNoSocket) return true;
  const bool datagram = isDatagramKind(e.kind);
  if (!datagram && !isStreamKind(e.kind)) return setError(kTcpOpenFailed);
  os::SocketError cause;
  if (!os::startSockets()) return setError(datagram ? kUdpOpenFailed : kTcpOpenFailed);
  int s = os::openSocket(datagram ? os::SocketType::kDatagram : os::SocketType::kStream, &cause);
  if (s == os::kNoSocket) return setError(datagram ? kUdpOpenFailed : kTcpOpenFailed);
  // The socket is not yet stored in the entry, so every failure after it was created must close it
  // here. The entry keeps kNoSocket and can be opened again.
  auto giveUp = [&](int code, bool withText) {
    os::closeSocket(s, nullptr);
    return withText ? setErrorText(code, cause) : setError(code);
  };
  if (e.kind == ZxConnection::kMulticastUdp && e.group != 0 &&
      !os::joinMulticastGroup(s, e.group, e.address, &cause))
    return giveUp(kUdpOpenFailed, false);
  // The host name is only recorded; a server can listen without it.
  hostName_ = os::hostName();
  // The error is recorded without returning: open goes on, and the record keeps 1042 unless a
  // later error replaces it.
  if (hostName_.isEmpty()) setError(kNoHostName);
  if (!datagram) os::enableAddressReuse(s, nullptr);

  const int bindCode = datagram ? kUdpBindFailed
                       : (e.kind == ZxConnection::kSslTcp || e.kind == ZxConnection::kSslRawTcp)
                           ? kSecureBindFailed
                           : kTcpBindFailed;
  // With bindAttempts_ at 0 this loops until the bind succeeds. With 3 attempts, binds 1 and 2
  // fail, log and pause bindRetryMs_. Bind 3 fails, logs and gives up, so there are three binds
  // and two pauses.
  for (int attempt = 1; !os::bindSocket(s, e.address, e.port, &cause); ++attempt) {
    setErrorText(bindCode, cause);
    infoLine("INFO: ", true) << (datagram ? "waiting for udp socket to open up - port: "
                                          : "waiting for tcp socket to open up - port: ")
                             << e.port;
    if (bindAttempts_ > 0 && attempt >= bindAttempts_) return giveUp(bindCode, true);
    os::sleepMs(bindRetryMs_);
  }
  uint32_t boundAddress = 0;
  int boundPort = 0;
  // The bound port is read back because a port of 0 lets the system choose one.
  if (!os::socketName(s, &boundAddress, &boundPort, &cause)) return giveUp(kSocketInfoFailed, true);
  if (!datagram) {
    if (!os::setNonBlocking(s, &cause) || !os::listenSocket(s, kBacklog, &cause))
      return giveUp(kListenFailed, false);
  }
  // Only a fully opened socket is stored, so a socket other than kNoSocket means bound and, for
  // stream kinds, listening.
  e.socket = s;
  e.boundPort = boundPort;
  return true;
}

bool ZxListener::openAll() {
  bool ok = true;
  // open(i) comes first in the && so that every entry is tried even after one fails.
  for (int i = 0; i < count_; ++i) ok = open(i) && ok;
  return ok;
}

int ZxListener::wait(int filter) {
  if (count_ == 0) {
    os::sleepMs(idlePauseMs_);
    return -1;
  }
  int sockets[kMaxEntries];
  bool ready[kMaxEntries];
  for (int i = 0; i < count_; ++i) sockets[i] = entries_[i].socket;
  os::SocketError cause;
  os::WaitResult r = os::waitAnyReadable(sockets, ready, count_, timeout_, &cause);
  if (r == os::WaitResult::kFailed) {
    setErrorText(kSelectFailed, cause);
    return -1;
  }
  if (r != os::WaitResult::kReady) return -1;
  if (filter == kPriorityFlag) {
    for (int i = 0; i < count_; ++i)
      if (ready[i] && (entries_[i].flags & kPriorityFlag)) return i;
    return -1;
  }
  // Ordinary entries come first. An entry with the priority bit is picked only when no ordinary
  // entry is ready and its flags share a bit with the filter. For example, flags 2 with filter 3
  // are skipped here and picked by the next loop; with filter 0 such an entry is never picked.
  for (int i = 0; i < count_; ++i)
    if (ready[i] && !(entries_[i].flags & kPriorityFlag)) return i;
  for (int i = 0; i < count_; ++i)
    if (ready[i] && (entries_[i].flags & filter)) return i;
  return -1;
}

std::unique_ptr<ZxConnection> ZxListener::accept(int i) {
  if (i < 0 || i >= count_ || entries_[i].socket == os::kNoSocket) {
    setError(kAcceptFailed);
    return nullptr;
  }
  const Entry& e = entries_[i];
  if (isDatagramKind(e.kind)) {
    // Every datagram entry, multicast included, yields a kUdp connection on the entry's own
    // socket.
    std::unique_ptr<ZxConnection> c(zxNew<ZxConnection>(e.socket, ZxConnection::kUdp));
    if (!c) setError(kAcceptFailed);
    return c;
  }
  uint32_t address = 0;
  int port = 0;
  int s = os::acceptSocket(e.socket, &address, &port, nullptr);
  if (s == os::kNoSocket) {
    setError(kAcceptFailed);
    return nullptr;
  }
  std::unique_ptr<ZxConnection> c(zxNew<ZxConnection>(s, e.kind));
  // The accepted socket belongs to no connection yet, so it is closed here when the connection
  // cannot be allocated.
  if (!c) {
    os::closeSocket(s, nullptr);
    setError(kAcceptFailed);
    return nullptr;
  }
  c->setPeer(ZxAddress(address));
  c->setPort(port);
  return c;
}

bool ZxListener::reject(int i) {
  std::unique_ptr<ZxConnection> c = accept(i);
  if (!c) return false;
  // The result of rejectConnection is ignored: reject answers true and sets 1051 once something
  // was accepted, whether or not the answer went out.
  rejectConnection(*c);
  setError(kRejected);
  return true;
}

void ZxListener::closeEntries(bool shutdownFirst) {
  for (int i = 0; i < count_; ++i) {
    Entry& e = entries_[i];
    if (e.socket == os::kNoSocket) continue;
    if (shutdownFirst && !os::shutdownSocket(e.socket, nullptr))
      infoLine("ERROR: ", false) << "couldn't shutdown socket.";
    if (!os::closeSocket(e.socket, nullptr)) infoLine("ERROR: ", false) << "couldn't close socket.";
    // The entry stays in the list with its socket and bound port reset, so open() can open it
    // again.
    e.socket = os::kNoSocket;
    e.boundPort = 0;
  }
}

void ZxListener::close() { closeEntries(false); }

void ZxListener::shutdownClose() { closeEntries(true); }

bool rejectConnection(ZxConnection& connection) {
  bool answered = true;
  const int kind = connection.kind();
  // The secure kinds carry no data here, so a kind-5 connection is only closed.
  if (kind == ZxConnection::kTcp) {
    ZxByteBuffer request;
    // The waiting request is read, and its content left unused, before the answer is sent.
    connection.receive(request);
    ZxMessage answer(ZxReplyTag::kRejected);
    answer.setVersion(ZxListener::kRejectVersion);
    ZxWriter out;
    const int n = out.pack(answer);
    // pack answers the packed size; 0 or less means there is nothing to send and counts as not
    // answered.
    answered = n > 0 && connection.send(out.data(), static_cast<size_t>(n)) > 0;
  } else if (kind == ZxConnection::kUdp || kind == ZxConnection::kMulticastUdp) {
    // A datagram left waiting would make the socket ready again at once.
    ZxByteBuffer dropped;
    connection.setTimeout(0);
    connection.receive(dropped);
  }
  connection.close();
  return answered;
}

}  // namespace zx
