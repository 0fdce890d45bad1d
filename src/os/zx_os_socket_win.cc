// The Windows implementation of the socket interface: Winsock 2.2.
//
// Windows has no per-call "don't wait" flag, so every socket this layer
// makes is non-blocking from the start (and connectWithin leaves it so):
// sends and receives then move what the socket can take or give at once,
// as the interface promises. Handles are small kernel numbers; they travel
// as the interface's int, and one that would not fit is closed and refused.
#include "os/zx_os_socket.h"

#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

#include "os/zx_os_win.h"

namespace zx {

namespace os {

namespace {

bool fail(SocketError* error, const char* call, int number) {
  if (error) error->set(call, number);
  return false;
}

bool failLast(SocketError* error, const char* call) { return fail(error, call, WSAGetLastError()); }

bool validPort(int port) { return port >= 0 && port <= 65535; }

SOCKET handle(int socket) { return socket < 0 ? INVALID_SOCKET : static_cast<SOCKET>(socket); }

// The interface's number for a new socket; kNoSocket (the socket closed)
// when it has none.
int adopt(SOCKET s, const char* call, SocketError* error) {
  if (s == INVALID_SOCKET) {
    failLast(error, call);
    return kNoSocket;
  }
  if (s > static_cast<SOCKET>(INT_MAX)) {
    closesocket(s);
    fail(error, call, WSAEMFILE);
    return kNoSocket;
  }
  u_long on = 1;
  if (ioctlsocket(s, static_cast<long>(FIONBIO), &on) != 0) {
    failLast(error, "ioctlsocket");
    closesocket(s);
    return kNoSocket;
  }
  return static_cast<int>(s);
}

sockaddr_in makeAddress(uint32_t address, int port) {
  sockaddr_in a;
  std::memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<u_short>(port));
  a.sin_addr.s_addr = htonl(address);
  return a;
}

int clampTimeout(int timeoutMs) { return timeoutMs < 0 ? 0 : timeoutMs; }

// Winsock takes byte counts as int.
int clampLength(size_t n) { return n > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n); }

using Clock = std::chrono::steady_clock;

// WSAPoll over `fds`, restarted after an interruption with the time left.
WaitResult pollWithin(WSAPOLLFD* fds, size_t count, int timeoutMs, SocketError* error) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(clampTimeout(timeoutMs));
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left < 0) left = 0;
    const int rc = WSAPoll(fds, static_cast<ULONG>(count), static_cast<INT>(left));
    if (rc > 0) return WaitResult::kReady;
    if (rc == 0) return WaitResult::kTimeout;
    const int e = WSAGetLastError();
    if (e == WSAEINTR) continue;
    fail(error, "WSAPoll", e);
    return WaitResult::kFailed;
  }
}

WaitResult waitFor(int socket, short events, int timeoutMs, SocketError* error) {
  if (socket < 0) {
    fail(error, "WSAPoll", WSAENOTSOCK);
    return WaitResult::kFailed;
  }
  WSAPOLLFD p;
  p.fd = handle(socket);
  p.events = events;
  p.revents = 0;
  // An error or hang-up condition counts as ready: the next call reports it.
  return pollWithin(&p, 1, timeoutMs, error);
}

// The protocol number of "tcp" or "udp" from the system's table, or the
// usual number when the table has none.
int protocolNumber(SocketType type) {
  const bool stream = type == SocketType::kStream;
  const protoent* entry = getprotobyname(stream ? "tcp" : "udp");
  return entry ? entry->p_proto : (stream ? IPPROTO_TCP : IPPROTO_UDP);
}

// Whether the last Winsock call would have had to wait.
bool wouldBlock(int e) { return e == WSAEWOULDBLOCK; }

}  // namespace

ZxString errorText(int number) {
  // Winsock's numbers start at 10000; below are the C runtime's errno values.
  if (number >= WSABASEERR) return win::errorText(static_cast<unsigned long>(number));
  char buffer[256];
  buffer[0] = 0;
  if (strerror_s(buffer, sizeof buffer, number) != 0) return ZxString("unknown error");
  return ZxString(buffer);
}

bool startSockets() {
  // WSAStartup once per process; Winsock stays up until the process ends.
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] {
    WSADATA data;
    started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  });
  return started;
}

