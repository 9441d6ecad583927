#pragma once

#include <string>
#include <vector>

#include "common_interface/export.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

// Serial ports of the controller, named by the caller when opened
// ("serial_name") and by that name afterwards. Controller-wide: one object
// per client. The ports live on the controller; this only sends requests.
//
// Every method makes one remote call "Serial.<method>" and returns the
// controller's int return code unchanged (a non-zero code is returned, not
// thrown). No argument is checked: names, devices, baud rates and counts go out as given.
// A char travels as a JSON integer, the byte taken as a signed 8-bit number
// ('A' 65, 0xFF -1); a std::vector<char> as an array of such integers.
// Failures throw VornException with the bare method name in front of the
// text: a JSON-RPC error keeps the server's code, everything else (transport,
// text that is not valid UTF-8, a result that is neither number nor boolean)
// has code -1.
// Thread-safe: calls meet at the connection's request lock. A facade made
// without implementation throws VornException(-1) from every method.
class ZUDIRO_API Serial {
 public:
  Serial() = default;
  virtual ~Serial();

  // stop_bits travels as the float widened to double (1.2f is 1.2000000476837158).
  int serialOpen(const std::string& device, int baud, float stop_bits, int even,
                 const std::string& serial_name);
  int serialClose(const std::string& serial_name);

  // Reads into the controller-side variable `variable`.
  int serialReadByte(const std::string& variable, const std::string& serial_name);
  int serialReadByteList(int number, const std::string& variable, const std::string& serial_name);
  int serialReadString(const std::string& variable, const std::string& serial_name,
                       const std::string& prefix, const std::string& suffix, bool interpret_escape);

  int serialSendByte(char value, const std::string& serial_name);
  int serialSendInt(int value, const std::string& serial_name);
  int serialSendLine(const std::string& str, const std::string& serial_name);
  int serialSendString(const std::string& str, const std::string& serial_name);
  int serialSendAllString(bool is_check, std::vector<char> str, const std::string& serial_name);

 protected:
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
