// The IO interface of one robot against the controller simulator: the exact
// request of every method, mask, enum, bool and double decoding, failures,
// and two robots sharing one client.
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common_interface/io_control.h"
#include "common_interface/robot_interface.h"
#include "common_interface/vorn_exception.h"
#include "jsonrpc_client/io_control1.h"
#include "src/rpc/rpc.h"
#include "tests/support/rpc_support.h"

namespace test_io_control {

using kesh::common_interface::IoControl;
using kesh::common_interface::StandardInputAction;
using kesh::common_interface::StandardOutputRunState;
using kesh::jsonrpc_client::IoControl1;
using kesh::vorn_sdk::RpcClient;
using nlohmann::json;
using zudiro_test::Outcome;
using zudiro_test::outcomeOf;
using zudiro_test::plain;
using zudiro_test::withoutId;

namespace {

// The space and the dot show that a robot name goes into the method name as it stands, without
// escaping or splitting.
constexpr const char* kRobot = "R 1.x";

// Gives each test its own simulator, connection and client from SimConnection, with the interface
// under test on top. The base is constructed first, so client is ready when the initializer of io
// uses it.
class Io : public zudiro_test::SimConnection {
 protected:
  std::shared_ptr<IoControl> io = std::make_shared<IoControl1>(client, kRobot);
};

using Call = std::function<json(IoControl&)>;
// Wraps one method call so that a table row can hold it and run it later on a given IoControl. The
// lambda captures nothing, so arguments have to be constants. plain turns the different return
// types into json, which lets one column hold the expected value of every row.
#define CALL(...) [](IoControl& c) { return plain(c.__VA_ARGS__); }

// For getEncTickCount this gives "R 1.x.IoControl.getEncTickCount".
std::string wireName(const std::string& method) {
  return std::string(kRobot) + ".IoControl." + method;
}

// A null params is passed on and stands for a request without a "params" member, which differs
// from an empty object.
std::string request(const std::string& method, const char* params) {
  return zudiro_test::requestText(wireName(method), params);
}

}  // namespace

// Works in two passes over one table: first each method is called and its return value checked,
// then the simulator's record is compared with the request text each row expects.
TEST_F(Io, EveryMethodSendsItsExactRequest) {
  struct Row {
    Call call;
    // Bare name; wireName adds the robot and interface prefix for the simulator.
    const char* method;
    const char* params;  // exact "params" text; nullptr: no "params" member
    // Differs from expected where decoding does real work: the answer "AtHome" must come back as
    // run state 5.
    json result;         // what the controller answers
    json expected;       // what the method returns, enums as numbers
  };
  using RS = StandardOutputRunState;
  using IA = StandardInputAction;
  // Params are compared as text, so the keys stand in the sorted order in which json writes an
  // object, not in argument order: setEncDecoderType(1, 3) has type first but sends range_id
  // first. Doubles keep their fraction, so 1.0 must not be sent as 1. Run states and actions
  // travel as names: RobotEmergencyStop goes out as "InternalEmergencyStop" and
  // SystemEmergencyStop as "ExternalEmergencyStop". A value outside the enum, such as 77 or 15, is
  // sent as "None" or "Default". Nonzero results such as -2 are returned to the caller, not
  // thrown.
  const std::vector<Row> rows = {
      // Counts.
      {CALL(getStandardDigitalInputNum()), "getStandardDigitalInputNum", nullptr, 16, 16},
      {CALL(getStandardDigitalOutputNum()), "getStandardDigitalOutputNum", nullptr, 15, 15},
      {CALL(getToolDigitalInputNum()), "getToolDigitalInputNum", nullptr, 4, 4},
      {CALL(getToolDigitalOutputNum()), "getToolDigitalOutputNum", nullptr, 3, 3},
      {CALL(getConfigurableDigitalInputNum()), "getConfigurableDigitalInputNum", nullptr, 8, 8},
      {CALL(getConfigurableDigitalOutputNum()), "getConfigurableDigitalOutputNum", nullptr, 7, 7},
      {CALL(getStandardAnalogInputNum()), "getStandardAnalogInputNum", nullptr, 2, 2},
      {CALL(getStandardAnalogOutputNum()), "getStandardAnalogOutputNum", nullptr, 1, 1},
      {CALL(getToolAnalogInputNum()), "getToolAnalogInputNum", nullptr, 0, 0},
      {CALL(getToolAnalogOutputNum()), "getToolAnalogOutputNum", nullptr, 5, 5},
      {CALL(getStaticLinkInputNum()), "getStaticLinkInputNum", nullptr, 6, 6},
      {CALL(getStaticLinkOutputNum()), "getStaticLinkOutputNum", nullptr, 9, 9},
      // Digital IO.
      {CALL(getStandardDigitalInputs()), "getStandardDigitalInputs", nullptr, 5, 5},
      {CALL(getStandardDigitalOutputs()), "getStandardDigitalOutputs", nullptr, 4294967295u,
       4294967295u},
      {CALL(getToolDigitalInputs()), "getToolDigitalInputs", nullptr, 1, 1},
      {CALL(getToolDigitalOutputs()), "getToolDigitalOutputs", nullptr, 2, 2},
      {CALL(getConfigurableDigitalInputs()), "getConfigurableDigitalInputs", nullptr, 3, 3},
      {CALL(getConfigurableDigitalOutputs()), "getConfigurableDigitalOutputs", nullptr, 0, 0},
      {CALL(getStandardDigitalInput(0)), "getStandardDigitalInput", R"({"index":0})", true, true},
      {CALL(getStandardDigitalOutput(1)), "getStandardDigitalOutput", R"({"index":1})", false,
       false},
      {CALL(getToolDigitalInput(2)), "getToolDigitalInput", R"({"index":2})", true, true},
      {CALL(getToolDigitalOutput(3)), "getToolDigitalOutput", R"({"index":3})", false, false},
      {CALL(getConfigurableDigitalInput(4)), "getConfigurableDigitalInput", R"({"index":4})", true,
       true},
      {CALL(getConfigurableDigitalOutput(-1)), "getConfigurableDigitalOutput", R"({"index":-1})",
       false, false},
      {CALL(setStandardDigitalOutput(1, true)), "setStandardDigitalOutput",
       R"({"index":1,"value":true})", 0, 0},
      {CALL(setToolDigitalOutput(0, false)), "setToolDigitalOutput", R"({"index":0,"value":false})",
       -2, -2},
      {CALL(setConfigurableDigitalOutput(7, true)), "setConfigurableDigitalOutput",
       R"({"index":7,"value":true})", 0, 0},
      {CALL(setStandardDigitalOutputPulse(2, true, 0.5)), "setStandardDigitalOutputPulse",
       R"({"duration":0.5,"index":2,"value":true})", 0, 0},
      {CALL(setToolDigitalOutputPulse(1, false, 1.0)), "setToolDigitalOutputPulse",
       R"({"duration":1.0,"index":1,"value":false})", 0, 0},
      {CALL(setConfigurableDigitalOutputPulse(3, true, 0.0)), "setConfigurableDigitalOutputPulse",
       R"({"duration":0.0,"index":3,"value":true})", 0, 0},
      // Tool IO direction.
      {CALL(isToolIoInput(-1)), "isToolIoInput", R"({"index":-1})", true, true},
      {CALL(setToolIoInput(0, false)), "setToolIoInput", R"({"index":0,"input":false})", 0, 0},
      // Analog IO.
      {CALL(getStandardAnalogInput(0)), "getStandardAnalogInput", R"({"index":0})", 2.5, 2.5},
      {CALL(getStandardAnalogOutput(1)), "getStandardAnalogOutput", R"({"index":1})", 3, 3.0},
      {CALL(getToolAnalogInput(0)), "getToolAnalogInput", R"({"index":0})", -0.25, -0.25},
      {CALL(getToolAnalogOutput(1)), "getToolAnalogOutput", R"({"index":1})", 0.0, 0.0},
      {CALL(setStandardAnalogOutput(-1, 0.0)), "setStandardAnalogOutput",
       R"({"index":-1,"value":0.0})", 0, 0},
      {CALL(setToolAnalogOutput(1, 0.25)), "setToolAnalogOutput", R"({"index":1,"value":0.25})", 0,
       0},
      // Domains.
      {CALL(getStandardAnalogInputDomain(0)), "getStandardAnalogInputDomain", R"({"index":0})", 1,
       1},
      {CALL(setStandardAnalogInputDomain(0, 2)), "setStandardAnalogInputDomain",
       R"({"domain":2,"index":0})", 0, 0},
      {CALL(getStandardAnalogOutputDomain(1)), "getStandardAnalogOutputDomain", R"({"index":1})", 3,
       3},
      {CALL(setStandardAnalogOutputDomain(1, -4)), "setStandardAnalogOutputDomain",
       R"({"domain":-4,"index":1})", 0, 0},
      {CALL(getToolAnalogInputDomain(0)), "getToolAnalogInputDomain", R"({"index":0})", 10, 10},
      {CALL(setToolAnalogInputDomain(0, 10)), "setToolAnalogInputDomain",
       R"({"domain":10,"index":0})", 0, 0},
      {CALL(getToolAnalogOutputDomain(0)), "getToolAnalogOutputDomain", R"({"index":0})", 11, 11},
      {CALL(setToolAnalogOutputDomain(0, 11)), "setToolAnalogOutputDomain",
       R"({"domain":11,"index":0})", 0, 0},
      {CALL(getToolVoltageOutputDomain()), "getToolVoltageOutputDomain", nullptr, 24, 24},
      {CALL(setToolVoltageOutputDomain(12)), "setToolVoltageOutputDomain", R"({"domain":12})", 0,
       0},
      // Run states.
      {CALL(getStandardDigitalOutputRunstate(0)), "getStandardDigitalOutputRunstate",
       R"({"index":0})", "AtHome", 5},
      {CALL(setStandardDigitalOutputRunstate(0, RS::RobotEmergencyStop)),
       "setStandardDigitalOutputRunstate", R"({"index":0,"runstate":"InternalEmergencyStop"})", 0,
       0},
      {CALL(getToolDigitalOutputRunstate(1)), "getToolDigitalOutputRunstate", R"({"index":1})",
       "ExternalEmergencyStop", 9},
      {CALL(setToolDigitalOutputRunstate(1, RS::SystemEmergencyStop)),
       "setToolDigitalOutputRunstate", R"({"index":1,"runstate":"ExternalEmergencyStop"})", 0, 0},
      {CALL(getConfigurableDigitalOutputRunstate(2)), "getConfigurableDigitalOutputRunstate",
       R"({"index":2})", "PowerOn", 7},
      {CALL(setConfigurableDigitalOutputRunstate(2, RS::InternalEmergencyStop)),
       "setConfigurableDigitalOutputRunstate", R"({"index":2,"runstate":"InternalEmergencyStop"})",
       0, 0},
      {CALL(getStandardAnalogOutputRunstate(0)), "getStandardAnalogOutputRunstate",
       R"({"index":0})", "StopHigh", 2},
      {CALL(setStandardAnalogOutputRunstate(0, static_cast<RS>(77))),
       "setStandardAnalogOutputRunstate", R"({"index":0,"runstate":"None"})", 0, 0},
      {CALL(getToolAnalogOutputRunstate(0)), "getToolAnalogOutputRunstate", R"({"index":0})",
       "RunningHigh", 3},
      {CALL(setToolAnalogOutputRunstate(0, RS::Handguiding)), "setToolAnalogOutputRunstate",
       R"({"index":0,"runstate":"Handguiding"})", 0, 0},
      {CALL(setDigitalOutputRunstateDefault()), "setDigitalOutputRunstateDefault", nullptr, 0, 0},
      // Input actions.
      {CALL(getStandardDigitalInputAction(0)), "getStandardDigitalInputAction", R"({"index":0})",
       "GoHome", 2},
      {CALL(setStandardDigitalInputAction(0, IA::MoveToFirstPoint)),
       "setStandardDigitalInputAction", R"({"action":"MoveToFirstPoint","index":0})", 0, 0},
      {CALL(getToolDigitalInputAction(1)), "getToolDigitalInputAction", R"({"index":1})",
       "SafeStop", 12},
      {CALL(setToolDigitalInputAction(1, static_cast<IA>(15))), "setToolDigitalInputAction",
       R"({"action":"Default","index":1})", 0, 0},
      {CALL(getConfigurableDigitalInputAction(2)), "getConfigurableDigitalInputAction",
       R"({"index":2})", "Default", 0},
      {CALL(setConfigurableDigitalInputAction(2, IA::PowerOff)),
       "setConfigurableDigitalInputAction", R"({"action":"PowerOff","index":2})", 0, 0},
      {CALL(setDigitalInputActionDefault()), "setDigitalInputActionDefault", nullptr, 1, 1},
      // Static link.
      {CALL(getStaticLinkInputs()), "getStaticLinkInputs", nullptr, 6, 6},
      {CALL(getStaticLinkOutputs()), "getStaticLinkOutputs", nullptr, 9, 9},
      // Encoder.
      {CALL(hasEncoderSensor()), "hasEncoderSensor", nullptr, false, false},
      {CALL(getEncTickCount()), "getEncTickCount", nullptr, -100, -100},
      {CALL(setEncTickCount(-5)), "setEncTickCount", R"({"tick":-5})", 0, 0},
      {CALL(unwindEncDeltaTickCount(300)), "unwindEncDeltaTickCount", R"({"delta_count":300})", 0,
       0},
      {CALL(getEncDecoderType()), "getEncDecoderType", nullptr, 2, 2},
      {CALL(setEncDecoderType(1, 3)), "setEncDecoderType", R"({"range_id":3,"type":1})", 0, 0},
  };
  // Row names are gathered in a set so that a row copied without changing its method shows up as a
  // smaller count.
  std::set<std::string> methods;
  for (const auto& row : rows) methods.insert(row.method);
  ASSERT_EQ(methods.size(), 74u);
  // With both counts at 74, each method has exactly one row. The counts look only at this table,
  // so a method added to the interface needs a new row and new numbers here.
  ASSERT_EQ(rows.size(), 74u);

  // Only the listed names are answered: a misspelt name gets "Method not found".
  for (const auto& row : rows) sim.setAction(wireName(row.method), {{"result", row.result}});
  for (const auto& row : rows) {
    SCOPED_TRACE(row.method);
    // Starts as null for each row, so a failed call cannot pass on the value of the row before.
    json got;
    // outcomeOf catches the failure and keeps its code and text, so one failing row does not stop
    // the rest; an empty text means success.
    Outcome o = outcomeOf([&] { got = row.call(*io); });
    EXPECT_EQ(o.what, "");
    // json compares integers and floats by value, so the answer 3 matches the expected 3.0.
    EXPECT_EQ(got, row.expected);
  }
  auto reqs = sim.requests();
  // One request per call: a hidden extra query or a repeated send would change the count and shift
  // the comparison below.
  ASSERT_EQ(reqs.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    // The id is taken out because it is not part of the expected text. The rest is compared as raw
    // text, since parsing it would hide key order and the difference between 1 and 1.0.
    EXPECT_EQ(withoutId(reqs[i]["text"].get<std::string>()),
              request(rows[i].method, rows[i].params));
  }
}

// Feeds the decoders answers of the wrong type or outside the range, and checks either the
// converted value or the error text.
TEST_F(Io, ResultDecoders) {
  struct Row {
    Call call;
    const char* method;
    json result;
    json expected;     // the value returned (enums as numbers), when `tail` is empty
    // An empty tail means the call must succeed; otherwise expected is left null and the failure
    // text must end like this.
    std::string tail;  // the failure text's ending (code -1)
  };
  // Shared start of the message for a value that is not a number; rows add the type that was
  // found.
  const std::string number = "type must be number, but is ";
  // Integer results drop the fraction first and then keep the low 32 bits: 5e9 less 4294967296
  // leaves 705032704, and -1.5 becomes -1, which reads as 4294967295 in a mask. 1e20 fails
  // earlier, as it does not fit 64 bits. Enum results are looked up by exact name and fall back to
  // 0, also for numbers: a run state answered as 3 gives 0, not state 3. The Robot and Internal
  // stop names both give 8, System and External both 9.
  const std::vector<Row> rows = {
      // Masks: low 32 bits, floats truncated toward zero first.
      {CALL(getStandardDigitalInputs()), "getStandardDigitalInputs", 5, 5, ""},
      {CALL(getStandardDigitalInputs()), "getStandardDigitalInputs", true, 1, ""},
      {CALL(getStandardDigitalInputs()), "getStandardDigitalInputs", 7.9, 7, ""},
      {CALL(getStandardDigitalInputs()), "getStandardDigitalInputs", 4294967295u, 4294967295u, ""},
      {CALL(getStandardDigitalInputs()), "getStandardDigitalInputs", -1, 4294967295u, ""},
      {CALL(getStandardDigitalInputs()), "getStandardDigitalInputs", -1.5, 4294967295u, ""},
      {CALL(getStandardDigitalInputs()), "getStandardDigitalInputs", 5e9, 705032704u, ""},
      {CALL(getStaticLinkOutputs()), "getStaticLinkOutputs", 4294967298u, 2, ""},
      {CALL(getStandardDigitalInputs()), "getStandardDigitalInputs", "5", nullptr,
       number + "string"},
      {CALL(getToolDigitalOutputs()), "getToolDigitalOutputs", nullptr, nullptr, number + "null"},
      {CALL(getToolDigitalOutputs()), "getToolDigitalOutputs", {1}, nullptr, number + "array"},
      {CALL(getStaticLinkInputs()), "getStaticLinkInputs", 1e20, nullptr,
       "does not fit a 64-bit integer"},
      // int: low 32 bits, booleans 0/1.
      {CALL(getEncTickCount()), "getEncTickCount", 4294967295u, -1, ""},
      {CALL(getEncTickCount()), "getEncTickCount", true, 1, ""},
      {CALL(getEncTickCount()), "getEncTickCount", -2.9, -2, ""},
      {CALL(getEncTickCount()), "getEncTickCount", json::object(), nullptr, number + "object"},
      // Run states: by name, never failing.
      {CALL(getStandardDigitalOutputRunstate(0)), "getStandardDigitalOutputRunstate",
       "RobotEmergencyStop", 8, ""},
      {CALL(getStandardDigitalOutputRunstate(0)), "getStandardDigitalOutputRunstate",
       "InternalEmergencyStop", 8, ""},
      {CALL(getStandardDigitalOutputRunstate(0)), "getStandardDigitalOutputRunstate",
       "SystemEmergencyStop", 9, ""},
      {CALL(getStandardDigitalOutputRunstate(0)), "getStandardDigitalOutputRunstate",
       "ExternalEmergencyStop", 9, ""},
      {CALL(getStandardDigitalOutputRunstate(0)), "getStandardDigitalOutputRunstate", "Bogus", 0,
       ""},
      {CALL(getStandardDigitalOutputRunstate(0)), "getStandardDigitalOutputRunstate", 3, 0, ""},
      {CALL(getToolAnalogOutputRunstate(0)), "getToolAnalogOutputRunstate", nullptr, 0, ""},
      {CALL(getToolAnalogOutputRunstate(0)), "getToolAnalogOutputRunstate", true, 0, ""},
      {CALL(getToolAnalogOutputRunstate(0)), "getToolAnalogOutputRunstate", "stoplow", 0, ""},
      // Actions.
      {CALL(getToolDigitalInputAction(0)), "getToolDigitalInputAction", "PopupDismiss", 6, ""},
      {CALL(getToolDigitalInputAction(0)), "getToolDigitalInputAction", "Jump", 0, ""},
      {CALL(getToolDigitalInputAction(0)), "getToolDigitalInputAction", 4, 0, ""},
      {CALL(getToolDigitalInputAction(0)), "getToolDigitalInputAction", {"GoHome"}, 0, ""},
      // bool only from a boolean; double refuses booleans.
      {CALL(getToolDigitalInput(0)), "getToolDigitalInput", 1, nullptr,
       "type must be boolean, but is number"},
      {CALL(hasEncoderSensor()), "hasEncoderSensor", "true", nullptr,
       "type must be boolean, but is string"},
      {CALL(isToolIoInput(0)), "isToolIoInput", nullptr, nullptr,
       "type must be boolean, but is null"},
      {CALL(getStandardAnalogInput(0)), "getStandardAnalogInput", true, nullptr,
       number + "boolean"},
      {CALL(getToolAnalogOutput(0)), "getToolAnalogOutput", "1.5", nullptr, number + "string"},
      {CALL(getToolAnalogOutput(0)), "getToolAnalogOutput", -7, -7.0, ""},
  };
  for (const auto& row : rows) {
    // The same method fills many rows, so the trace needs the answer as well to tell which one
    // failed.
    SCOPED_TRACE(std::string(row.method) + " <- " + row.result.dump());
    // Set just before its call, because rows that share a method each need a different answer.
    sim.script(wireName(row.method), {{{"result", row.result}}});
    json got;
    Outcome o = outcomeOf([&] { got = row.call(*io); });
    // Gets the bare method name, which is the one failure texts carry.
    zudiro_test::expectDecoded(o, got, row.method, row.expected, row.tail);
  }
  // The whole text: bare method name, no robot name or ".IoControl.".
  sim.script(wireName("getToolDigitalInput"), {{{"result", 1}}});
  EXPECT_EQ(outcomeOf([&] { io->getToolDigitalInput(0); }).what,
            "getToolDigitalInput-[json.exception.type_error.302] type must be boolean, but is "
            "number");
}

// Covers three sources of failure: an error answer from the controller, an answer that never
// comes, and an object without an implementation. In each the text starts with the method name and
// a dash.
TEST_F(Io, FailuresCarryTheBareMethodName) {
  // An enum result never fails on its value, but an error answer still fails.
  sim.script(wireName("getToolDigitalOutputRunstate"),
             {{{"error", {{"code", -32001}, {"message", "no tool"}}}}});
  Outcome o = outcomeOf([&] { io->getToolDigitalOutputRunstate(0); });
  EXPECT_EQ(o.code, -32001);
  // The double dash is the separator followed by the minus sign of the code.
  EXPECT_EQ(o.what, "getToolDigitalOutputRunstate--32001: no tool");

  // A transport failure: the answer never comes.
  conn->setRequestTimeout(100);
  sim.script(wireName("getStandardDigitalInputAction"), {{{"no_reply", true}}});
  o = outcomeOf([&] { io->getStandardDigitalInputAction(0); });
  // No controller code exists for an answer that never came, so the code is -1.
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "getStandardDigitalInputAction-RPC request timeout.");