int openSocket(SocketType type, SocketError* error) {
  if (!startSockets()) {
    fail(error, "WSAStartup", WSASYSNOTREADY);
    return kNoSocket;
  }
  const int kind = type == SocketType::kStream ? SOCK_STREAM : SOCK_DGRAM;
  // Not inherited by child processes, as close-on-exec elsewhere.
  SOCKET s = WSASocketW(AF_INET, kind, protocolNumber(type), nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET && WSAGetLastError() == WSAEINVAL)
    s = WSASocketW(AF_INET, kind, protocolNumber(type), nullptr, 0, 0);  // before Windows 7 SP1
  return adopt(s, "socket", error);
}

bool socketPair(SocketType type, int* first, int* second, SocketError* error) {
  // No socketpair here: two loopback sockets connected to each other.
  const uint32_t loopback = 0x7f000001u;
  int a = openSocket(type, error);
  if (a == kNoSocket) return false;
  int b = openSocket(type, error);
  if (b == kNoSocket) {
    closeSocket(a, nullptr);
    return false;
  }
  uint32_t address = 0;
  int port = 0;
  bool ok = bindSocket(a, loopback, 0, error) && socketName(a, &address, &port, error);
  if (ok && type == SocketType::kStream) {
    ok = listenSocket(a, 1, error) && connectWithin(b, loopback, port, 5000, error) &&
         waitReadable(a, 5000, error) == WaitResult::kReady;
    int accepted = ok ? acceptSocket(a, nullptr, nullptr, error) : kNoSocket;
    closeSocket(a, nullptr);
    a = accepted;
    ok = a != kNoSocket;
  } else if (ok) {
    int portB = 0;
    ok = bindSocket(b, loopback, 0, error) && socketName(b, &address, &portB, error) &&
         connectWithin(b, loopback, port, 5000, error) && connectWithin(a, loopback, portB, 5000, error);
  }
  if (!ok) {
    if (a != kNoSocket) closeSocket(a, nullptr);
    closeSocket(b, nullptr);
    return false;
  }
  *first = a;
  *second = b;
  return true;
}

bool closeSocket(int socket, SocketError* error) {
  if (socket < 0) return fail(error, "closesocket", WSAENOTSOCK);
  if (closesocket(handle(socket)) != 0) return failLast(error, "closesocket");
  return true;
}

bool shutdownSocket(int socket, SocketError* error) {
  if (shutdown(handle(socket), SD_BOTH) != 0 && WSAGetLastError() != WSAENOTCONN)
    return failLast(error, "shutdown");
  return true;
}

WaitResult waitReadable(int socket, int timeoutMs, SocketError* error) {
  return waitFor(socket, POLLRDNORM, timeoutMs, error);
}

WaitResult waitWritable(int socket, int timeoutMs, SocketError* error) {
  return waitFor(socket, POLLWRNORM, timeoutMs, error);
}

WaitResult waitAnyReadable(const int* sockets, bool* ready, int count, int timeoutMs, SocketError* error) {
  if (count <= 0) {
    fail(error, "WSAPoll", WSAEINVAL);
    return WaitResult::kFailed;
  }
  // Only the sockets there are: a negative handle is left out.
  std::vector<WSAPOLLFD> fds;
  std::vector<int> slot;
  for (int i = 0; i < count; ++i) {
    ready[i] = false;
    if (sockets[i] < 0) continue;
    WSAPOLLFD p;
    p.fd = handle(sockets[i]);
    p.events = POLLRDNORM;
    p.revents = 0;
    fds.push_back(p);
    slot.push_back(i);
  }
  if (fds.empty()) {
    sleepMs(clampTimeout(timeoutMs));
    return WaitResult::kTimeout;
  }
  WaitResult r = pollWithin(fds.data(), fds.size(), timeoutMs, error);
  if (r != WaitResult::kReady) return r;
  for (size_t i = 0; i < fds.size(); ++i) ready[slot[i]] = fds[i].revents != 0;
  return r;
}

