/*
 * Forwards serial port operations to the remote side, which does the actual opening, reading and
 * writing; no local port is touched here. Calls are tied together by serial_name, so reads, sends
 * and the close must repeat the name given to serialOpen. Read methods send the name of a variable
 * and return only an int, while byte-sending methods convert their data with the helpers from
 * byte_param.h first.
 */
#include "jsonrpc_client/serial1.h"

#include <string>
#include <vector>

#include "jsonrpc_client/byte_param.h"

namespace kesh {
namespace common_interface {

using jsonrpc_client::Params;
using jsonrpc_client::remoteCall;
using jsonrpc_client::signedByte;
using jsonrpc_client::signedBytes;

Serial::~Serial() = default;

int Serial::serialOpen(const std::string& device, int baud, float stop_bits, int even,
                       const std::string& serial_name) {
  return remoteCall<int>(d, "serialOpen", [&] {
    // stop_bits is widened from float to double, which loses nothing: 1.5f is sent as 1.5. The
    // other values go out as given, with no check of baud or even.
    return Params{{"device", device},
                  {"baud", baud},
                  {"stop_bits", static_cast<double>(stop_bits)},
                  {"even", even},
                  {"serial_name", serial_name}};
  });
}
int Serial::serialClose(const std::string& serial_name) {
  return remoteCall<int>(d, "serialClose", [&] { return Params{{"serial_name", serial_name}}; });
}
int Serial::serialReadByte(const std::string& variable, const std::string& serial_name) {
  return remoteCall<int>(d, "serialReadByte", [&] {
    return Params{{"variable", variable}, {"serial_name", serial_name}};
  });
}
// No local buffer is filled: the int result cannot carry the list, and the caller supplies only a
// count and a variable name. A zero or negative number is sent unchanged.
int Serial::serialReadByteList(int number, const std::string& variable,
                               const std::string& serial_name) {
  return remoteCall<int>(d, "serialReadByteList", [&] {
    return Params{{"number", number}, {"variable", variable}, {"serial_name", serial_name}};
  });
}
int Serial::serialReadString(const std::string& variable, const std::string& serial_name,
                             const std::string& prefix, const std::string& suffix,
                             bool interpret_escape) {
  return remoteCall<int>(d, "serialReadString", [&] {
    return Params{{"variable", variable},
                  {"serial_name", serial_name},
                  {"prefix", prefix},
                  {"suffix", suffix},
                  {"interpret_escape", interpret_escape}};
  });
}
// Whether plain char is signed depends on the platform, so the byte 0xFF may read as -1 or 255;
// the number sent is the one signedByte returns.
int Serial::serialSendByte(char value, const std::string& serial_name) {
  return remoteCall<int>(d, "serialSendByte", [&] {
    return Params{{"value", signedByte(value)}, {"serial_name", serial_name}};
  });
}
int Serial::serialSendInt(int value, const std::string& serial_name) {
  return remoteCall<int>(d, "serialSendInt", [&] {
    return Params{{"value", value}, {"serial_name", serial_name}};
  });
}
int Serial::serialSendLine(const std::string& str, const std::string& serial_name) {
  return remoteCall<int>(d, "serialSendLine", [&] {
    return Params{{"str", str}, {"serial_name", serial_name}};
  });
}
int Serial::serialSendString(const std::string& str, const std::string& serial_name) {
  return remoteCall<int>(d, "serialSendString", [&] {
    return Params{{"str", str}, {"serial_name", serial_name}};
  });
}
// Here str is a vector of char, so its pair holds the result of signedBytes, unlike the text sent
// under the same key by serialSendString.
int Serial::serialSendAllString(bool is_check, std::vector<char> str,
                                const std::string& serial_name) {
  return remoteCall<int>(d, "serialSendAllString", [&] {
    return Params{{"is_check", is_check}, {"str", signedBytes(str)}, {"serial_name", serial_name}};
  });
}

}  // namespace common_interface
}  // namespace kesh
