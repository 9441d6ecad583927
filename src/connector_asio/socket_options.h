#pragma once

// Socket options that the asio transports set beyond what asio names: plain
// setsockopt on the native handle. Shared by every TCP connector.

#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>

#include <asio/error_code.hpp>
#include <asio/ip/tcp.hpp>

namespace kesh {
namespace vorn_sdk {

// Sets an int option; a refusal is reported in `ec` (left untouched on success).
inline void setIntOption(asio::ip::tcp::socket& s, int level, int name, int value,
                         asio::error_code& ec) {
  if (::setsockopt(s.native_handle(), level, name, &value, sizeof value) != 0)
    ec = asio::error_code(errno, asio::system_category());
}

// Sets SO_RCVTIMEO or SO_SNDTIMEO to 10 s; the result is not examined.
inline void setTimeoutOption(asio::ip::tcp::socket& s, int name) {
  timeval tv{10, 0};
  ::setsockopt(s.native_handle(), SOL_SOCKET, name, &tv, sizeof tv);
}

}  // namespace vorn_sdk
}  // namespace kesh