bool connectWithin(int socket, uint32_t address, int port, int timeoutMs, SocketError* error,
                   const std::atomic<int>* cancel) {
  if (!validPort(port)) return fail(error, "connect", WSAEINVAL);
  const SOCKET s = handle(socket);
  u_long on = 1;
  if (ioctlsocket(s, static_cast<long>(FIONBIO), &on) != 0) return failLast(error, "ioctlsocket");
  sockaddr_in a = makeAddress(address, port);
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return true;
  const int e = WSAGetLastError();
  if (e != WSAEWOULDBLOCK && e != WSAEINPROGRESS) return fail(error, "connect", e);
  // select tells a failed connection apart (the exception set), which
  // WSAPoll does not do on every Windows.
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(clampTimeout(timeoutMs));
  for (;;) {
    if (cancel && cancel->load(std::memory_order_relaxed) != 0) return fail(error, "connect", WSAECANCELLED);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left < 0) left = 0;
    // With a cancel flag, the wait goes in slices between looks at it.
    const bool sliced = cancel && left > kCancelSliceMs;
    if (sliced) left = kCancelSliceMs;
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    timeval limit;
    limit.tv_sec = static_cast<long>(left / 1000);
    limit.tv_usec = static_cast<long>((left % 1000) * 1000);
    const int rc = select(0, nullptr, &writable, &failed, &limit);
    if (rc == 0) {
      if (sliced) continue;
      return fail(error, "connect", WSAETIMEDOUT);
    }
    if (rc == SOCKET_ERROR) {
      if (WSAGetLastError() == WSAEINTR) continue;
      return failLast(error, "select");
    }
    int pending = 0;
    int size = sizeof pending;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&pending), &size) != 0)
      return failLast(error, "getsockopt");
    if (pending != 0) return fail(error, "connect", pending);
    if (FD_ISSET(s, &failed)) return fail(error, "connect", WSAECONNREFUSED);
    return true;
  }
}

long sendSome(int socket, const void* bytes, size_t n, SocketError* error) {
  const int sent = send(handle(socket), static_cast<const char*>(bytes), clampLength(n), 0);
  if (sent >= 0) return sent;
  const int e = WSAGetLastError();
  if (wouldBlock(e)) return kWouldBlock;
  fail(error, "send", e);
  return kFailed;
}

long receiveSome(int socket, void* bytes, size_t n, SocketError* error) {
  const int got = recv(handle(socket), static_cast<char*>(bytes), clampLength(n), 0);
  if (got >= 0) return got;
  const int e = WSAGetLastError();
  if (wouldBlock(e)) return kWouldBlock;
  fail(error, "recv", e);
  return kFailed;
}

long sendTo(int socket, const void* bytes, size_t n, uint32_t address, int port, SocketError* error) {
  if (!validPort(port)) {
    fail(error, "sendto", WSAEINVAL);
    return kFailed;
  }
  sockaddr_in a = makeAddress(address, port);
  const int sent = sendto(handle(socket), static_cast<const char*>(bytes), clampLength(n), 0,
                          reinterpret_cast<sockaddr*>(&a), sizeof a);
  if (sent >= 0) return sent;
  const int e = WSAGetLastError();
  if (wouldBlock(e)) return kWouldBlock;
  fail(error, "sendto", e);
  return kFailed;
}

long receiveFrom(int socket, void* bytes, size_t n, uint32_t* address, int* port, SocketError* error) {
  sockaddr_in from;
  std::memset(&from, 0, sizeof from);
  int size = sizeof from;
  const int got = recvfrom(handle(socket), static_cast<char*>(bytes), clampLength(n), 0,
                           reinterpret_cast<sockaddr*>(&from), &size);
  int e = got >= 0 ? 0 : WSAGetLastError();
  // A datagram longer than the buffer arrives cut, as elsewhere.
  if (got >= 0 || e == WSAEMSGSIZE) {
    if (address) *address = from.sin_family == AF_INET ? ntohl(from.sin_addr.s_addr) : 0;
    if (port) *port = from.sin_family == AF_INET ? ntohs(from.sin_port) : 0;
    return got >= 0 ? got : clampLength(n);
  }
  // An ICMP "port unreachable" for an earlier send shows up here on Windows
  // as a reset; it is no datagram and no failure of this socket.
  if (wouldBlock(e) || e == WSAECONNRESET) return kWouldBlock;
  fail(error, "recvfrom", e);
  return kFailed;
}

