#pragma once

// A listening socket on 127.0.0.1 at a port the system chose, for the test
// peers and the benchmarks' loopback peers alike. Header-only, as
// read_exactly.h.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace zudiro_test {

// Returns the descriptor and sets `port`. `receive_buffer` > 0 sets
// SO_RCVBUF before listening, so accepted connections inherit it with its
// window. Throws std::runtime_error when it cannot listen (nothing is left
// open then).
inline int listenLoopback(int& port, int backlog = 1, int receive_buffer = 0) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && receive_buffer > 0)
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
      ::listen(fd, backlog) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port = ntohs(addr.sin_port);
  return fd;
}

// A port on 127.0.0.1 on which nothing listens (one the system just gave
// and took back): a connect to it is refused.
inline int refusedPort() {
  int port = 0;
  ::close(listenLoopback(port));
  return port;
}

}  // namespace zudiro_test
