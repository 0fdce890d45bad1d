// The POSIX implementation of the socket interface.
#include "os/zx_os_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <vector>

namespace zx {

namespace os {

namespace {
// EAGAIN and EWOULDBLOCK are one value on Linux and two on some systems.
bool wouldBlock(int e) {
#if EAGAIN == EWOULDBLOCK
  // When the two constants share a value, one comparison covers both; testing both would compare
  // the same value twice.
  return e == EAGAIN;
#else
  return e == EAGAIN || e == EWOULDBLOCK;
#endif
}
}  // namespace

namespace {

// Sends never raise SIGPIPE: Linux takes a flag per call, BSD and macOS a
// socket option set when the socket is made.
#if defined(MSG_NOSIGNAL)
constexpr int kNoSignal = MSG_NOSIGNAL;
#else
// Without MSG_NOSIGNAL, SIGPIPE is kept away only by SO_NOSIGPIPE, set in openSocket, socketPair
// and acceptSocket.
constexpr int kNoSignal = 0;
#endif

// Each send and receive moves only what the socket can take or give at once,
// whatever the socket's blocking mode: the caller has waited for readiness,
// and a blocking call could otherwise outlast every time limit.
constexpr int kDontWait = MSG_DONTWAIT;

// Records the call name and number only when the caller passed a SocketError, and answers false so
// callers can write "return fail(...)". With a null error, the return value is the only sign of
// failure.
bool fail(SocketError* error, const char* call, int number) {
  if (error) error->set(call, number);
  return false;
}

// The two strerror_r flavours: GNU answers a pointer, XSI a status.
[[maybe_unused]] const char* pickText(int status, const char* buffer) {
  // A nonzero XSI status means the buffer may hold no text, so fixed text is answered instead.
  return status == 0 ? buffer : "unknown error";
}
// The GNU form may answer a static string rather than the buffer, so its pointer is used as given.
[[maybe_unused]] const char* pickText(const char* text, const char*) { return text ? text : "unknown error"; }

// The range of a 16-bit port; 0 is accepted, and bind() then lets the system choose a port.
bool validPort(int port) { return port >= 0 && port <= 65535; }

// Takes address and port in host order and stores them in network order; port 8080 is stored as
// the bytes 0x1F 0x90.
sockaddr_in makeAddress(uint32_t address, int port) {
  sockaddr_in a;
  std::memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(address);
  return a;
}

// A negative limit becomes 0, an immediate check, instead of poll()'s endless wait for -1.
int clampTimeout(int timeoutMs) { return timeoutMs < 0 ? 0 : timeoutMs; }

using Clock = std::chrono::steady_clock;

// poll() over `fds`, restarted after a signal with the time that is left.
WaitResult pollWithin(pollfd* fds, size_t count, int timeoutMs, SocketError* error) {
  // The deadline is fixed once, so a restart after a signal does not lengthen the total wait. With
  // a 500 ms limit and a signal at 200 ms, the next poll() gets about 300 ms.
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(clampTimeout(timeoutMs));
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    // Once the deadline has passed, poll() still runs with 0, so readiness is checked one last
    // time rather than reported as a timeout unseen.
    if (left < 0) left = 0;
    int rc = ::poll(fds, static_cast<nfds_t>(count), static_cast<int>(left));
    // A positive count includes descriptors whose revents hold only POLLERR, POLLHUP or POLLNVAL,
    // not just the requested events.
    if (rc > 0) return WaitResult::kReady;
    if (rc == 0) return WaitResult::kTimeout;
    // errno is read before fail() is called, and EINTR alone restarts the wait; any other error
    // ends it as kFailed.
    if (errno == EINTR) continue;
    fail(error, "poll", errno);
    return WaitResult::kFailed;
  }
}

WaitResult waitFor(int socket, short events, int timeoutMs, SocketError* error) {
  // A negative handle is refused with EBADF, because poll() would skip it and simply wait out the
  // whole limit.
  if (socket < 0) {
    fail(error, "poll", EBADF);
    return WaitResult::kFailed;
  }
  pollfd p;
  p.fd = socket;
  p.events = events;
  p.revents = 0;
  // An error or hang-up condition counts as ready: the next call reports it.
  return pollWithin(&p, 1, timeoutMs, error);
}

}  // namespace

ZxString errorText(int number) {
  char buffer[256];
  buffer[0] = 0;
  // Overload resolution picks the pickText that matches strerror_r's return type; the other one is
  // unused, hence [[maybe_unused]].
  return ZxString(pickText(strerror_r(number, buffer, sizeof buffer), buffer));
}

// POSIX needs no start-up step, so this always succeeds.
bool startSockets() { return true; }

int openSocket(SocketType type, SocketError* error) {
  // Any type other than kStream is opened as a datagram socket.
  int kind = type == SocketType::kStream ? SOCK_STREAM : SOCK_DGRAM;
  int protocol = type == SocketType::kStream ? IPPROTO_TCP : IPPROTO_UDP;
#if defined(SOCK_CLOEXEC)
  // Close-on-exec is set atomically at creation, so a concurrent fork and exec cannot inherit the
  // descriptor. The fallback sets it in a second step.
  int s = ::socket(AF_INET, kind | SOCK_CLOEXEC, protocol);
#else
  int s = ::socket(AF_INET, kind, protocol);
  if (s >= 0) ::fcntl(s, F_SETFD, FD_CLOEXEC);
#endif
  if (s < 0) {
    fail(error, "socket", errno);
    return kNoSocket;
  }
#if defined(SO_NOSIGPIPE)
  int one = 1;
  ::setsockopt(s, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
  return s;
}

// The pair is local (AF_UNIX). Close-on-exec is set afterwards, and a failing fcntl or setsockopt
// does not fail the call.
bool socketPair(SocketType type, int* first, int* second, SocketError* error) {
  int fds[2];
  if (::socketpair(AF_UNIX, type == SocketType::kStream ? SOCK_STREAM : SOCK_DGRAM, 0, fds) != 0)
    return fail(error, "socketpair", errno);
  for (int fd : fds) {
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
#if defined(SO_NOSIGPIPE)
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
  }
  *first = fds[0];
  *second = fds[1];
  return true;
}

bool closeSocket(int socket, SocketError* error) {
  // A negative handle fails with EBADF without calling close().
  if (socket < 0) return fail(error, "close", EBADF);
  // POSIX leaves the descriptor's state unspecified after EINTR; on Linux it
  // is closed already, so close() is never repeated.
  if (::close(socket) != 0 && errno != EINTR) return fail(error, "close", errno);
  return true;
}

bool shutdownSocket(int socket, SocketError* error) {
  // ENOTCONN counts as success: an unconnected socket has nothing to shut down. Both directions
  // are shut at once.
  if (::shutdown(socket, SHUT_RDWR) != 0 && errno != ENOTCONN) return fail(error, "shutdown", errno);
  return true;
}

WaitResult waitReadable(int socket, int timeoutMs, SocketError* error) {
  return waitFor(socket, POLLIN, timeoutMs, error);
}

WaitResult waitWritable(int socket, int timeoutMs, SocketError* error) {
  return waitFor(socket, POLLOUT, timeoutMs, error);
}

// sockets and ready must each hold count entries, and each ready[i] answers for sockets[i].
WaitResult waitAnyReadable(const int* sockets, bool* ready, int count, int timeoutMs, SocketError* error) {
  if (count <= 0) {
    fail(error, "poll", EINVAL);
    return WaitResult::kFailed;
  }
  std::vector<pollfd> fds(static_cast<size_t>(count));
  for (size_t i = 0; i < fds.size(); ++i) {
    fds[i].fd = sockets[i];  // a negative handle is left out by poll()
    fds[i].events = POLLIN;
    fds[i].revents = 0;
    // Cleared first, so a timeout or failure leaves every entry false.
    ready[i] = false;
  }
  WaitResult r = pollWithin(fds.data(), fds.size(), timeoutMs, error);
  if (r != WaitResult::kReady) return r;
  // A negative entry is never marked ready, and an error or hang-up condition marks an entry
  // ready.
  for (size_t i = 0; i < fds.size(); ++i) ready[i] = sockets[i] >= 0 && fds[i].revents != 0;
  return r;
}

// The socket is made non-blocking for the attempt so the connect can be bounded by timeoutMs. Its
// original flags come back on every path once they have been read.
bool connectWithin(int socket, uint32_t address, int port, int timeoutMs, SocketError* error,
                   const std::atomic<int>* cancel) {
  if (!validPort(port)) return fail(error, "connect", EINVAL);
  int flags = ::fcntl(socket, F_GETFL, 0);
  if (flags < 0) return fail(error, "fcntl", errno);
  if (!(flags & O_NONBLOCK) && ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) != 0)
    return fail(error, "fcntl", errno);
  sockaddr_in a = makeAddress(address, port);
  bool ok = true;
  if (::connect(socket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    // EINTR on a non-blocking connect leaves it going on, like EINPROGRESS.
    if (errno != EINPROGRESS && errno != EINTR) {
      ok = fail(error, "connect", errno);
    } else {
      // Writability means the connection attempt has finished, whether it succeeded or not.
      // SO_ERROR below tells which.
      WaitResult w = waitWritable(socket, timeoutMs, error, cancel);
      if (w == WaitResult::kTimeout) {
        ok = fail(error, "connect", ETIMEDOUT);
      } else if (w == WaitResult::kCancelled) {
        ok = fail(error, "connect", ECANCELED);
      } else if (w == WaitResult::kFailed) {
        // The wait has already recorded its own error.
        ok = false;
      } else {
        int pending = 0;
        socklen_t size = sizeof pending;
        // SO_ERROR holds the attempt's outcome; a nonzero value is reported under "connect" with
        // that number.
        if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &pending, &size) != 0)
          ok = fail(error, "getsockopt", errno);
        else if (pending != 0)
          ok = fail(error, "connect", pending);
      }
    }
  }
  // Flags are restored only when this call changed them; a socket that was already non-blocking
  // stays so.
  if (!(flags & O_NONBLOCK)) ::fcntl(socket, F_SETFL, flags);
  return ok;
}

