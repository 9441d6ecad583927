// The robot state interface against the controller simulator: the wire name
// of every method, its typed result, the enum decoders and failures.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common_interface/robot_state.h"
#include "common_interface/vorn_exception.h"
#include "jsonrpc_client/robot_state1.h"
#include "src/connector_asio/connector_asio.h"
#include "tests/support/rpc_support.h"

namespace test_robot_state {

using kesh::common_interface::JointServoModeType;
using kesh::common_interface::JointStateType;
using kesh::common_interface::RobotModeType;
using kesh::common_interface::RobotState;
using kesh::common_interface::SafetyModeType;
using kesh::common_interface::VornException;
using kesh::jsonrpc_client::ClientPtr;
using kesh::jsonrpc_client::RobotState1;
using kesh::vorn_sdk::ConnectorAsio;
using nlohmann::json;
using zudiro_test::Outcome;
using zudiro_test::outcomeOf;
using zudiro_test::plain;

namespace {

// Each test gets its own RobotState1 and calls it through the RobotState base, so a call runs
// through the virtual interface, the client and the simulator, and its answer comes back decoded.
// Tests load the answers into sim first, make the calls, then read back what sim recorded.
class StateSim : public zudiro_test::SimConnection {
 protected:
  // This initializer runs as soon as the base class is constructed and before any SetUp, so client
  // has to be ready by the end of the base constructor. The "rob1" given here is the prefix of
  // each wire name below.
  std::shared_ptr<RobotState> state = std::make_shared<RobotState1>(client, "rob1");
};

using Call = std::function<json(RobotState&)>;
// The methods return doubles, strings, vectors, bools and enums; passing each through plain()
// gives one json type, so all of them fit in a single table of Call. The lambda captures nothing
// and gets its object when the row is run.
#define CALL(method) [](RobotState& s) { return plain(s.method()); }

}  // namespace

TEST_F(StateSim, EveryMethodHasItsWireNameAndNoParams) {
  // For most rows result and expected are the same value. They differ in the enum rows, where
  // names go in and numbers come out, as with "ProtectiveStop" and 5. json compares integers and
  // floats by value, so 230 equals 230.0.
  struct Row {
    Call call;
    const char* wire;
    json result;    // what the controller answers
    json expected;  // what the method returns, enums as numbers
  };
  // Negative, zero and fractional values that binary floating point holds exactly, so the round
  // trip can be compared with plain equality.
  const json d6 = {0.5, -1.25, 2.0, 0.0, 3.5, -0.75};
  // A braced list such as {1.0} builds a one-element json array, but empty braces would build
  // null, which is why the getTcpPose row spells out json::array(). The wire strings must match
  // the client's letter for letter, including getElbowPosistion.
  const std::vector<Row> rows = {
      {CALL(getRobotCurrent), "rob1.RobotState.getRobotCurrent", 1.5, 1.5},
      {CALL(getRobotVoltage), "rob1.RobotState.getRobotVoltage", 48.25, 48.25},
      {CALL(getMainCurrent), "rob1.RobotState.getMainCurrent", 2.5, 2.5},
      {CALL(getMainVoltage), "rob1.RobotState.getMainVoltage", 230, 230.0},
      {CALL(getControlBoxHumidity), "rob1.RobotState.getControlBoxHumidity", 40.5, 40.5},
      {CALL(getControlBoxTemperature), "rob1.RobotState.getControlBoxTemperature", -3.5, -3.5},
      {CALL(getPedestalHardwareVersion), "rob1.RobotState.getPedestalHardwareVersion", 101, 101},
      {CALL(getPedestalFirmwareVersion), "rob1.RobotState.getPedestalFirmwareVersion", 102, 102},
      {CALL(getPedestalUniqueId), "rob1.RobotState.getPedestalUniqueId", "ped-1", "ped-1"},
      {CALL(getToolHardwareVersion), "rob1.RobotState.getToolHardwareVersion", 103, 103},
      {CALL(getToolFirmwareVersion), "rob1.RobotState.getToolFirmwareVersion", 104, 104},
      {CALL(getToolUniqueId), "rob1.RobotState.getToolUniqueId", "tool-1", "tool-1"},
      {CALL(getSlaveBoardHardwareVersion), "rob1.RobotState.getSlaveBoardHardwareVersion", 105,
       105},
      {CALL(getSlaveBoardFirmwareVersion), "rob1.RobotState.getSlaveBoardFirmwareVersion", 106,
       106},
      {CALL(getSlaveBoardUniqueId), "rob1.RobotState.getSlaveBoardUniqueId", "slave-1", "slave-1"},
      {CALL(getMasterBoardHardwareVersion), "rob1.RobotState.getMasterBoardHardwareVersion", 107,
       107},
      {CALL(getMasterBoardFirmwareVersion), "rob1.RobotState.getMasterBoardFirmwareVersion", 108,
       108},
      {CALL(getMasterBoardUniqueId), "rob1.RobotState.getMasterBoardUniqueId", "master-1",
       "master-1"},
      {CALL(getJointHardwareVersions),
       "rob1.RobotState.getJointHardwareVersions",
       {1, 2, 3},
       {1, 2, 3}},
      {CALL(getJointFirmwareVersions),
       "rob1.RobotState.getJointFirmwareVersions",
       {4, 5, 6, 7, 8, 9, 10},
       {4, 5, 6, 7, 8, 9, 10}},
      {CALL(getJointUniqueIds), "rob1.RobotState.getJointUniqueIds", {"j1", "j2"}, {"j1", "j2"}},
      {CALL(getJointTargetCurrents), "rob1.RobotState.getJointTargetCurrents", d6, d6},
      {CALL(getJointTargetTorques), "rob1.RobotState.getJointTargetTorques", {1.0}, {1.0}},
      {CALL(getJointTargetAccelerations),
       "rob1.RobotState.getJointTargetAccelerations",
       {2.0},
       {2.0}},
      {CALL(getJointTargetSpeeds), "rob1.RobotState.getJointTargetSpeeds", {3.0}, {3.0}},
      {CALL(getJointTargetPositions), "rob1.RobotState.getJointTargetPositions", {4.0}, {4.0}},
      {CALL(getJointTemperatures), "rob1.RobotState.getJointTemperatures", {5.0}, {5.0}},
      {CALL(getJointVoltages), "rob1.RobotState.getJointVoltages", {6.0}, {6.0}},
      {CALL(getJointCurrents), "rob1.RobotState.getJointCurrents", {7.0}, {7.0}},
      {CALL(getJointTorqueSensors), "rob1.RobotState.getJointTorqueSensors", {8.0}, {8.0}},
      {CALL(getJointAccelerations), "rob1.RobotState.getJointAccelerations", {9.0}, {9.0}},
      {CALL(getJointSpeeds), "rob1.RobotState.getJointSpeeds", {10.0}, {10.0}},
      {CALL(getJointPositions), "rob1.RobotState.getJointPositions", d6, d6},
      {CALL(getJointServoMode),
       "rob1.RobotState.getJointServoMode",
       {"Unknown", "Open", "Current", "Velocity", "Position", "Torque"},
       {-1, 0, 1, 2, 3, 4}},
      {CALL(getJointState),
       "rob1.RobotState.getJointState",
       {"Poweroff", "Idle", "Fault", "Running", "Bootload", "Off"},
       {0, 2, 3, 4, 5, 0}},
      {CALL(getTcpForceSensors), "rob1.RobotState.getTcpForceSensors", {11.0}, {11.0}},
      {CALL(getBaseForceSensor), "rob1.RobotState.getBaseForceSensor", {12.0}, {12.0}},
      {CALL(getTcpTargetForce), "rob1.RobotState.getTcpTargetForce", {13.0}, {13.0}},
      {CALL(getTcpTargetSpeed), "rob1.RobotState.getTcpTargetSpeed", {14.0}, {14.0}},
      {CALL(getTcpTargetPose), "rob1.RobotState.getTcpTargetPose", {15.0}, {15.0}},
      {CALL(getBaseForce), "rob1.RobotState.getBaseForce", {16.0}, {16.0}},
      {CALL(getElbowVelocity), "rob1.RobotState.getElbowVelocity", {17.0}, {17.0}},
      {CALL(getElbowPosistion), "rob1.RobotState.getElbowPosistion", {18.0}, {18.0}},
      {CALL(getTcpForce), "rob1.RobotState.getTcpForce", {19.0}, {19.0}},
      {CALL(getTcpSpeed), "rob1.RobotState.getTcpSpeed", {20.0}, {20.0}},
      {CALL(getToolPose), "rob1.RobotState.getToolPose", {21.0}, {21.0}},
      {CALL(getTargetTcpPose), "rob1.RobotState.getTargetTcpPose", {22.0}, {22.0}},
      {CALL(getTcpPose), "rob1.RobotState.getTcpPose", json::array(), json::array()},
      {CALL(isWithinSafetyLimits), "rob1.RobotState.isWithinSafetyLimits", true, true},
      {CALL(isCollisionOccurred), "rob1.RobotState.isCollisionOccurred", false, false},
      {CALL(isSteady), "rob1.RobotState.isSteady", true, true},
      {CALL(isPowerOn), "rob1.RobotState.isPowerOn", false, false},
      {CALL(getSafetyModeType), "rob1.RobotState.getSafetyModeType", "ProtectiveStop", 5},
      {CALL(getRobotModeType), "rob1.RobotState.getRobotModeType", "Maintaince", 9},
  };
  // Pins the table size, so a row dropped or added by accident stops the test before anything is
  // sent. Change the number together with the table.
  ASSERT_EQ(rows.size(), 54u);
  // Only the listed names are answered: a misspelt name gets "Method not found".
  for (const auto& row : rows) sim.setAction(row.wire, {{"result", row.result}});
  // Calls are made one at a time in table order; the index comparison after the loop depends on
  // that.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.wire);
    // Stays null if the call throws, so a failing row reports both its error text and the missing
    // value, and the loop goes on.
    json got;
    Outcome o = outcomeOf([&] { got = row.call(*state); });
    EXPECT_EQ(o.what, "");
    EXPECT_EQ(got, row.expected);
  }
  auto reqs = sim.requests();
  // Exactly one request per call. This has to be an ASSERT, because the loop below indexes reqs by
  // row number.
  ASSERT_EQ(reqs.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(reqs[i]["method"], std::string(rows[i].wire));
    EXPECT_EQ(reqs[i]["json"].size(), 3u) << reqs[i]["text"];  // id, jsonrpc, method
    EXPECT_FALSE(reqs[i]["json"].contains("params")) << reqs[i]["text"];
  }
}

