#pragma once

// A hostile or broken script server, built on LoopbackPeer: the texts it
// sends (events nested, padded or broken, batches cut anywhere) and a
// listener that never completes a connection.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/listen_loopback.h"
#include "tests/support/loopback_peer.h"

namespace zudiro_test {
namespace script_peer {

const std::string kEnd = "\r\n\r\n";

inline std::string errorEvent(const std::string& data_json) {
  return R"({"event":"error","data":)" + data_json + "}";
}

inline std::string variableEvent(const std::string& name, const std::string& type,
                                 const std::string& value_json) {
  return R"({"event":"updateVariable","name":")" + name + R"(","type":")" + type + R"(","value":)" +
         value_json + "}";
}

// An array nested `depth` levels deep.
inline std::string nestedArrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// One error event whose data is `data_json`, padded with white space after
// the object so the batch with its terminator is exactly `size` bytes.
inline std::string paddedBatch(std::size_t size, const std::string& data_json = "1") {
  std::string text = errorEvent(data_json);
  if (text.size() + kEnd.size() > size) throw std::invalid_argument("batch too small");
  text.append(size - text.size() - kEnd.size(), ' ');
  return text + kEnd;
}

// `size` bytes of white space in writes of 1 MiB: the body of a batch that
// holds no event (nothing to parse), up to or past the batch bound.
inline std::vector<LoopbackPeer::Step> blanks(std::size_t size) {
  const std::size_t mib = std::size_t(1) << 20;
  std::vector<LoopbackPeer::Step> steps;
  if (size / mib > 0) steps.push_back(LoopbackPeer::repeat(std::string(mib, ' '), size / mib));
  if (size % mib > 0) steps.push_back(LoopbackPeer::write(std::string(size % mib, ' ')));
  return steps;
}

// The text in writes of `chunk` bytes, so reads end anywhere in it.
inline std::vector<LoopbackPeer::Step> chunked(const std::string& text, std::size_t chunk) {
  std::vector<LoopbackPeer::Step> steps;
  for (std::size_t at = 0; at < text.size(); at += chunk)
    steps.push_back(LoopbackPeer::write(text.substr(at, chunk)));
  return steps;
}

// A listener on 127.0.0.1 whose accept queue is full: the kernel drops a
// client's SYNs, so its connect waits in SYN_SENT until its retries run out.
class FullListener {
 public:
  FullListener() {
    listen_fd_ = listenLoopback(port_, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A backlog of 0 holds one connection; it fills the queue.
    filler_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (filler_fd_ < 0 ||
        ::connect(filler_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
      throw std::runtime_error("full listener: cannot fill the queue");
  }
  ~FullListener() {
    ::close(filler_fd_);
    ::close(listen_fd_);
  }
  FullListener(const FullListener&) = delete;
  FullListener& operator=(const FullListener&) = delete;
  int port() const { return port_; }

 private:
  int listen_fd_ = -1;
  int filler_fd_ = -1;
  int port_ = 0;
};

// The row of /proc/net/tcp of this host's socket to 127.0.0.1:port in
// `state` (hex: "01" established, "02" SYN_SENT): its queues ("tx:rx", hex)
// into `queues`; false when there is none.
inline bool socketTo(int port, const char* state, std::string& queues) {
  std::ifstream tcp("/proc/net/tcp");
  std::string line;
  std::getline(tcp, line);  // the header
  char remote[32];
  std::snprintf(remote, sizeof remote, "0100007F:%04X", port);
  while (std::getline(tcp, line)) {
    std::istringstream fields(line);
    std::string slot, local, rem, st;
    fields >> slot >> local >> rem >> st >> queues;
    if (rem == remote && st == state) return true;
  }
  return false;
}

// Whether a socket of this host waits in SYN_SENT for 127.0.0.1:port.
inline bool synSentTo(int port) {
  std::string queues;
  return socketTo(port, "02", queues);
}

// Whether a socket of this host is connected to 127.0.0.1:port. A reset
// that reaches it takes it out at once, also while it holds unread bytes.
inline bool establishedTo(int port) {
  std::string queues;
  return socketTo(port, "01", queues);
}

// The bytes a socket of this host has queued but the peer at
// 127.0.0.1:port has not taken (its send queue), 0 when there is none.
inline std::size_t unsentBytesTo(int port) {
  std::string queues;
  if (!socketTo(port, "01", queues)) return 0;
  return std::stoul(queues.substr(0, queues.find(':')), nullptr, 16);
}

}  // namespace script_peer
}  // namespace zudiro_test