// Answers the bytes taken, possibly fewer than n, or kWouldBlock or kFailed. Signals restart the
// call; n of 0 answers 0.
long sendSome(int socket, const void* bytes, size_t n, SocketError* error) {
  for (;;) {
    ssize_t sent = ::send(socket, bytes, n, kNoSignal | kDontWait);
    if (sent >= 0) return static_cast<long>(sent);
    if (errno == EINTR) continue;
    if (wouldBlock(errno)) return kWouldBlock;
    fail(error, "send", errno);
    return kFailed;
  }
}

long receiveSome(int socket, void* bytes, size_t n, SocketError* error) {
  for (;;) {
    // On a stream, 0 means the peer closed its side, which differs from kWouldBlock, meaning no
    // data yet.
    ssize_t got = ::recv(socket, bytes, n, kDontWait);
    if (got >= 0) return static_cast<long>(got);
    if (errno == EINTR) continue;
    if (wouldBlock(errno)) return kWouldBlock;
    fail(error, "recv", errno);
    return kFailed;
  }
}

// The destination is given on each call, so one unconnected datagram socket can reach many peers.
long sendTo(int socket, const void* bytes, size_t n, uint32_t address, int port, SocketError* error) {
  if (!validPort(port)) {
    fail(error, "sendto", EINVAL);
    return kFailed;
  }
  sockaddr_in a = makeAddress(address, port);
  for (;;) {
    ssize_t sent =
        ::sendto(socket, bytes, n, kNoSignal | kDontWait, reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (sent >= 0) return static_cast<long>(sent);
    if (errno == EINTR) continue;
    if (wouldBlock(errno)) return kWouldBlock;
    fail(error, "sendto", errno);
    return kFailed;
  }
}

long receiveFrom(int socket, void* bytes, size_t n, uint32_t* address, int* port, SocketError* error) {
  for (;;) {
    sockaddr_in from;
    // Zeroed so a sender of another family yields 0 for both address and port below.
    std::memset(&from, 0, sizeof from);
    socklen_t size = sizeof from;
    ssize_t got = ::recvfrom(socket, bytes, n, kDontWait, reinterpret_cast<sockaddr*>(&from), &size);
    if (got >= 0) {
      if (address) *address = from.sin_family == AF_INET ? ntohl(from.sin_addr.s_addr) : 0;
      if (port) *port = from.sin_family == AF_INET ? ntohs(from.sin_port) : 0;
      return static_cast<long>(got);
    }
    if (errno == EINTR) continue;
    if (wouldBlock(errno)) return kWouldBlock;
    fail(error, "recvfrom", errno);
    return kFailed;
  }
}

// Sending to a broadcast address fails unless this option is set first.
bool enableBroadcast(int socket, SocketError* error) {
  int one = 1;
  if (::setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0)
    return fail(error, "setsockopt", errno);
  return true;
}

// Lets bind() take a port again while earlier connections on it are still closing.
bool enableAddressReuse(int socket, SocketError* error) {
  int one = 1;
  if (::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0)
    return fail(error, "setsockopt", errno);
  return true;
}

// Address 0 binds every local interface. Port 0 lets the system choose, and socketName reads the
// choice back.
bool bindSocket(int socket, uint32_t address, int port, SocketError* error) {
  if (!validPort(port)) return fail(error, "bind", EINVAL);
  sockaddr_in a = makeAddress(address, port);
  if (::bind(socket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return fail(error, "bind", errno);
  return true;
}

bool listenSocket(int socket, int backlog, SocketError* error) {
  if (::listen(socket, backlog) != 0) return fail(error, "listen", errno);
  return true;
}

bool setNonBlocking(int socket, SocketError* error) {
  int flags = ::fcntl(socket, F_GETFL, 0);
  // Keeps the other status flags and adds only O_NONBLOCK.
  if (flags < 0 || ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) != 0) return fail(error, "fcntl", errno);
  return true;
}

// Only EINTR is retried. On a non-blocking listener with nothing pending, EAGAIN comes back as a
// failure and kNoSocket.
int acceptSocket(int socket, uint32_t* address, int* port, SocketError* error) {
  for (;;) {
    sockaddr_in from;
    std::memset(&from, 0, sizeof from);
    socklen_t size = sizeof from;
#if defined(__linux__)
    // accept4 sets close-on-exec atomically. Elsewhere it is set after accept(), leaving a short
    // window before it takes effect.
    int s = ::accept4(socket, reinterpret_cast<sockaddr*>(&from), &size, SOCK_CLOEXEC);
#else
    int s = ::accept(socket, reinterpret_cast<sockaddr*>(&from), &size);
    if (s >= 0) ::fcntl(s, F_SETFD, FD_CLOEXEC);
#endif
    if (s >= 0) {
#if defined(SO_NOSIGPIPE)
      int one = 1;
      ::setsockopt(s, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
      // The peer's address and port are given in host order.
      if (address) *address = ntohl(from.sin_addr.s_addr);
      if (port) *port = ntohs(from.sin_port);
      return s;
    }
    if (errno == EINTR) continue;
    fail(error, "accept", errno);
    return kNoSocket;
  }
}

// After a bind to port 0, this is where the system's choice of port is read.
bool socketName(int socket, uint32_t* address, int* port, SocketError* error) {
  sockaddr_in a;
  std::memset(&a, 0, sizeof a);
  socklen_t size = sizeof a;
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&a), &size) != 0)
    return fail(error, "getsockname", errno);
  if (address) *address = ntohl(a.sin_addr.s_addr);
  if (port) *port = ntohs(a.sin_port);
  return true;
}

