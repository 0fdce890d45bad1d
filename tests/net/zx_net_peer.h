// Test helpers for the transport: a scripted peer on 127.0.0.1 (a thread
// that accepts one connection and runs a script on it), byte helpers that
// build frames and datagrams by hand, and the guard that keeps every
// datagram sent with an empty host on the loopback network.
#pragma once

#include <zlib.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "config/zx_env_fixture.h"
#include "os/zx_os_socket.h"

namespace zx::test {

// The peers below use the OS layer's own socket calls, so that they run
// wherever the library does.
constexpr uint32_t kLoopback = 0x7f000001u;

// The system's numbers of two errors the tests provoke, and so the texts
// the library's messages carry: Winsock's numbers on Windows, errno's
// elsewhere.
#if defined(_WIN32)
constexpr int kAddressInUse = 10048;
constexpr int kMessageTooLong = 10040;
#else
constexpr int kAddressInUse = EADDRINUSE;
constexpr int kMessageTooLong = EMSGSIZE;
#endif
inline std::string systemText(int number) {
  const ZxString text = zx::os::errorText(number);
  return std::string(text.c_str(), static_cast<size_t>(text.length()));
}

// Whether `socket` is still an open socket.
inline bool isOpenSocket(int socket) { return zx::os::socketName(socket, nullptr, nullptr, nullptr); }

// Sends every byte (waiting while the socket is full); false when the peer
// has gone.
inline bool writeAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    long r = zx::os::sendSome(fd, bytes.data() + sent, bytes.size() - sent, nullptr);
    if (r == zx::os::kWouldBlock) {
      if (zx::os::waitWritable(fd, 10000, nullptr) != zx::os::WaitResult::kReady) return false;
      continue;
    }
    if (r <= 0) return false;
    sent += static_cast<size_t>(r);
  }
  return true;
}

// Reads until the other side closes (or fails, or `limitMs` passes).
inline std::string readUntilClosed(int fd, int limitMs = 10000) {
  std::string out;
  char buf[65536];
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (std::chrono::steady_clock::now() < end) {
    if (zx::os::waitReadable(fd, 50, nullptr) != zx::os::WaitResult::kReady) continue;
    long r = zx::os::receiveSome(fd, buf, sizeof buf, nullptr);
    if (r == zx::os::kWouldBlock) continue;
    if (r <= 0) break;
    out.append(buf, static_cast<size_t>(r));
  }
  return out;
}

// Whether `fd` has something to read within limitMs (a queued datagram, a
// connection to accept): what a test waits on instead of pausing.
inline bool readable(int fd, int limitMs = 5000) {
  return zx::os::waitReadable(fd, limitMs, nullptr) == zx::os::WaitResult::kReady;
}

inline std::string big32(uint32_t v) {
  const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                     static_cast<char>(v)};
  return std::string(b, 4);
}

inline std::string zlibOf(const std::string& payload) {
  uLongf n = compressBound(payload.size());
  std::string out(n, '\0');
  compress(reinterpret_cast<Bytef*>(&out[0]), &n, reinterpret_cast<const Bytef*>(payload.data()),
           payload.size());
  out.resize(n);
  return out;
}

// A frame made by hand: version, c, u, then the compressed bytes as given.
inline std::string frameBytes(const std::string& compressed, uint32_t u, int version = 2) {
  return std::string(1, static_cast<char>(version)) + big32(static_cast<uint32_t>(compressed.size())) +
         big32(u) + compressed;
}
inline std::string frameOf(const std::string& payload) { return frameBytes(zlibOf(payload), payload.size()); }

// Bytes that look like packed records: field tags, lengths, names and
// numbers, compressing about as well as real messages do.
inline std::string recordBytes(size_t n) {
  std::string out;
  out.reserve(n + 64);
  unsigned seed = 12345;
  for (int i = 0; out.size() < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    out += "\x01\x00\x00\x00\x07job_";
    out += std::to_string(i);
    out += "\x02\x00\x00\x00\x04";
    out += std::to_string(seed % 100000);
    out += "/shots/sq010/render_v";
    out += std::to_string(seed % 97);
    out += ".exr";
  }
  out.resize(n);
  return out;
}

