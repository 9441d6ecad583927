// The register, named-variable and modbus interface against the controller
// simulator: the exact request of every method, the result decoders of its
// odd widths, and failures.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common_interface/register_control.h"
#include "common_interface/vorn_exception.h"
#include "jsonrpc_client/register_control1.h"
#include "tests/support/rpc_support.h"

namespace test_register_control {

using kesh::common_interface::RegisterControl;
using kesh::common_interface::StandardInputAction;
using kesh::common_interface::StandardOutputRunState;
using kesh::jsonrpc_client::RegisterControl1;
using nlohmann::json;
using zudiro_test::Outcome;
using zudiro_test::outcomeOf;
using zudiro_test::plain;
using zudiro_test::withoutId;

namespace {

// Each test gets a new fixture object. The base class supplies `client`, the connection the calls
// go through, and `sim`, the handle for scripting replies and reading back the requests that
// arrived.
class Registers : public zudiro_test::SimConnection {
 protected:
  // This initializer runs right after the base class constructor, so `client` must already be
  // usable by then. The pointer has the interface type, so the tests call through RegisterControl
  // and not through the JSON-RPC class directly.
  std::shared_ptr<RegisterControl> regs = std::make_shared<RegisterControl1>(client);
};

using Call = std::function<json(RegisterControl&)>;
// Wraps one method call in a lambda that runs only when the row is executed, not when the table is
// built. The macro is variadic because the preprocessor splits at commas inside braces: `{1, 255}`
// arrives as two arguments and __VA_ARGS__ joins them again. The lambda captures nothing, so the
// arguments must be literals, types or constants, not locals of the test.
#define CALL(...) [](RegisterControl& r) { return plain(r.__VA_ARGS__); }

// Builds the expected request text in the form withoutId leaves, with the interface prefix that
// the rows omit. A null `params` stands for a request with no such member, which is different from
// an empty object.
std::string request(const std::string& method, const char* params) {
  return zudiro_test::requestText("RegisterControl." + method, params);
}

// Requests are compared as text, so the digits matter. 0.1f is not exactly 0.1, and once widened
// its shortest decimal that reads back to the same double is this one. Values such as 2.5 are
// exact in both widths and need no such constant.
const char* const kFloatTenth = "0.10000000149011612";  // 0.1f widened to double

}  // namespace

// Checks both directions for each row: the text that leaves the client and the value made from the
// scripted reply.
TEST_F(Registers, EveryMethodSendsItsExactRequest) {
  struct Row {
    Call call;
    const char* method;
    // A bare pointer, so whatever it points to must outlive the table. Some rows point into the
    // std::string locals declared below.
    const char* params;  // exact "params" text; nullptr: no "params" member
    json result;         // what the controller answers
    // Differs from `result` where the decoder narrows: 4294967295 comes back as -1 from
    // getInt32Output. JSON equality takes 3 and 3.0 as equal, so an expected 3.0 does not prove
    // that the value is a floating-point one.
    json expected;       // what the method returns
  };
  using RS = StandardOutputRunState;
  using IA = StandardInputAction;
  // A std::string copy, because two character pointers cannot be joined with +.
  const std::string tenth = kFloatTenth;
  // Members stand in byte order of their names, here and in the rows, because the comparison is on
  // exact text. That is why "default_value" precedes "key", and "IP" precedes "data": capitals
  // sort before small letters.
  const std::string set_float = R"({"key":"f","value":)" + tenth + "}";
  const std::string set_vec_float = R"({"key":"k","value":[)" + tenth + ",2.5]}";
  const std::string get_vec_float = R"({"default_value":[)" + tenth + R"(],"key":"k"})";
  const std::string set_float_output = R"({"address":2,"value":)" + tenth + "}";
  // These strings must be declared before the table, which keeps their c_str() pointers. Enum
  // values outside the named ones are covered too: 42 as a run state goes out as "None" and -1 as
  // an input action as "Default". The smallest int is written -2147483647 - 1 because 2147483648
  // does not fit an int. A braced `{4294967295u}` makes a JSON array of one element, not a number.
  const std::vector<Row> rows = {
      // Modbus signals.
      {CALL(modbusSetSignalUpdateFrequency("sig", -5)), "modbusSetSignalUpdateFrequency",
       R"({"signal_name":"sig","update_frequency":-5})", 0, 0},
      {CALL(modbusSetOutputSignalPulse("sig", 65535, 1.0)), "modbusSetOutputSignalPulse",
       R"({"duration":1.0,"signal_name":"sig","value":65535})", -3, -3},
      {CALL(modbusSetOutputSignal("", 0)), "modbusSetOutputSignal",
       R"({"signal_name":"","value":0})", 1, 1},
      {CALL(modbusSetOutputRunstate("R1", "s", RS::RobotEmergencyStop)), "modbusSetOutputRunstate",
       R"({"robot_name":"R1","runstate":"InternalEmergencyStop","signal_name":"s"})", 0, 0},
      {CALL(modbusSetOutputRunstate("R1", "s", RS::SystemEmergencyStop)), "modbusSetOutputRunstate",
       R"({"robot_name":"R1","runstate":"ExternalEmergencyStop","signal_name":"s"})", 0, 0},
      {CALL(modbusSetOutputRunstate("R1", "s", static_cast<RS>(42))), "modbusSetOutputRunstate",
       R"({"robot_name":"R1","runstate":"None","signal_name":"s"})", 0, 0},
      {CALL(modbusSetDigitalInputAction("R1", "s", IA::GoHome)), "modbusSetDigitalInputAction",
       R"({"action":"GoHome","robot_name":"R1","signal_name":"s"})", 0, 0},
      {CALL(modbusSetDigitalInputAction("R1", "s", static_cast<IA>(-1))),
       "modbusSetDigitalInputAction", R"({"action":"Default","robot_name":"R1","signal_name":"s"})",
       0, 0},
      {CALL(modbusSendCustomCommand("10.0.0.2", 1, 16, {1, 255})), "modbusSendCustomCommand",
       R"({"IP":"10.0.0.2","data":[1,255],"function_code":16,"slave_number":1})", 0, 0},
      {CALL(modbusGetSignalErrors()), "modbusGetSignalErrors", nullptr, {1, -2}, {1, -2}},
      {CALL(modbusGetSignalValues()), "modbusGetSignalValues", nullptr, {4294967295u}, {-1}},
      {CALL(modbusGetSignalTypes()), "modbusGetSignalTypes", nullptr, json::array(), json::array()},
      {CALL(modbusGetSignalNames()), "modbusGetSignalNames", nullptr, {"a", "b"}, {"a", "b"}},
      {CALL(modbusGetSignalStatus("s")), "modbusGetSignalStatus", R"({"signal_name":"s"})", 2, 2},
      {CALL(modbusDeleteAllSignals()), "modbusDeleteAllSignals", nullptr, 3, 3},
      {CALL(modbusDeleteSignal("s")), "modbusDeleteSignal", R"({"signal_name":"s"})", 0, 0},
      {CALL(modbusAddSignal("dev:1", -1, 40001, 2, "s", true)), "modbusAddSignal",
       R"({"device_info":"dev:1","sequential_mode":true,"signal_address":40001,)"
       R"("signal_name":"s","signal_type":2,"slave_number":-1})",
       0, 0},
      // Named variables.
      {CALL(clearNamedVariable("")), "clearNamedVariable", R"({"key":""})", 0, 0},
      {CALL(setString("k", "v")), "setString", R"({"key":"k","value":"v"})", 0, 0},
      {CALL(getString("k", "dflt")), "getString", R"({"default_value":"dflt","key":"k"})", "x",
       "x"},
      {CALL(setVecDouble("k", {1.0, -0.5})), "setVecDouble", R"({"key":"k","value":[1.0,-0.5]})", 0,
       0},
      {CALL(getVecDouble("k", {})),
       "getVecDouble",
       R"({"default_value":[],"key":"k"})",
       {2, 0.25},
       {2.0, 0.25}},
      {CALL(setDouble("k", 2.0)), "setDouble", R"({"key":"k","value":2.0})", 0, 0},
      {CALL(getDouble("k", -1.5)), "getDouble", R"({"default_value":-1.5,"key":"k"})", 3, 3.0},
      {CALL(setVecFloat("k", {0.1f, 2.5f})), "setVecFloat", set_vec_float.c_str(), 0, 0},
      {CALL(getVecFloat("k", {0.1f})), "getVecFloat", get_vec_float.c_str(), {0.5, 1}, {0.5, 1.0}},
      {CALL(setFloat("f", 0.1f)), "setFloat", set_float.c_str(), 0, 0},
      {CALL(getFloat("f", 1.0f)), "getFloat", R"({"default_value":1.0,"key":"f"})", 0.25, 0.25},
      {CALL(setVecInt32("k", {-1, 2147483647})), "setVecInt32",
       R"({"key":"k","value":[-1,2147483647]})", 0, 0},
      {CALL(getVecInt32("k", {})),
       "getVecInt32",
       R"({"default_value":[],"key":"k"})",
       {1, 2},
       {1, 2}},
      {CALL(setInt32("k", -2147483647 - 1)), "setInt32", R"({"key":"k","value":-2147483648})", 0,
       0},
      {CALL(getInt32("k", 7)), "getInt32", R"({"default_value":7,"key":"k"})", 8, 8},
      {CALL(setVecChar("k", {char(0x41), char(0xFF)})), "setVecChar",
       R"({"key":"k","value":[65,-1]})", 0, 0},
      {CALL(getVecChar("k", {char(0x80)})),
       "getVecChar",
       R"({"default_value":[-128],"key":"k"})",
       {65, -1},
       {65, -1}},
      {CALL(setBool("k", false)), "setBool", R"({"key":"k","value":false})", 0, 0},
      {CALL(getBool("k", true)), "getBool", R"({"default_value":true,"key":"k"})", false, false},
      {CALL(getNamedVariableType("k")), "getNamedVariableType", R"({"key":"k"})", "string",
       "string"},
      {CALL(hasNamedVariable("k")), "hasNamedVariable", R"({"key":"k"})", true, true},
      {CALL(variableUpdated("v", 1ull << 63)), "variableUpdated",
       R"({"key":"v","since":9223372036854775808})", false, false},
      // Registers.
      {CALL(setInt16Register(5, -1)), "setInt16Register", R"({"address":5,"value":-1})", 0, 0},
      {CALL(getInt16Register(4294967295u)), "getInt16Register", R"({"address":4294967295})", -7,
       -7},
      {CALL(setDoubleOutput(0, 1.0)), "setDoubleOutput", R"({"address":0,"value":1.0})", 0, 0},
      {CALL(getDoubleOutput(1)), "getDoubleOutput", R"({"address":1})", 2.5, 2.5},
      {CALL(setFloatOutput(2, 0.1f)), "setFloatOutput", set_float_output.c_str(), 0, 0},
      {CALL(getFloatOutput(3)), "getFloatOutput", R"({"address":3})", 1.5, 1.5},
      {CALL(setInt32Output(4, -3)), "setInt32Output", R"({"address":4,"value":-3})", 0, 0},
      {CALL(getInt32Output(5)), "getInt32Output", R"({"address":5})", 4294967295u, -1},
      {CALL(setBoolOutput(6, true)), "setBoolOutput", R"({"address":6,"value":true})", 0, 0},
      {CALL(getBoolOutput(7)), "getBoolOutput", R"({"address":7})", true, true},
      {CALL(setDoubleInput(8, -0.5)), "setDoubleInput", R"({"address":8,"value":-0.5})", 0, 0},
      {CALL(getDoubleInput(9)), "getDoubleInput", R"({"address":9})", 0, 0.0},
      {CALL(setFloatInput(10, -2.0f)), "setFloatInput", R"({"address":10,"value":-2.0})", 0, 0},
      {CALL(getFloatInput(11)), "getFloatInput", R"({"address":11})", -0.75, -0.75},
      {CALL(setInt32Input(12, 0)), "setInt32Input", R"({"address":12,"value":0})", 0, 0},
      {CALL(getInt32Input(13)), "getInt32Input", R"({"address":13})", -9, -9},
      {CALL(setBoolInput(14, false)), "setBoolInput", R"({"address":14,"value":false})", 0, 0},
      {CALL(getBoolInput(15)), "getBoolInput", R"({"address":15})", false, false},
  };
  // Counts distinct names rather than rows, since some methods have several rows:
  // modbusSetOutputRunstate has three and modbusSetDigitalInputAction two.
  std::set<std::string> methods;
  for (const auto& row : rows) methods.insert(row.method);
  // Guards the table itself: a method's only row being dropped, or its name mistyped as another's,
  // lowers the count and stops the test before any call. A new interface method needs both a row
  // and a higher number here.
  ASSERT_EQ(methods.size(), 54u);

  for (const auto& row : rows) {
    SCOPED_TRACE(row.method);
    // Forgets the requests of earlier rows. Without this the count of one below would fail from
    // the second row on.
    sim.command({{"cmd", "clear"}});
    sim.script(std::string("RegisterControl.") + row.method, {{{"result", row.result}}});
    json got;
    Outcome o = outcomeOf([&] { got = row.call(*regs); });
    // An empty text means the call did not throw. This is an EXPECT, so the request is still
    // checked when decoding fails.
    EXPECT_EQ(o.what, "");
    EXPECT_EQ(got, row.expected);
    auto reqs = sim.requests();
    // Fatal, because the next line indexes the first element.
    ASSERT_EQ(reqs.size(), 1u);
    // The id is removed because it is not part of what a row describes. Comparing text and not
    // parsed JSON catches what JSON equality would miss, such as 1 sent in place of 1.0.
    EXPECT_EQ(withoutId(reqs[0]["text"].get<std::string>()), request(row.method, row.params));
  }
}

// Feeds replies of unexpected type or range to the typed getters. A row expects either a value or,
// with a non-empty `tail`, an exception.
TEST_F(Registers, ResultDecoders) {
  struct Row {
    Call call;
    const char* method;
    json result;
    // In the failing rows this is a null that only fills the place.
    json expected;     // the value returned, when `tail` is empty
    std::string tail;  // the failure text's ending (code -1)
  };
  // The common part of the type errors; each row adds the JSON type name that it provokes.
  const std::string number = "type must be number, but is ";
  // Worked cases: 70000 - 65536 = 4464 and 40000 - 65536 = -25536 for 16 bits; 321 - 256 = 65 for
  // a char, and 321.5 is cut to 321 first. 16777217 is 2^24 + 1, halfway between two floats, and
  // rounds to the even one, 16777216. 1e20 is refused and not wrapped, since it exceeds even the
  // 64-bit step before narrowing. Note the asymmetry to preserve: getFloat accepts true as 1.0,
  // while getDouble rejects it.
  const std::vector<Row> rows = {
      // int16_t: low 16 bits; floats truncated first, even beyond 16 bits.
      {CALL(getInt16Register(0)), "getInt16Register", 70000, 4464, ""},
      {CALL(getInt16Register(0)), "getInt16Register", 40000, -25536, ""},
      {CALL(getInt16Register(0)), "getInt16Register", -1, -1, ""},
      {CALL(getInt16Register(0)), "getInt16Register", 2.9, 2, ""},
      {CALL(getInt16Register(0)), "getInt16Register", -2.9, -2, ""},
      {CALL(getInt16Register(0)), "getInt16Register", 70000.5, 4464, ""},
      {CALL(getInt16Register(0)), "getInt16Register", true, 1, ""},
      {CALL(getInt16Register(0)), "getInt16Register", "5", nullptr, number + "string"},
      {CALL(getInt16Register(0)), "getInt16Register", nullptr, nullptr, number + "null"},
      {CALL(getInt16Register(0)), "getInt16Register", {1}, nullptr, number + "array"},
      {CALL(getInt16Register(0)), "getInt16Register", json::object(), nullptr, number + "object"},
      {CALL(getInt16Register(0)), "getInt16Register", 1e20, nullptr,
       "does not fit a 64-bit integer"},
      // int and its vectors: low 32 bits.
      {CALL(getInt32Output(0)), "getInt32Output", 4294967295u, -1, ""},
      {CALL(getInt32("k", 0)), "getInt32", true, 1, ""},
      {CALL(getInt32("k", 0)), "getInt32", -7.9, -7, ""},
      {CALL(getInt32("k", 0)), "getInt32", 1e20, nullptr, "does not fit a 64-bit integer"},
      {CALL(getVecInt32("k", {})), "getVecInt32", {4294967296u, 2.9, false}, {0, 2, 0}, ""},
      {CALL(getVecInt32("k", {})), "getVecInt32", {1, "2"}, nullptr, number + "string"},
      {CALL(modbusGetSignalTypes()), "modbusGetSignalTypes", 5, nullptr,
       "type must be array, but is number"},
      // float: nearest single precision; booleans as 0/1.
      {CALL(getFloat("k", 0)), "getFloat", 0.1, static_cast<double>(0.1f), ""},
      {CALL(getFloat("k", 0)), "getFloat", true, 1.0, ""},
      {CALL(getFloatInput(0)), "getFloatInput", 16777217, 16777216.0, ""},
      {CALL(getFloatOutput(0)), "getFloatOutput", "1", nullptr, number + "string"},
      {CALL(getVecFloat("k", {})), "getVecFloat", 3.5, nullptr,
       "type must be array, but is number"},
      {CALL(getVecFloat("k", {})), "getVecFloat", json::array(), json::array(), ""},
      {CALL(getVecFloat("k", {})),
       "getVecFloat",
       {0.1, false},
       {static_cast<double>(0.1f), 0.0},
       ""},
      // vector<char>: each element's low 8 bits.
      {CALL(getVecChar("k", {})), "getVecChar", {65, 321, -1}, {65, 65, -1}, ""},
      {CALL(getVecChar("k", {})), "getVecChar", {321.5, 127.9, true}, {65, 127, 1}, ""},
      {CALL(getVecChar("k", {})), "getVecChar", {"A"}, nullptr, number + "string"},
      {CALL(getVecChar("k", {})), "getVecChar", {1e20}, nullptr, "does not fit a 64-bit integer"},
      // bool only from a boolean; double refuses booleans.
      {CALL(getBool("k", false)), "getBool", 1, nullptr, "type must be boolean, but is number"},
      {CALL(getBoolInput(0)), "getBoolInput", "true", nullptr,
       "type must be boolean, but is string"},
      {CALL(hasNamedVariable("k")), "hasNamedVariable", nullptr, nullptr,
       "type must be boolean, but is null"},
      {CALL(getDouble("k", 0)), "getDouble", true, nullptr, number + "boolean"},
      {CALL(getDoubleOutput(0)), "getDoubleOutput", 18446744073709551615u, 18446744073709551615.0,
       ""},
      {CALL(getVecDouble("k", {})), "getVecDouble", {1.5, true}, nullptr, number + "boolean"},
      {CALL(getString("k", "")), "getString", 5, nullptr, "type must be string, but is number"},
      {CALL(modbusGetSignalNames()),
       "modbusGetSignalNames",
       {"a", 1},
       nullptr,
       "type must be string, but is number"},
  };
  for (const auto& row : rows) {
    // The reply is part of the trace because many rows share a method name, which alone would not
    // identify the failing one.
    SCOPED_TRACE(std::string(row.method) + " <- " + row.result.dump());
    sim.script(std::string("RegisterControl.") + row.method, {{{"result", row.result}}});
    // Declared inside the loop so that it starts as null: a call that throws cannot leave the
    // previous row's value here.
    json got;
    Outcome o = outcomeOf([&] { got = row.call(*regs); });
    zudiro_test::expectDecoded(o, got, row.method, row.expected, row.tail);
  }
}

// Bad bytes must be caught while the request is being written, before anything goes out, and must
// not spoil the client for later calls.
TEST_F(Registers, InvalidUtf8IsNeverSentAndTheConnectionStaysUsable) {
  // A good reply is ready from the start, so the first failure cannot be blamed on a missing
  // answer. The valid setString at the end receives it.
  sim.setAction("RegisterControl.setString", {{"result", 0}});
  Outcome o = outcomeOf([&] { regs->setString("k", "\xFF"); });
  EXPECT_EQ(o.code, -1);
  // rfind with position 0 looks only at the start of the text, so this is a prefix test.
  EXPECT_EQ(o.what.rfind("setString-", 0), 0u) << o.what;
  EXPECT_NE(o.what.find("invalid UTF-8 byte at index 0"), std::string::npos) << o.what;
  // The index counts within the offending string; a key is checked too.
  o = outcomeOf([&] { regs->getString("ok", "ab\xC3"); });
  EXPECT_NE(o.what.find("getString-"), std::string::npos) << o.what;
  // 0xC3 opens a two-byte character and the string ends there, so the error speaks of an
  // incomplete string and not of an invalid byte.
  EXPECT_NE(o.what.find("incomplete UTF-8 string"), std::string::npos) << o.what;
  o = outcomeOf([&] { regs->hasNamedVariable("x\xFEy"); });
  // 0xFE cannot occur in UTF-8 at all. It stands after the "x", hence index 1.
  EXPECT_NE(o.what.find("invalid UTF-8 byte at index 1"), std::string::npos) << o.what;
  // Has to come before the valid call below, which does reach the simulator.
  EXPECT_TRUE(sim.requests().empty());

  EXPECT_EQ(regs->setString("k", "\xC3\xA9"), 0);
  auto reqs = sim.requests();
  // Exactly one also shows that none of the refused requests was held back and sent along with
  // this one.
  ASSERT_EQ(reqs.size(), 1u);
  // Checked on the parsed request, so it holds whether the character travelled as raw bytes or as
  // an escape.
  EXPECT_EQ(reqs[0]["json"]["params"]["value"], "\xC3\xA9");
}

// Covers an error sent by the controller and one raised locally; both texts start with the method
// name without the "RegisterControl." prefix.
TEST_F(Registers, FailuresCarryTheBareMethodName) {
  sim.script("RegisterControl.setInt16Register",
             {{{"error", {{"code", -32000}, {"message", "register locked"}}}}});
  Outcome o = outcomeOf([&] { regs->setInt16Register(1, 2); });
  EXPECT_EQ(o.code, -32000);
  // The first hyphen separates the name from the code, and the second is the minus sign of -32000.
  EXPECT_EQ(o.what, "setInt16Register--32000: register locked");

  // A plain base object with no JSON-RPC class behind it, so this call involves neither the client
  // nor the simulator.
  RegisterControl bare;
  o = outcomeOf([&] { bare.getInt16Register(1); });
  EXPECT_EQ(o.code, -1);
  // Unlike the controller's error above, this local failure does not repeat its code, -1, in the
  // text.
  EXPECT_EQ(o.what, "getInt16Register-interface object has no implementation");
}

#undef CALL

}  // namespace test_register_control
