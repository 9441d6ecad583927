// The serial-port interface against the controller simulator: the exact
// request of every method (byte and float forms included), its int result,
// and failures.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common_interface/serial.h"
#include "common_interface/vorn_exception.h"
#include "jsonrpc_client/serial1.h"
#include "tests/support/rpc_support.h"

namespace test_serial {

using kesh::common_interface::Serial;
using kesh::jsonrpc_client::Serial1;
using nlohmann::json;
using zudiro_test::Outcome;
using zudiro_test::outcomeOf;
using zudiro_test::withoutId;

namespace {

// Drives a Serial interface object whose calls pass through the JSON-RPC implementation to a
// simulated controller. The fixture wires the two together. One test runs a table of calls and
// compares what goes over the wire; the other scripts replies for one method and checks how each
// becomes a return value or an exception. The scripted replies are used up in order, so the calls
// there must keep their sequence.
class SerialSim : public zudiro_test::SimConnection {
 protected:
  // Initialised while the fixture is constructed, before SetUp runs, so client has to be ready
  // once the base class constructor is done.
  std::shared_ptr<Serial> serial = std::make_shared<Serial1>(client);
};

// Holds -1 where char is signed, and the rows using it expect -1 on the wire, not 255.
const char kFF = static_cast<char>(0xFF);

}  // namespace

TEST_F(SerialSim, EveryMethodSendsItsExactRequest) {
  // The stop bits are a float widened to double: 1.2f becomes 1.2000000476837158, while 1.5f is
  // exact and stays 1.5. Empty names, a baud of -1 and other odd arguments are expected to pass
  // through unchanged.
  const std::vector<zudiro_test::WireRow<Serial>> rows = {
      {[](Serial& s) { return s.serialOpen("/dev/ttyS1", 9600, 1.2f, 0, "s1"); }, "serialOpen",
       R"({"baud":9600,"device":"/dev/ttyS1","even":0,"serial_name":"s1","stop_bits":1.2000000476837158})",
       3, 3},
      {[](Serial& s) { return s.serialOpen("", -1, 1.5f, 2, ""); }, "serialOpen",
       R"({"baud":-1,"device":"","even":2,"serial_name":"","stop_bits":1.5})", 3, 3},
      {[](Serial& s) { return s.serialClose("s1"); }, "serialClose", R"({"serial_name":"s1"})", 3,
       3},
      {[](Serial& s) { return s.serialReadByte("v", "s1"); }, "serialReadByte",
       R"({"serial_name":"s1","variable":"v"})", 3, 3},
      {[](Serial& s) { return s.serialReadByteList(4, "v", "s1"); }, "serialReadByteList",
       R"({"number":4,"serial_name":"s1","variable":"v"})", 3, 3},
      {[](Serial& s) { return s.serialReadString("v", "s1", "", "", false); }, "serialReadString",
       R"({"interpret_escape":false,"prefix":"","serial_name":"s1","suffix":"","variable":"v"})", 3,
       3},
      {[](Serial& s) { return s.serialReadString("v", "s1", "<", "\r\n", true); },
       "serialReadString",
       R"({"interpret_escape":true,"prefix":"<","serial_name":"s1","suffix":"\r\n","variable":"v"})",
       3, 3},
      {[](Serial& s) { return s.serialSendByte('A', "s1"); }, "serialSendByte",
       R"({"serial_name":"s1","value":65})", 3, 3},
      {[](Serial& s) { return s.serialSendByte(kFF, "s1"); }, "serialSendByte",
       R"({"serial_name":"s1","value":-1})", 3, 3},
      {[](Serial& s) { return s.serialSendInt(-70000, "s1"); }, "serialSendInt",
       R"({"serial_name":"s1","value":-70000})", 3, 3},
      {[](Serial& s) { return s.serialSendLine("hi", "s1"); }, "serialSendLine",
       R"({"serial_name":"s1","str":"hi"})", 3, 3},
      {[](Serial& s) { return s.serialSendString("", "s1"); }, "serialSendString",
       R"({"serial_name":"s1","str":""})", 3, 3},
      {[](Serial& s) {
         // The characters travel as an array of numbers, not as a string, and an empty list is
         // sent as [] and not as null.
         return s.serialSendAllString(true, {'A', 'B', kFF}, "s1");
       },
       "serialSendAllString", R"({"is_check":true,"serial_name":"s1","str":[65,66,-1]})", 3, 3},
      {[](Serial& s) { return s.serialSendAllString(false, {}, "s1"); }, "serialSendAllString",
       R"({"is_check":false,"serial_name":"s1","str":[]})", 3, 3},
  };
  zudiro_test::expectWireTable(sim, *serial, "Serial.", rows);
}

TEST_F(SerialSim, ResultsAndFailures) {
  // One reply for each of the five serialOpen calls below.
  sim.script("Serial.serialOpen", {{{"result", 17}},
                                   {{"result", 2.9}},
                                   {{"error", {{"code", -32000}, {"message", "port busy"}}}},
                                   {{"result", "0"}},
                                   {{"no_reply", true}}});
  // A non-zero return code is the controller's answer, not a failure.
  EXPECT_EQ(serial->serialOpen("/dev/ttyS0", 115200, 1, 0, "s"), 17);
  // A fractional result is cut towards zero, so 2.9 gives 2.
  EXPECT_EQ(serial->serialOpen("/dev/ttyS0", 115200, 1, 0, "s"), 2);
  // The text is the method name, a dash, the code and the message; a negative code therefore shows
  // two dashes.
  Outcome o = outcomeOf([&] { serial->serialOpen("/dev/ttyS0", 115200, 1, 0, "s"); });
  EXPECT_EQ(o.code, -32000);
  EXPECT_EQ(o.what, "serialOpen--32000: port busy");
  // The string "0" is not parsed as a number; the JSON library's type error is reported under code
  // -1.
  o = outcomeOf([&] { serial->serialOpen("/dev/ttyS0", 115200, 1, 0, "s"); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what,
            "serialOpen-[json.exception.type_error.302] type must be number, but is string");
  // Limits the wait for the last scripted entry, which sends no reply.
  conn->setRequestTimeout(300);
  o = outcomeOf([&] { serial->serialOpen("/dev/ttyS0", 115200, 1, 0, "s"); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "serialOpen-RPC request timeout.");

  // With no implementation behind it, the interface itself throws, again with code -1.
  Serial bare;
  o = outcomeOf([&] { bare.serialSendByte('A', "s"); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "serialSendByte-interface object has no implementation");
}

}  // namespace test_serial