// A listening socket on 127.0.0.1 whose first connection a thread serves
// with `script` (the accepted socket is closed after the script returns,
// unless the script takes it over).
class ScriptedPeer {
 public:
  enum Ownership { kPeerClosesSocket, kScriptKeepsSocket };
  explicit ScriptedPeer(std::function<void(int)> script, Ownership ownership = kPeerClosesSocket) {
    listener_ = zx::os::openSocket(zx::os::SocketType::kStream, nullptr);
    if (listener_ == zx::os::kNoSocket || !zx::os::bindSocket(listener_, kLoopback, 0, nullptr) ||
        !zx::os::listenSocket(listener_, 4, nullptr) ||
        !zx::os::socketName(listener_, nullptr, &port_, nullptr)) {
      ADD_FAILURE() << "cannot listen on 127.0.0.1";
      return;
    }
    thread_ = std::thread([this, script, ownership] {
      if (zx::os::waitReadable(listener_, 10000, nullptr) != zx::os::WaitResult::kReady)
        return;  // nobody came
      int fd = zx::os::acceptSocket(listener_, nullptr, nullptr, nullptr);
      if (fd < 0) return;
      script(fd);
      if (ownership == kPeerClosesSocket) zx::os::closeSocket(fd, nullptr);
    });
  }
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;
  ~ScriptedPeer() {
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) zx::os::closeSocket(listener_, nullptr);
  }
  int port() const { return port_; }
  // Waits for the script to end.
  void join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// A UDP socket bound to 127.0.0.1 with an OS-chosen port.
class LoopbackUdp {
 public:
  LoopbackUdp() {
    fd_ = zx::os::openSocket(zx::os::SocketType::kDatagram, nullptr);
    if (fd_ == zx::os::kNoSocket || !zx::os::bindSocket(fd_, kLoopback, 0, nullptr) ||
        !zx::os::socketName(fd_, nullptr, &port_, nullptr))
      ADD_FAILURE() << "cannot bind a UDP socket on 127.0.0.1";
  }
  LoopbackUdp(const LoopbackUdp&) = delete;
  LoopbackUdp& operator=(const LoopbackUdp&) = delete;
  ~LoopbackUdp() {
    if (fd_ >= 0) zx::os::closeSocket(fd_, nullptr);
  }
  int port() const { return port_; }
  int fd() const { return fd_; }

  // One datagram (empty when none came within limitMs) and its sender's port.
  std::string receive(int* senderPort = nullptr, int limitMs = 5000) {
    if (zx::os::waitReadable(fd_, limitMs, nullptr) != zx::os::WaitResult::kReady) return std::string();
    char buf[70000];
    long r = zx::os::receiveFrom(fd_, buf, sizeof buf, nullptr, senderPort, nullptr);
    return r > 0 ? std::string(buf, static_cast<size_t>(r)) : std::string();
  }
  // Sends one datagram to 127.0.0.1:port.
  void sendTo(int port, const std::string& bytes) {
    zx::os::sendTo(fd_, bytes.data(), bytes.size(), kLoopback, port, nullptr);
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Keeps broadcasts of the scope on the loopback network: every test that
// sends a datagram with an empty host holds one. It refuses to let such a
// test go on unless the redirection really is in force.
class LoopbackBroadcast {
 public:
  LoopbackBroadcast() {
    env_.set("ZX_BROADCAST_ADDRESS", "127.0.0.1");
    const char* value = std::getenv("ZX_BROADCAST_ADDRESS");
    active_ = value && std::strncmp(value, "127.", 4) == 0;
  }
  // Use as: ASSERT_TRUE(guard.active());
  bool active() const { return active_; }

 private:
  ScopedEnv env_;
  bool active_ = false;
};

inline long long msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace zx::test
