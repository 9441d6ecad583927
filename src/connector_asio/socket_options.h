#pragma once

// Socket options that the TCP transports set beyond what asio names (SYN
// retries, time-outs, quick acknowledgement): plain setsockopt, on a native
// descriptor or on an asio socket's native handle. Shared by every TCP connector.

#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>

#include <asio/error_code.hpp>
#include <asio/ip/tcp.hpp>

namespace kesh {
namespace vorn_sdk {

// setsockopt of an int option on a native descriptor; a refusal is stored in
// ec (left untouched on success). Never throws.
inline void setIntOption(int fd, int level, int name, int value, asio::error_code& ec) {
  if (::setsockopt(fd, level, name, &value, sizeof value) != 0)
    ec = asio::error_code(errno, asio::system_category());
}

// SO_RCVTIMEO or SO_SNDTIMEO of 10 s; the result is ignored. Never throws.
inline void setTimeoutOption(int fd, int name) {
  timeval tv{10, 0};
  ::setsockopt(fd, SOL_SOCKET, name, &tv, sizeof tv);
}

// The same on an asio socket.
inline void setIntOption(asio::ip::tcp::socket& s, int level, int name, int value,
                         asio::error_code& ec) {
  setIntOption(s.native_handle(), level, name, value, ec);
}
inline void setTimeoutOption(asio::ip::tcp::socket& s, int name) {
  setTimeoutOption(s.native_handle(), name);
}

}  // namespace vorn_sdk
}  // namespace kesh
