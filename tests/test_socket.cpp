// The controller-socket interface against the controller simulator: the
// exact request of every method (byte forms included), its int result, and
// failures.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common_interface/socket.h"
#include "common_interface/vorn_exception.h"
#include "jsonrpc_client/socket1.h"
#include "tests/support/rpc_support.h"

namespace test_socket {

using kesh::common_interface::Socket;
using kesh::jsonrpc_client::Socket1;
using nlohmann::json;
using zudiro_test::Outcome;
using zudiro_test::outcomeOf;
using zudiro_test::withoutId;

namespace {

// Each test gets its own simulator connection from the base class and calls the methods through
// the base type Socket, so what is checked is what a holder of the interface sees, not just
// Socket1.
class SocketSim : public zudiro_test::SimConnection {
 protected:
  // Base classes are constructed before members, so client already exists when this initializer
  // runs.
  std::shared_ptr<Socket> socket = std::make_shared<Socket1>(client);
};

// Where plain char is signed this holds -1, not 255, and the rows that send it expect -1 in the
// JSON.
const char kFF = static_cast<char>(0xFF);

}  // namespace

TEST_F(SocketSim, EveryMethodSendsItsExactRequest) {
  // The expected keys stand in alphabetical order, which is how nlohmann::json writes an object,
  // not in the order of the C++ arguments: socketReadString takes variable, socket name, prefix,
  // suffix and the escape flag. Odd input such as port -1 or an empty name must reach the wire
  // unchanged.
  const std::vector<zudiro_test::WireRow<Socket>> rows = {
      {[](Socket& s) { return s.socketOpen("10.0.0.5", 502, "k"); }, "socketOpen",
       R"({"address":"10.0.0.5","port":502,"socket_name":"k"})", 3, 3},
      {[](Socket& s) { return s.socketOpen("not an address", -1, ""); }, "socketOpen",
       R"({"address":"not an address","port":-1,"socket_name":""})", 3, 3},
      {[](Socket& s) { return s.socketClose("k"); }, "socketClose", R"({"socket_name":"k"})", 3, 3},
      {[](Socket& s) { return s.socketReadAsciiFloat(3, "v", "k"); }, "socketReadAsciiFloat",
       R"({"number":3,"socket_name":"k","variable":"v"})", 3, 3},
      {[](Socket& s) { return s.socketReadBinaryInteger(2, "v", "k"); }, "socketReadBinaryInteger",
       R"({"number":2,"socket_name":"k","variable":"v"})", 3, 3},
      {[](Socket& s) { return s.socketReadByteList(0, "v", "k"); }, "socketReadByteList",
       R"({"number":0,"socket_name":"k","variable":"v"})", 3, 3},
      {[](Socket& s) { return s.socketReadString("v", "k", "", "", false); }, "socketReadString",
       R"({"interpret_escape":false,"prefix":"","socket_name":"k","suffix":"","variable":"v"})", 3,
       3},
      {[](Socket& s) { return s.socketReadString("", "", "[", "]", true); }, "socketReadString",
       R"({"interpret_escape":true,"prefix":"[","socket_name":"","suffix":"]","variable":""})", 3,
       3},
      {[](Socket& s) { return s.socketReadAllString("v", "k"); }, "socketReadAllString",
       R"({"socket_name":"k","variable":"v"})", 3, 3},
      {[](Socket& s) { return s.socketSendByte('A', "k"); }, "socketSendByte",
       R"({"socket_name":"k","value":65})", 3, 3},
      {[](Socket& s) { return s.socketSendByte(kFF, "k"); }, "socketSendByte",
       R"({"socket_name":"k","value":-1})", 3, 3},
      {[](Socket& s) { return s.socketSendInt(7, "k"); }, "socketSendInt",
       R"({"socket_name":"k","value":7})", 3, 3},
      {[](Socket& s) { return s.socketSendLine("", "k"); }, "socketSendLine",
       R"({"socket_name":"k","str":""})", 3, 3},
      {[](Socket& s) { return s.socketSendString("a\"b", "k"); }, "socketSendString",
       R"({"socket_name":"k","str":"a\"b"})", 3, 3},
      {[](Socket& s) {
         // The bytes travel as an array of numbers, not as JSON text, so 0xFF passes here although
         // socketSendString refuses it.
         return s.socketSendAllString(false, {'A', 'B', kFF}, "k");
       },
       "socketSendAllString", R"({"is_check":false,"socket_name":"k","str":[65,66,-1]})", 3, 3},
      {[](Socket& s) { return s.socketSendAllString(true, {}, "k"); }, "socketSendAllString",
       R"({"is_check":true,"socket_name":"k","str":[]})", 3, 3},
  };
  // The prefix belongs to the name on the wire only; the error texts in the next test carry the
  // bare method name.
  zudiro_test::expectWireTable(sim, *socket, "Socket.", rows);
}

TEST_F(SocketSim, ResultsAndFailures) {
  // One answer is used up per call, in this order, so the four socketSendInt calls below must keep
  // their sequence.
  sim.script("Socket.socketSendInt", {{{"result", -4}},
                                      {{"result", true}},
                                      {{"error", {{"code", -32000}, {"message", "not open"}}}},
                                      {{"result", "0"}}});
  // A non-zero return code is the controller's answer, not a failure.
  EXPECT_EQ(socket->socketSendInt(1, "k"), -4);
  // nlohmann::json converts a boolean to a number, so true arrives as 1 and is no type error.
  EXPECT_EQ(socket->socketSendInt(1, "k"), 1);
  Outcome o = outcomeOf([&] { socket->socketSendInt(1, "k"); });
  EXPECT_EQ(o.code, -32000);
  // The text is the method, a dash, the code, then the message; the second dash is the minus sign
  // of -32000.
  EXPECT_EQ(o.what, "socketSendInt--32000: not open");
  // The string "0" is not parsed as a number. The failed conversion gives code -1, as do the two
  // local failures below, so only the text tells them apart.
  o = outcomeOf([&] { socket->socketSendInt(1, "k"); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what,
            "socketSendInt-[json.exception.type_error.302] type must be number, but is string");

  // Text that is not UTF-8 is refused before sending; the connection stays usable.
  const size_t before = sim.requests().size();
  // The bad byte follows 'o' and 'k', hence index 2 in the message.
  o = outcomeOf([&] { socket->socketSendString("ok\xFF", "k"); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what,
            "socketSendString-[json.exception.type_error.316] invalid UTF-8 byte at index 2: 0xFF");
  EXPECT_EQ(sim.requests().size(), before);
  sim.setAction("Socket.socketClose", {{"result", 0}});
  EXPECT_EQ(socket->socketClose("k"), 0);

  // The base class can be created by itself, but its methods throw instead of returning a value
  // that could pass for a controller's answer.
  Socket bare;
  o = outcomeOf([&] { bare.socketSendAllString(true, {'A'}, "k"); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "socketSendAllString-interface object has no implementation");
}

}  // namespace test_socket