// The two array decoders insist on an array but tolerate bad elements, while the two scalar
// decoders accept any result.
TEST_F(StateSim, EnumDecoders) {
  // Scripted replies are used up in order, one per call, so the four calls below must keep this
  // order. The third reply is an object, not an array: json reads a list made only of
  // string-and-value pairs as an object, here {"Position": 3}.
  sim.script("rob1.RobotState.getJointServoMode",
             {{{"result", json::array()}},
              {{"result", {"Position", 3, "position", "Torque"}}},
              {{"result", {{"Position", 3}}}},
              {{"result", "Position"}}});
  EXPECT_TRUE(state->getJointServoMode().empty());
  // An element that is no known name becomes Unknown instead of being dropped, so four entries in
  // give four out and positions still line up. The number 3 is not accepted for Position, and
  // "position" fails because matching is case-sensitive.
  EXPECT_EQ(
      state->getJointServoMode(),
      (std::vector<JointServoModeType>{JointServoModeType::Position, JointServoModeType::Unknown,
                                       JointServoModeType::Unknown, JointServoModeType::Torque}));
  Outcome o = outcomeOf([&] { state->getJointServoMode(); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what,
            "getJointServoMode-[json.exception.type_error.302] type must be array, but is object");
  o = outcomeOf([&] { state->getJointServoMode(); });
  EXPECT_EQ(o.what,
            "getJointServoMode-[json.exception.type_error.302] type must be array, but is string");

  // A null result is an error, not an empty list.
  sim.script("rob1.RobotState.getJointState", {{{"result", nullptr}}});
  o = outcomeOf([&] { state->getJointState(); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what,
            "getJointState-[json.exception.type_error.302] type must be array, but is null");

  // The scalar decoders never fail on the result: anything unlisted is the
  // first entry.
  const json results = {json::object({{"a", 1}}), nullptr, 9, "Maintaince", "Maintenance"};
  // Indexed in step with results, so all three lists need the same length. "Maintaince" is a robot
  // mode and not a safety mode, hence Undefined in that place too.
  const std::vector<SafetyModeType> safety(5, SafetyModeType::Undefined);
  // Only the fourth result decodes. The number 9 gives NoController although Maintaince has the
  // value 9, because the wire carries names, not numbers.
  const std::vector<RobotModeType> mode = {RobotModeType::NoController, RobotModeType::NoController,
                                           RobotModeType::NoController, RobotModeType::Maintaince,
                                           RobotModeType::NoController};
  for (size_t i = 0; i < results.size(); ++i) {
    SCOPED_TRACE(results[i].dump());
    // Scripted anew on each pass, since each pass makes one call to either method.
    sim.script("rob1.RobotState.getSafetyModeType", {{{"result", results[i]}}});
    sim.script("rob1.RobotState.getRobotModeType", {{{"result", results[i]}}});
    EXPECT_EQ(state->getSafetyModeType(), safety[i]);
    EXPECT_EQ(state->getRobotModeType(), mode[i]);
  }
}

// The text is the method name without the "rob1.RobotState." prefix, a dash, then the reason.
// Errors sent by the controller keep their code; those raised on the client side have -1.
TEST_F(StateSim, FailuresCarryTheBareMethodName) {
  // In the expected text the first dash is the separator and the second is the minus sign of
  // -32000. An error reply throws even for a scalar decoder that accepts any result.
  sim.script("rob1.RobotState.getSafetyModeType",
             {{{"error", {{"code", -32000}, {"message", "robot not ready"}}}}});
  // One wrong element fails the whole list of numbers, unlike the enum arrays, which replace it.
  sim.script("rob1.RobotState.getTcpPose", {{{"result", {1.0, "x"}}}});
  // A 1 is not converted to true; only a json boolean will do.
  sim.script("rob1.RobotState.isSteady", {{{"result", 1}}});

  Outcome o = outcomeOf([&] { state->getSafetyModeType(); });
  EXPECT_EQ(o.code, -32000);
  EXPECT_EQ(o.what, "getSafetyModeType--32000: robot not ready");
  o = outcomeOf([&] { state->getTcpPose(); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what,
            "getTcpPose-[json.exception.type_error.302] type must be number, but is string");
  o = outcomeOf([&] { state->isSteady(); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "isSteady-[json.exception.type_error.302] type must be boolean, but is number");
  // Not answered by the simulator: the controller's own error comes back.
  o = outcomeOf([&] { state->getElbowVelocity(); });
  EXPECT_EQ(o.code, -32601);
  EXPECT_EQ(o.what, "getElbowVelocity--32601: Method not found");

  // The base class used directly has no connection behind it, so the failure comes from the
  // interface itself, in the same form and with code -1.
  RobotState bare;
  o = outcomeOf([&] { bare.getTcpPose(); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "getTcpPose-interface object has no implementation");
}

// The wire name is the robot name, ".RobotState." and the method joined as they are: an empty name
// leaves a leading dot, and dots or spaces inside a name are not escaped.
TEST_F(StateSim, RobotNameIsUsedUnchanged) {
  RobotState1 unnamed(client, "");
  RobotState1 odd(client, "a.b c");
  // The wildcard answers whatever name arrives, so both calls succeed and the names are judged
  // from the recorded requests alone.
  sim.setAction("*", {{"result", true}});
  unnamed.isPowerOn();
  odd.isPowerOn();
  auto reqs = sim.requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0]["method"], ".RobotState.isPowerOn");
  EXPECT_EQ(reqs[1]["method"], "a.b c.RobotState.isPowerOn");
}

#undef CALL

}  // namespace test_robot_state