bool enableBroadcast(int socket, SocketError* error) {
  BOOL one = TRUE;
  if (setsockopt(handle(socket), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&one), sizeof one) !=
      0)
    return failLast(error, "setsockopt");
  return true;
}

bool enableAddressReuse(int, SocketError*) {
  // Windows binds a port again while old connections linger without being
  // asked; its SO_REUSEADDR would instead let another program take over a
  // port that is in use.
  return true;
}

bool bindSocket(int socket, uint32_t address, int port, SocketError* error) {
  if (!validPort(port)) return fail(error, "bind", WSAEINVAL);
  sockaddr_in a = makeAddress(address, port);
  if (bind(handle(socket), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return failLast(error, "bind");
  return true;
}

bool listenSocket(int socket, int backlog, SocketError* error) {
  if (listen(handle(socket), backlog) != 0) return failLast(error, "listen");
  return true;
}

bool setNonBlocking(int socket, SocketError* error) {
  u_long on = 1;
  if (ioctlsocket(handle(socket), static_cast<long>(FIONBIO), &on) != 0)
    return failLast(error, "ioctlsocket");
  return true;
}

int acceptSocket(int socket, uint32_t* address, int* port, SocketError* error) {
  sockaddr_in from;
  std::memset(&from, 0, sizeof from);
  int size = sizeof from;
  const SOCKET s = accept(handle(socket), reinterpret_cast<sockaddr*>(&from), &size);
  const int accepted = adopt(s, "accept", error);
  if (accepted == kNoSocket) return kNoSocket;
  SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  if (address) *address = ntohl(from.sin_addr.s_addr);
  if (port) *port = ntohs(from.sin_port);
  return accepted;
}

bool socketName(int socket, uint32_t* address, int* port, SocketError* error) {
  sockaddr_in a;
  std::memset(&a, 0, sizeof a);
  int size = sizeof a;
  if (getsockname(handle(socket), reinterpret_cast<sockaddr*>(&a), &size) != 0)
    return failLast(error, "getsockname");
  if (address) *address = ntohl(a.sin_addr.s_addr);
  if (port) *port = ntohs(a.sin_port);
  return true;
}

bool joinMulticastGroup(int socket, uint32_t group, uint32_t interfaceAddress, SocketError* error) {
  ip_mreq request;
  std::memset(&request, 0, sizeof request);
  request.imr_multiaddr.s_addr = htonl(group);
  request.imr_interface.s_addr = htonl(interfaceAddress);
  const SOCKET s = handle(socket);
  if (setsockopt(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, reinterpret_cast<const char*>(&request), sizeof request) !=
      0)
    return failLast(error, "setsockopt");
  DWORD loop = 1;
  if (setsockopt(s, IPPROTO_IP, IP_MULTICAST_LOOP, reinterpret_cast<const char*>(&loop), sizeof loop) != 0)
    return failLast(error, "setsockopt");
  return true;
}

bool resolveHost(const char* name, uint32_t* address) {
  if (!name || !*name || !startSockets()) return false;
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return false;
  bool ok = false;
  for (addrinfo* a = found; a; a = a->ai_next) {
    if (a->ai_family != AF_INET || !a->ai_addr) continue;
    *address = ntohl(reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
    ok = true;
    break;
  }
  freeaddrinfo(found);
  return ok;
}

uint32_t broadcastSourceAddress() {
  std::vector<unsigned char> buffer;
  uint32_t best = 0;
  DWORD bestIndex = MAXDWORD;
  for (const IP_ADAPTER_INFO* a = win::adapterList(buffer); a; a = a->Next) {
    if (a->Type == MIB_IF_TYPE_LOOPBACK || a->Index >= bestIndex) continue;
    // The adapter's first address; "0.0.0.0" when it has none (not up).
    in_addr parsed;
    if (inet_pton(AF_INET, a->IpAddressList.IpAddress.String, &parsed) != 1 || parsed.s_addr == 0) continue;
    bestIndex = a->Index;
    best = ntohl(parsed.s_addr);
  }
  return best;
}

void sleepMs(int ms) {
  if (ms > 0) Sleep(static_cast<DWORD>(ms));
}

}  // namespace os

}  // namespace zx
