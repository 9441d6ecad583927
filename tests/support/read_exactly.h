#pragma once

// Reads exactly n bytes from a blocking socket, for the test peers and the
// benchmarks' loopback floor alike. Header-only, so a benchmark that does not
// link the test support can use it.

#include <sys/socket.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>

namespace zudiro_test {

// False when the peer closed or the socket failed before n bytes came; an
// interrupted read is resumed.
inline bool readExactly(int fd, char* buf, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::recv(fd, buf + got, n - got, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

}  // namespace zudiro_test
