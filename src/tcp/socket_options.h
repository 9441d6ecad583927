#pragma once

// Socket options that the TCP transports set beyond what asio names (SYN
// retries, time-outs, quick acknowledgement, no-delay): plain setsockopt on
// the native descriptor. Shared by every TCP connector. Never throw.

#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>

#include <asio/error_code.hpp>
#include <asio/ip/tcp.hpp>

namespace kesh {
namespace vorn_sdk {

// Sets an int option; a refusal is stored in `ec` (left untouched on success).
inline void setIntOption(int fd, int level, int name, int value, asio::error_code& ec) {
  if (::setsockopt(fd, level, name, &value, sizeof value) != 0)
    ec = asio::error_code(errno, asio::system_category());
}
inline void setIntOption(asio::ip::tcp::socket& s, int level, int name, int value,
                         asio::error_code& ec) {
  setIntOption(s.native_handle(), level, name, value, ec);
}

// Sets SO_RCVTIMEO or SO_SNDTIMEO to 10 s; the result is not examined.
inline void setTimeoutOption(int fd, int name) {
  timeval tv{10, 0};
  ::setsockopt(fd, SOL_SOCKET, name, &tv, sizeof tv);
}
inline void setTimeoutOption(asio::ip::tcp::socket& s, int name) {
  setTimeoutOption(s.native_handle(), name);
}

}  // namespace vorn_sdk
}  // namespace kesh
