// ZxClient: stamping, the round with one host, the supervisor route, the
// datagram round and the one-way sends.
#include "net/zx_client.h"

#include <chrono>
#include <memory>
#include <new>

#include "message/zx_protocol.h"
#include "model/zx_mac_address.h"
#include "net/zx_connection.h"
#include "net/zx_discovery.h"
#include "net/zx_listener.h"
#include "os/zx_os_adapters.h"
#include "os/zx_os_clock.h"
#include "os/zx_os_user.h"
#include "serial/zx_coding.h"
#include "serial/zx_writer.h"
#include "util/zx_byte_buffer.h"
#include "util/zx_log.h"
#include "util/zx_out_of_memory.h"

namespace zx {

namespace rounds {

// The result is the number of seconds to pause. For r from 0 to kRandomMax, r * span / (kRandomMax
// + 1) runs from 0 to span - 1, so the result runs from 1 to span: with span 10, from 1 to 10
// seconds.
int pauseAfterRefusal(int span) {
  const long long r = os::randomNumber();
  return static_cast<int>(r * span / (os::kRandomMax + 1LL)) + 1;
}

// The log is locked for this one write so that the whole line goes out as a unit.
void logLine(const ZxString& line) {
  ZxLog& log = ZxLog::log();
  log.lock();
  log << line;
  log.unlock();
}

}  // namespace rounds

namespace {

// "<prefix><host> - <error text>.\n", the shape of the round's log lines.
ZxString failureLine(const char* prefix, const ZxString& host, const ZxErr& error) {
  ZxString line(prefix);
  line.append(host).append(" - ").append(error.message()).append(".\n");
  return line;
}

// Empties a reply before a frame is decoded into it, so that nothing of an
// earlier attempt (a content the new reply does not carry) survives.
void clearReply(ZxMessage& reply) {
  reply.releaseContent();
  reply = ZxMessage();
}

// Decodes one received payload into the reply; a damaged payload leaves
// whatever could be read.
void decodeReply(const ZxByteBuffer& payload, const ZxAddress& sender, ZxMessage& reply) {
  // The sender is taken from the connection's peer and set after unpacking, so it does not depend
  // on what the payload carries.
  clearReply(reply);
  reply.unpack(payload.data(), static_cast<int>(payload.size()));
  reply.setSenderAddress(sender);
}

// The host a redirect names: the first field of its content, when that is
// a string. The content is encoded again and its first field read, so any
// record class whose first field is the host name serves.
ZxString redirectHost(const ZxPack& content) {
  // The encoded record starts with an 8-byte header ending in the field type at offset 6, then a
  // 4-byte length at 8 and the bytes at 12. For example, n = 20 with length 8 fits exactly. A
  // non-string first field, a length of 0 or less, or a length past the end gives "", and
  // exchange() then refuses the empty host.
  ZxString host;
  ZxWriter out;
  const int n = out.pack(content);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(out.data());
  // Version word, field id, field type, string count, then the string.
  if (n >= 12 && coding::getBE16(p + 6) == ZxPack::kTypeString) {
    const int32_t length = coding::toSigned32(coding::getBE32(p + 8));
    if (length > 0 && length <= n - 12) host.assign(reinterpret_cast<const char*>(p + 12), length);
  }
  return host;
}

// A steady clock, so a change of the wall clock cannot stretch or cut the collection window in
// broadcastCollect.
long long steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A negative timeout, or one at or above kConnectLimitMs, connects with kConnectLimitMs. A smaller
// non-negative timeout is used as it stands.
int connectLimit(int timeoutMs) {
  return timeoutMs >= 0 && timeoutMs < ZxClient::kConnectLimitMs ? timeoutMs : ZxClient::kConnectLimitMs;
}

}  // namespace

// The client keeps its own copies of the configured supervisors, so later lookups do not read
// config_'s list. Null entries are skipped.
ZxClient::ZxClient() {
  for (int i = 0; i < config_.supervisors().count(); ++i)
    if (const ZxHostName* entry = config_.supervisors().get(i))
      supervisors_.append(zxNew<ZxHostName>(*entry));
}

ZxClient::~ZxClient() = default;

// A domain set on the client wins over the configured one.
const ZxString& ZxClient::effectiveDomain() const { return domain_.isEmpty() ? config_.domain() : domain_; }

// ---- stamping ----------------------------------------------------------------------

bool ZxClient::stopped() {
  // Cancellation is checked first, so when both hold, the error is kCancelled.
  if (interrupt_.cancelled()) {
    error_ = ZxErr(ZxErr::kCancelled);
    return true;
  }
  if (interrupt_.expired()) {
    error_ = ZxErr(ZxErr::kCallTimedOut);
    return true;
  }
  return false;
}

void ZxClient::pauseAfterRefusal(int span) { os::pauseSeconds(rounds::pauseAfterRefusal(span), interrupt_); }

// senderKnown_ is set before the lookups, so a failed user-name lookup is not retried: the name
// simply stays empty.
void ZxClient::lookUpSender() {
  if (senderKnown_) return;
  senderKnown_ = true;
  if (!userOverride_.isEmpty())
    user_ = userOverride_;
  else if (!os::userName(user_))
    user_.clear();
  userDomain_ = config_.clientDomain();
  hardwareAddress_ = os::hardwareAddress();
}

const ZxString& ZxClient::userName() {
  lookUpSender();
  return user_;
}

// Called from encode(), so every frame this client sends carries the user, both domains, the
// hardware address and the region.
void ZxClient::stamp(ZxMessage& request) {
  lookUpSender();
  request.setUser(user_);
  request.setDomain(userDomain_);
  request.setMacAddress(ZxMacAddress(hardwareAddress_));
  request.setZexaDomain(effectiveDomain());
  request.setZexaRegion(config_.region());
}

// A pack length of 0 or less is reported as kNoMemory.
bool ZxClient::encode(ZxMessage& request, ZxWriter& out) {
  stamp(request);
  if (out.pack(request) > 0) return true;
  error_ = ZxErr(ZxConnection::kNoMemory);
  return false;
}

// ---- one round ---------------------------------------------------------------------

bool ZxClient::exchange(const ZxString& host, int port, ZxMessage& request, ZxMessage& reply) {
  // rejected_ is reset first so it only ever reflects this round. An empty host or a stopped call
  // returns before lastHost_ changes.
  rejected_ = false;
  if (host.isEmpty() || stopped()) return false;
  lastHost_ = host;
  lastPort_ = port;
  // The connect phase is capped by connectLimit(), while sends and receives use the full timeout_.
  ZxConnection connection(host, port, ZxConnection::kTcp, connectLimit(timeout_), &interrupt_);
  connection.setTimeout(timeout_);
  if (!connection.isActive()) {
    ZxString line("ERROR: unable to establish ");
    line.append(connection.kindName()).append(" connection with ");
    rounds::logLine(failureLine(line.c_str(), host, connection.error()));
    copyError(connection.error());
    return false;
  }
  ZxWriter out;
  if (!encode(request, out)) {
    rounds::logLine(failureLine("ERROR: unable to transmit to ", host, error_));
    return false;
  }
  // The encoded frame is released right after sending, before the wait for the reply.
  const long long sent = connection.send(out.data(), static_cast<size_t>(out.used()));
  out.release();
  if (sent <= 0) {
    rounds::logLine(failureLine("ERROR: unable to transmit to ", host, connection.error()));
    copyError(connection.error());
    return false;
  }
  ZxByteBuffer payload;
  if (!connection.receive(payload)) {
    rounds::logLine(failureLine("ERROR: unable to receive from ", host, connection.error()));
    copyError(connection.error());
    return false;
  }
  decodeReply(payload, connection.peer(), reply);
  payload.reset();
  connection.close();

  // A no-result answer costs a pause of 1 to 10 seconds. It sets no error, so error_ keeps
  // whatever it held.
  if (reply.tag() == ZxReplyTag::kNoResult) {
    pauseAfterRefusal(10);
    return false;
  }
  if (reply.tag() == ZxReplyTag::kRejected) {
    ZxString line("ERROR: max connections reached for ");
    line.append(host).append(" - connection rejected.\n");
    rounds::logLine(line);
    rejected_ = true;
    // The connection itself did not fail; the error says why the round did.
    error_ = ZxErr(ZxListener::kRejected);
    pauseAfterRefusal(10);
    return false;
  }
  return true;
}

// ---- the route ---------------------------------------------------------------------

ZxClient::Reached ZxClient::askSupervisor(const ZxString& host, int port, int redirectPort,
                                          ZxMessage& request, ZxMessage& reply) {
  // kUnreached lets findSupervisor try the next host, while kFailed means a supervisor answered
  // but its redirect failed.
  if (!exchange(host, port, request, reply)) return Reached::kUnreached;
  if (reply.tag() != ZxReplyTag::kRedirect) return Reached::kAnswered;
  return followRedirect(redirectPort, request, reply) ? Reached::kAnswered : Reached::kFailed;
}

bool ZxClient::followRedirect(int port, ZxMessage& request, ZxMessage& reply) {
  ZxPack* content = reply.content();
  // A content whose class does not match the declared content type is not trusted to carry a host.
  if (!content || content->typeId() != reply.contentType()) return false;
  const ZxString host = redirectHost(*content);
  // lastHost_ is copied before exchange() overwrites it with the redirect target.
  const ZxString from = lastHost_;
  if (!exchange(host, port, request, reply)) return false;
  if (reply.tag() != ZxReplyTag::kRedirect) {
    redirectedFrom_ = from;
    return true;
  }
  // One redirect is followed; a second one would allow a loop.
  ZxString line("ERROR: redirect from ");
  line.append(host).append(" not followed - ").append(from).append(" redirected already.\n");
  rounds::logLine(line);
  return false;
}

// source_ and redirectedFrom_ are cleared so that a failed route leaves no result of an earlier
// call.
bool ZxClient::route(int port, ZxMessage& request, ZxMessage& reply) {
  source_ = Source::kNone;
  redirectedFrom_.clear();
  const Source found = findSupervisor(port, request, reply);
  source_ = found;
  return found != Source::kNone;
}

// The search order is as follows. An explicit supervisor_ is the only host tried when set.
// Otherwise the configured list is tried, then the cached supervisor, then discovery, and
// discovery only when a domain is known.
ZxClient::Source ZxClient::findSupervisor(int port, ZxMessage& request, ZxMessage& reply) {
  request.setZexaDomain(effectiveDomain());
  if (!supervisor_.isEmpty())
    return exchange(supervisor_, port, request, reply) ? Source::kExplicit : Source::kNone;

  const bool haveDomain = !effectiveDomain().isEmpty();
  const int n = supervisors_.count();
  if (n == 0 && !haveDomain) {
    ZxLog::writeLine(
        ZxLineSink::kError,
        "WARNING: zx_supervisor/zx_domain undefined in zx.conf or ZX_SUPERVISOR/ZX_DOMAIN undefined in  "
        "environment.");
    return Source::kNone;
  }
  if (n > 0) {
    // start runs from 0 to n - 1. With n = 3 and start = 2, the entries are asked in the order 2,
    // 0, 1, so clients do not all begin with the same one.
    const int start =
        static_cast<int>(static_cast<long long>(os::randomNumber()) * n / (os::kRandomMax + 1LL));
    for (int k = 0; k < n; ++k) {
      const ZxHostName* entry = supervisors_.get((start + k) % n);
      if (!entry) continue;
      // Copied: a redirect or discovery must not see the entry change under it.
      const ZxString host = entry->host();
      const int entryPort = entry->port() != 0 ? entry->port() : port;
      // A redirect names a host, which is asked on the route's port.
      const Reached reached = askSupervisor(host, entryPort, port, request, reply);
      // The first supervisor that answers ends the search, and so does a failed redirect, which
      // gives kNone without trying the remaining entries.
      if (reached != Reached::kUnreached)
        return reached == Reached::kAnswered ? Source::kConfigured : Source::kNone;
    }
  }
  const Reached cached = discovery::tryCachedSupervisor(*this, port, request, reply);
  if (cached != Reached::kUnreached) return cached == Reached::kAnswered ? Source::kCached : Source::kNone;
  if (!haveDomain) return Source::kNone;
  // Discovery is the last resort because it needs a domain to look in.
  return discovery::discover(*this, port, request, reply) ? Source::kDiscovered : Source::kNone;
}

bool ZxClient::callSupervisor(ZxMessage& request, ZxMessage& reply) {
  return route(supervisorPort(), request, reply);
}

bool ZxClient::callSupervisorSub(ZxMessage& request, ZxMessage& reply) {
  return route(config_.supervisorSubPort(), request, reply);
}

// The named host is asked first, with redirects on the same port. Only when it cannot be reached
// does the full route run, and route() resets source_ and redirectedFrom_ again.
bool ZxClient::callAt(const ZxString& host, int port, ZxMessage& request, ZxMessage& reply) {
  request.setZexaDomain(effectiveDomain());
  source_ = Source::kNone;
  redirectedFrom_.clear();
  const Reached reached = askSupervisor(host, port, port, request, reply);
  if (reached == Reached::kAnswered) source_ = Source::kExplicit;
  if (reached != Reached::kUnreached) return reached == Reached::kAnswered;
  return route(port, request, reply);
}

bool ZxClient::callSupervisorAt(const ZxString& host, ZxMessage& request, ZxMessage& reply) {
  return callAt(host, supervisorPort(), request, reply);
}

bool ZxClient::callSupervisorSubAt(const ZxString& host, ZxMessage& request, ZxMessage& reply) {
  return callAt(host, config_.supervisorSubPort(), request, reply);
}

// A worker is asked directly: no redirect is followed and source_ is not touched.
bool ZxClient::callWorker(const ZxString& host, ZxMessage& request, ZxMessage& reply) {
  return exchange(host, config_.workerPort(), request, reply);
}

// ---- datagrams ---------------------------------------------------------------------

bool ZxClient::broadcastExchange(int port, ZxMessage& request, ZxMessage& reply) {
  // The request is sent up to kBroadcastAttempts times, each send followed by one wait. The loop
  // stops at the first answer or on cancellation, and a failed send ends the attempts at once.
  rejected_ = false;
  if (stopped()) return false;
  ZxConnection connection(ZxString(), port, ZxConnection::kUdp, ZxConnection::kDefaultTimeoutMs, &interrupt_);
  connection.setTimeout(broadcastTimeout_);
  ZxWriter out;
  if (!encode(request, out)) {
    rounds::logLine(ZxString("ERROR: ").append(error_.message()).append(".\n"));
    return false;
  }
  ZxByteBuffer payload;
  bool answered = false;
  for (int attempt = 0; attempt < kBroadcastAttempts && !answered && !interrupt_.cancelled(); ++attempt) {
    if (connection.send(out.data(), static_cast<size_t>(out.used())) <= 0) break;
    answered = connection.receive(payload);
  }
  out.release();
  if (!answered) {
    // The failed send, or the last wait that saw no answer.
    rounds::logLine(ZxString("ERROR: ").append(connection.error().message()).append(".\n"));
    copyError(connection.error());
    return false;
  }
  decodeReply(payload, connection.peer(), reply);
  connection.close();

  // A no-result answer to a broadcast pauses for up to 20 seconds instead of 10.
  if (reply.tag() == ZxReplyTag::kNoResult) {
    pauseAfterRefusal(20);
    return false;
  }
  if (reply.tag() == ZxReplyTag::kRejected) {
    rounds::logLine("ERROR: max connections reached.\n");
    error_ = ZxErr(ZxListener::kRejected);
    rejected_ = true;
    pauseAfterRefusal(10);
    return false;
  }
  return true;
}

// ---- one-way sends -----------------------------------------------------------------

bool ZxClient::sendFrameTo(const ZxString& host, int port, ZxMessage& request) {
  // Encoding comes first, so a request that cannot be encoded opens no connection. No reply is
  // awaited.
  ZxWriter out;
  if (!encode(request, out)) return false;
  ZxConnection connection(host, port, ZxConnection::kTcp, connectLimit(timeout_), &interrupt_);
  connection.setTimeout(timeout_);
  const bool ok = connection.isActive() && connection.send(out.data(), static_cast<size_t>(out.used())) > 0;
  out.release();
  if (!ok) copyError(connection.error());
  return ok;
}

bool ZxClient::sendDatagramTo(const ZxString& host, int port, ZxMessage& request) {
  // An empty host would make the connection broadcast; a datagram to a
  // host needs one.
  if (host.isEmpty()) {
    error_ = ZxErr(ZxConnection::kNoHost);
    return false;
  }
  ZxWriter out;
  if (!encode(request, out)) return false;
  ZxConnection connection(host, port, ZxConnection::kUdp, ZxConnection::kDefaultTimeoutMs, &interrupt_);
  connection.setTimeout(timeout_);
  const bool ok = connection.send(out.data(), static_cast<size_t>(out.used())) > 0;
  out.release();
  if (!ok) copyError(connection.error());
  return ok;
}

// The empty host makes the connection broadcast, and only the send is checked.
bool ZxClient::sendBroadcast(int port, ZxMessage& request) {
  ZxWriter out;
  if (!encode(request, out)) return false;
  ZxConnection connection(ZxString(), port, ZxConnection::kUdp, ZxConnection::kDefaultTimeoutMs, &interrupt_);
  connection.setTimeout(broadcastTimeout_);
  const bool ok = connection.send(out.data(), static_cast<size_t>(out.used())) > 0;
  out.release();
  if (!ok) copyError(connection.error());
  return ok;
}

bool ZxClient::sendToEverySupervisor(ZxMessage& request) {
  // The result is true only when the list is not empty and every non-null entry took the frame.
  // Null entries are skipped without making it false. A port of 0 means supervisorPort().
  const int n = supervisors_.count();
  bool all = n > 0;
  for (int i = 0; i < n; ++i) {
    const ZxHostName* entry = supervisors_.get(i);
    if (!entry) continue;
    const int port = entry->port() != 0 ? entry->port() : supervisorPort();
    if (!sendFrameTo(entry->host(), port, request)) all = false;
  }
  return all;
}

bool ZxClient::broadcastCollect(int port, ZxMessage& request, ZxBaseList<ZxMessage>& replies) {
  ZxWriter out;
  if (!encode(request, out)) return false;
  ZxConnection connection(ZxString(), port, ZxConnection::kUdp, ZxConnection::kDefaultTimeoutMs, &interrupt_);
  const bool sent = connection.send(out.data(), static_cast<size_t>(out.used())) > 0;
  out.release();
  if (!sent) {
    copyError(connection.error());
    return false;
  }
  // Answers are taken until none comes within what is left of the
  // collection time, so a flood of datagrams cannot hold the caller longer.
  const long long limit = broadcastTimeout_ < 0 ? 0 : broadcastTimeout_;
  const long long start = steadyMs();
  ZxByteBuffer payload;
  for (int collected = 0; collected < kMaxCollected;) {
    // Each wait gets only what remains of the window: with a 3000 ms window and 1200 ms gone, the
    // next receive waits up to 1800 ms.
    const long long left = start + limit - steadyMs();
    if (left <= 0) break;
    connection.setTimeout(static_cast<int>(left));
    if (!connection.receive(payload)) {
      // Only a timeout ends the collection. Any other receive error goes on to the next datagram,
      // still bounded by the window.
      if (connection.error().code() == ZxConnection::kUdpTimedOut) break;
      continue;  // a damaged datagram from one sender does not end the collection
    }
    // The unique_ptr holds the answer until the list takes it over. A failed allocation ends the
    // collection, and what was already gathered is kept.
    std::unique_ptr<ZxMessage> answer(zxNew<ZxMessage>());
    if (!answer) break;
    decodeReply(payload, connection.peer(), *answer);
    replies.append(answer.release());
    ++collected;
  }
  return true;
}

}  // namespace zx
