#pragma once

#include <string>
#include <vector>

#include "common_interface/export.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

// Network sockets that the controller opens, named by the caller when opened
// ("socket_name") and by that name afterwards. Controller-wide: one object
// per client. The sockets live on the controller; this only sends requests.
//
// Every method makes one remote call "Socket.<method>" and returns the
// controller's int return code unchanged (a non-zero code is returned, not
// thrown). No argument is checked: names, addresses, ports and counts go out as given.
// A char travels as a JSON integer, the byte taken as a signed 8-bit number
// ('A' 65, 0xFF -1); a std::vector<char> as an array of such integers.
// Failures throw VornException with the bare method name in front of the
// text: a JSON-RPC error keeps the server's code, everything else (transport,
// text that is not valid UTF-8, a result that is neither number nor boolean)
// has code -1.
// Thread-safe: calls meet at the connection's request lock. A facade made
// without implementation throws VornException(-1) from every method.
class ZUDIRO_API Socket {
 public:
  Socket() = default;
  virtual ~Socket();

  int socketOpen(const std::string& address, int port, const std::string& socket_name);
  int socketClose(const std::string& socket_name);

  // Reads into the controller-side variable `variable`.
  int socketReadAsciiFloat(int number, const std::string& variable, const std::string& socket_name);
  int socketReadBinaryInteger(int number, const std::string& variable,
                              const std::string& socket_name);
  int socketReadByteList(int number, const std::string& variable, const std::string& socket_name);
  int socketReadString(const std::string& variable, const std::string& socket_name,
                       const std::string& prefix, const std::string& suffix, bool interpret_escape);
  int socketReadAllString(const std::string& variable, const std::string& socket_name);

  int socketSendByte(char value, const std::string& socket_name);
  int socketSendInt(int value, const std::string& socket_name);
  int socketSendLine(const std::string& str, const std::string& socket_name);
  int socketSendString(const std::string& str, const std::string& socket_name);
  int socketSendAllString(bool is_check, std::vector<char> str, const std::string& socket_name);

 protected:
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