  // A default-constructed interface has nothing to forward to, so the call must fail with a normal
  // exception rather than reach through an empty pointer.
  IoControl bare;
  o = outcomeOf([&] { bare.setStandardDigitalOutputRunstate(0, StandardOutputRunState::None); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "setStandardDigitalOutputRunstate-interface object has no implementation");
}

// Runs calls for two robots from two threads over one client and checks that answers are not mixed
// up and that both robots use the same connection.
TEST(IoTwoRobots, EachSendsItsOwnNameOverTheOneConnection) {
  zudiro_test::SimProcess sim;
  RpcClient client;
  client.setRequestTimeout(2000);
  ASSERT_EQ(client.connect("127.0.0.1", sim.rpcPort()), 0);
  // Gives the simulator the two names before login; both are then requested from the client.
  sim.script("getRobotNames", {{{"result", {"R1", "R2"}}}});
  ASSERT_EQ(client.login("u", "p"), 0);
  auto io1 = client.getRobotInterface("R1")->getIoControl();
  auto io2 = client.getRobotInterface("R2")->getIoControl();
  ASSERT_NE(io1, io2);
  // Asking again returns the same object, while the two robots have different ones.
  EXPECT_EQ(client.getRobotInterface("R1")->getIoControl(), io1);

  // Slow answers, so that the two threads' calls overlap in time; each must
  // get its own robot's answer.
  sim.command({{"cmd", "clear"}});
  sim.setAction("R1.IoControl.getStandardDigitalInputs", {{"result", 1}, {"delay_ms", 3}});
  sim.setAction("R2.IoControl.getStandardDigitalInputs", {{"result", 2}, {"delay_ms", 3}});
  // Sixteen answers at 3 ms each take about 48 ms even when served strictly in turn, which
  // normally keeps a waiting call under the 100 ms limit.
  constexpr int kCalls = 8;
  // A call that waited past the 100 ms request lock fails as busy (a loaded
  // machine can do that); it sent nothing, so it is simply made again.
  auto run = [](std::shared_ptr<IoControl> io) {
    std::vector<std::uint32_t> got;
    // Successful calls count as tries too. The cap ends the loop if the client stays busy, and the
    // short vector then fails the comparison.
    for (int tries = 0; got.size() < kCalls && tries < 100; ++tries) {
      try {
        got.push_back(io->getStandardDigitalInputs());
      } catch (const kesh::common_interface::VornException& e) {
        // Only the busy failure is retried. Any other exception leaves the thread through its
        // future and appears again at get.
        if (std::string(e.what()).find("RPC client is busy(") == std::string::npos) throw;
      }
    }
    return got;
  };
  // Without the explicit policy the library could put off the work until get, and the two runs
  // would follow each other instead of overlapping.
  auto a = std::async(std::launch::async, run, io1);
  auto b = std::async(std::launch::async, run, io2);
  // get waits for the thread. A single answer meant for the other robot would show as a 2 among
  // the ones.
  EXPECT_EQ(a.get(), std::vector<std::uint32_t>(kCalls, 1));
  EXPECT_EQ(b.get(), std::vector<std::uint32_t>(kCalls, 2));

  auto reqs = sim.requests();
  // Exactly 16, even after retries, because an attempt refused as busy sends nothing.
  ASSERT_EQ(reqs.size(), 2u * kCalls);
  int r1 = 0;
  for (auto& r : reqs) {
    // The same connection number on each request shows that the second robot did not open a link
    // of its own.
    EXPECT_EQ(r["conn"], reqs[0]["conn"]);
    // The comparison counts as 1 or 0, so r1 ends as the number of requests naming R1.
    r1 += r["method"] == "R1.IoControl.getStandardDigitalInputs";
  }
  // Eight of the sixteen must name R1; together with the answers checked above, the other eight
  // belong to R2.
  EXPECT_EQ(r1, kCalls);
}

#undef CALL

}  // namespace test_io_control
