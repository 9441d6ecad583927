#pragma once

/// \file
/// The controller's serial ports: Serial.

#include <string>
#include <vector>

#include "common_interface/export.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

/// Serial ports of the controller, named by the caller when opened
/// ("serial_name") and by that name afterwards. Controller-wide: one object
/// per client. The ports live on the controller; this only sends requests.
///
/// Every method makes one remote call "Serial.<method>" and returns the
/// controller's int return code unchanged (a non-zero code is returned, not
/// thrown). No argument is checked: names, devices, baud rates and counts go out as given.
/// A char travels as a JSON integer, the byte taken as a signed 8-bit number
/// ('A' 65, 0xFF -1); a std::vector<char> as an array of such integers.
/// Failures throw VornException with the bare method name in front of the
/// text: a JSON-RPC error keeps the server's code, everything else (transport,
/// text that is not valid UTF-8, a result that is neither number nor boolean)
/// has code -1.
/// Thread-safe: calls meet at the connection's request lock. A facade made
/// without implementation throws VornException(-1) from every method.
class ZUDIRO_API Serial {
 public:
  Serial() = default;
  virtual ~Serial();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  Serial(const Serial&) = delete;
  Serial& operator=(const Serial&) = delete;

  /// Has the controller open the serial device at baud rate baud as serial_name; 0 for success.
  /// stop_bits travels as the single-precision value widened (1.2 goes as 1.2000000476837158);
  /// even goes as given.
  int serialOpen(const std::string& device, int baud, float stop_bits, int even,
                 const std::string& serial_name);
  /// Closes the serial port serial_name; 0 for success.
  int serialClose(const std::string& serial_name);

  // Reads into the controller-side variable `variable`.
  /// Has the controller read one byte from serial_name into its variable variable; 0 for success.
  int serialReadByte(const std::string& variable, const std::string& serial_name);
  /// Has the controller read number bytes from serial_name into its variable variable.
  /// 0 for success.
  int serialReadByteList(int number, const std::string& variable, const std::string& serial_name);
  /// Has the controller read a text between prefix and suffix from serial_name into variable.
  /// interpret_escape goes as given (its meaning is the controller's); 0 for success.
  int serialReadString(const std::string& variable, const std::string& serial_name,
                       const std::string& prefix, const std::string& suffix, bool interpret_escape);

  /// Sends one byte, value, through serial_name; 0 for success.
  /// Python passes a one-character string (code point 0 to 255).
  int serialSendByte(char value, const std::string& serial_name);
  /// Sends the integer value through serial_name; 0 for success.
  int serialSendInt(int value, const std::string& serial_name);
  /// Sends the text str as a line through serial_name; 0 for success.
  int serialSendLine(const std::string& str, const std::string& serial_name);
  /// Sends the text str through serial_name; 0 for success.
  int serialSendString(const std::string& str, const std::string& serial_name);
  /// Sends the bytes str through serial_name; is_check goes as given; 0 for success.
  /// Python passes a list of one-character strings.
  int serialSendAllString(bool is_check, std::vector<char> str, const std::string& serial_name);

 protected:
  /// The implementation the methods call through; null: every method throws VornException(-1).
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
