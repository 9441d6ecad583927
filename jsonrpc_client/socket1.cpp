/*
 * Forwards socket operations to the remote side, so the connection is made from there and not from
 * the machine running this client. The socket_name given to socketOpen identifies the connection
 * in later reads, sends and the close; no handle is kept here. Read methods name a variable and
 * return only an int, and raw bytes pass through the byte_param.h helpers before they are sent.
 */
#include "jsonrpc_client/socket1.h"

#include <string>
#include <vector>

#include "jsonrpc_client/byte_param.h"

namespace kesh {
namespace common_interface {

using jsonrpc_client::Params;
using jsonrpc_client::remoteCall;
using jsonrpc_client::signedByte;
using jsonrpc_client::signedBytes;

Socket::~Socket() = default;

// Address and port are not parsed or checked here: port is a plain int, so a value outside 0 to
// 65535 still goes out in the request.
int Socket::socketOpen(const std::string& address, int port, const std::string& socket_name) {
  return remoteCall<int>(d, "socketOpen", [&] {
    return Params{{"address", address}, {"port", port}, {"socket_name", socket_name}};
  });
}
int Socket::socketClose(const std::string& socket_name) {
  return remoteCall<int>(d, "socketClose", [&] { return Params{{"socket_name", socket_name}}; });
}
// This method and the binary integer and byte list reads below send the same three pairs; only the
// remote method name tells the formats apart, so a copied body needs its string changed.
int Socket::socketReadAsciiFloat(int number, const std::string& variable,
                                 const std::string& socket_name) {
  return remoteCall<int>(d, "socketReadAsciiFloat", [&] {
    return Params{{"number", number}, {"variable", variable}, {"socket_name", socket_name}};
  });
}
int Socket::socketReadBinaryInteger(int number, const std::string& variable,
                                    const std::string& socket_name) {
  return remoteCall<int>(d, "socketReadBinaryInteger", [&] {
    return Params{{"number", number}, {"variable", variable}, {"socket_name", socket_name}};
  });
}
int Socket::socketReadByteList(int number, const std::string& variable,
                               const std::string& socket_name) {
  return remoteCall<int>(d, "socketReadByteList", [&] {
    return Params{{"number", number}, {"variable", variable}, {"socket_name", socket_name}};
  });
}
// Four arguments are strings, and socket_name comes before prefix and suffix. A call with two of
// them swapped still compiles and sends each text under the wrong key.
int Socket::socketReadString(const std::string& variable, const std::string& socket_name,
                             const std::string& prefix, const std::string& suffix,
                             bool interpret_escape) {
  return remoteCall<int>(d, "socketReadString", [&] {
    return Params{{"variable", variable},
                  {"socket_name", socket_name},
                  {"prefix", prefix},
                  {"suffix", suffix},
                  {"interpret_escape", interpret_escape}};
  });
}
int Socket::socketReadAllString(const std::string& variable, const std::string& socket_name) {
  return remoteCall<int>(d, "socketReadAllString", [&] {
    return Params{{"variable", variable}, {"socket_name", socket_name}};
  });
}
// As in serialSendByte, the char is converted first, because its own sign depends on the platform;
// passing value directly could send different numbers for bytes from 0x80 up.
int Socket::socketSendByte(char value, const std::string& socket_name) {
  return remoteCall<int>(d, "socketSendByte", [&] {
    return Params{{"value", signedByte(value)}, {"socket_name", socket_name}};
  });
}
int Socket::socketSendInt(int value, const std::string& socket_name) {
  return remoteCall<int>(d, "socketSendInt", [&] {
    return Params{{"value", value}, {"socket_name", socket_name}};
  });
}
// No line ending is added here: the pairs equal those of socketSendString, and only the method
// name differs.
int Socket::socketSendLine(const std::string& str, const std::string& socket_name) {
  return remoteCall<int>(d, "socketSendLine", [&] {
    return Params{{"str", str}, {"socket_name", socket_name}};
  });
}
int Socket::socketSendString(const std::string& str, const std::string& socket_name) {
  return remoteCall<int>(d, "socketSendString", [&] {
    return Params{{"str", str}, {"socket_name", socket_name}};
  });
}
int Socket::socketSendAllString(bool is_check, std::vector<char> str,
                                const std::string& socket_name) {
  return remoteCall<int>(d, "socketSendAllString", [&] {
    return Params{{"is_check", is_check}, {"str", signedBytes(str)}, {"socket_name", socket_name}};
  });
}

}  // namespace common_interface
}  // namespace kesh