// An interface address of 0 leaves the choice of interface to the system.
bool joinMulticastGroup(int socket, uint32_t group, uint32_t interfaceAddress, SocketError* error) {
  ip_mreq request;
  std::memset(&request, 0, sizeof request);
  request.imr_multiaddr.s_addr = htonl(group);
  request.imr_interface.s_addr = htonl(interfaceAddress);
  if (::setsockopt(socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) != 0)
    return fail(error, "setsockopt", errno);
  // Loopback is on, so senders in this process also receive the group's datagrams. If this step
  // fails, the membership already joined stays.
  unsigned char loop = 1;
  if (::setsockopt(socket, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop) != 0)
    return fail(error, "setsockopt", errno);
  return true;
}

// Answers only the first IPv4 result. *address is left untouched when false is returned.
bool resolveHost(const char* name, uint32_t* address) {
  if (!name || !*name) return false;
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  // One socket type keeps getaddrinfo from listing each address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return false;
  bool ok = false;
  for (addrinfo* a = found; a; a = a->ai_next) {
    if (a->ai_family != AF_INET || !a->ai_addr) continue;
    *address = ntohl(reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
    ok = true;
    break;
  }
  ::freeaddrinfo(found);
  return ok;
}

// Picks the lowest-index interface that is up, IPv4 and not loopback, and answers 0 when there is
// none or the list cannot be read.
uint32_t broadcastSourceAddress() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return 0;
  uint32_t best = 0;
  unsigned int bestIndex = UINT_MAX;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !i->ifa_name) continue;
    if ((i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP)) continue;
    unsigned int index = ::if_nametoindex(i->ifa_name);
    // With candidates on indexes 3, 2 and 2, the first address on index 2 is kept; the second
    // entry on index 2 fails the ">=" test.
    if (index == 0 || index >= bestIndex) continue;  // the first address of the lowest index wins
    bestIndex = index;
    best = ntohl(reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
  }
  ::freeifaddrs(list);
  return best;
}

// nanosleep writes the time still left into `left`, so a signal only resumes the sleep for the
// rest. 1500 ms becomes 1 s plus 500000000 ns.
void sleepMs(int ms) {
  if (ms <= 0) return;
  timespec left;
  left.tv_sec = ms / 1000;
  left.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace os

}  // namespace zx
