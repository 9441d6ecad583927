#pragma once

/// \file
/// The sockets that the controller opens: Socket.

#include <string>
#include <vector>

#include "common_interface/export.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

/// Network sockets that the controller opens, named by the caller when opened
/// ("socket_name") and by that name afterwards. Controller-wide: one object
/// per client. The sockets live on the controller; this only sends requests.
///
/// Every method makes one remote call "Socket.<method>" and returns the
/// controller's int return code unchanged (a non-zero code is returned, not
/// thrown). No argument is checked: names, addresses, ports and counts go out as given.
/// A char travels as a JSON integer, the byte taken as a signed 8-bit number
/// ('A' 65, 0xFF -1); a std::vector<char> as an array of such integers.
/// Failures throw VornException with the bare method name in front of the
/// text: a JSON-RPC error keeps the server's code, everything else (transport,
/// text that is not valid UTF-8, a result that is neither number nor boolean)
/// has code -1.
/// Thread-safe: calls meet at the connection's request lock. A facade made
/// without implementation throws VornException(-1) from every method.
class ZUDIRO_API Socket {
 public:
  Socket() = default;
  virtual ~Socket();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  /// Has the controller open a socket to address and port as socket_name; 0 for success.
  int socketOpen(const std::string& address, int port, const std::string& socket_name);
  /// Closes the socket socket_name; 0 for success.
  int socketClose(const std::string& socket_name);

  // Reads into the controller-side variable `variable`.
  /// Has the controller read number ASCII-written numbers from socket_name into variable.
  /// 0 for success.
  int socketReadAsciiFloat(int number, const std::string& variable, const std::string& socket_name);
  /// Has the controller read number binary integers from socket_name into variable.
  /// 0 for success.
  int socketReadBinaryInteger(int number, const std::string& variable,
                              const std::string& socket_name);
  /// Has the controller read number bytes from socket_name into its variable variable.
  /// 0 for success.
  int socketReadByteList(int number, const std::string& variable, const std::string& socket_name);
  /// Has the controller read a text between prefix and suffix from socket_name into variable.
  /// interpret_escape goes as given (its meaning is the controller's); 0 for success.
  int socketReadString(const std::string& variable, const std::string& socket_name,
                       const std::string& prefix, const std::string& suffix, bool interpret_escape);
  /// Has the controller read all text available from socket_name into variable.
  /// 0 for success.
  int socketReadAllString(const std::string& variable, const std::string& socket_name);

  /// Sends one byte, value, through socket_name; 0 for success.
  /// Python passes a one-character string (code point 0 to 255).
  int socketSendByte(char value, const std::string& socket_name);
  /// Sends the integer value through socket_name; 0 for success.
  int socketSendInt(int value, const std::string& socket_name);
  /// Sends the text str as a line through socket_name; 0 for success.
  int socketSendLine(const std::string& str, const std::string& socket_name);
  /// Sends the text str through socket_name; 0 for success.
  int socketSendString(const std::string& str, const std::string& socket_name);
  /// Sends the bytes str through socket_name; is_check goes as given; 0 for success.
  /// Python passes a list of one-character strings.
  int socketSendAllString(bool is_check, std::vector<char> str, const std::string& socket_name);

 protected:
  /// The implementation the methods call through; null: every method throws VornException(-1).
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
