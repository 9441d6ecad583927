// The robot configuration interface: the safety parameter record's JSON, the
// wire text of every method against the controller simulator, the result
// decoders and failures.
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "common_interface/robot_config.h"
#include "common_interface/safety_parameters.h"
#include "common_interface/vorn_exception.h"
#include "jsonrpc_client/robot_config1.h"
#include "tests/support/rpc_support.h"

namespace test_robot_config {

using kesh::common_interface::Payload;
using kesh::common_interface::RobotConfig;
using kesh::common_interface::RobotSafetyParameterRange;
using kesh::jsonrpc_client::ClientPtr;
using kesh::jsonrpc_client::RobotConfig1;
using nlohmann::json;
using zudiro_test::CannedConnector;
using zudiro_test::checkDecodes;
using zudiro_test::DecodeRow;
using zudiro_test::Outcome;
using zudiro_test::outcomeOf;

namespace {

// A file that cannot be opened is not reported here: nothing is copied and the result is an empty
// string. The parse in fixtureText then throws on it, so a missing fixture still fails the test.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The fixture's record: value-initialised, then three fields that show the
// float widening, the unsigned and the signed fields.
RobotSafetyParameterRange fixtureRecord() {
  // The braces set members without an initialiser of their own to zero. Without them those members
  // would be indeterminate and the comparison with the fixture text would depend on chance.
  RobotSafetyParameterRange r{};
  // 0.1 has no exact binary form, so the float widened to double reads 0.10000000149011612. That
  // long form is what the JSON must contain.
  r.params[0].power = 0.1f;
  // This is the largest 32-bit unsigned value; passing it through a signed int on the way to JSON
  // would turn it into -1. The next field checks the opposite mistake, where -1 would come out as
  // 4294967295.
  r.safety_input_emergency_stop = 4294967295u;
  r.tp_3pe_for_handguide = -1;
  return r;
}

// The fixture (laid out one member per line for reading) as compact text.
std::string fixtureText() {
  // The macro has to expand to a quoted literal, because the path is formed by joining adjacent
  // string literals.
  const std::string text = readFile(ZUDIRO_TEST_DATA "/safety_parameter_range.json");
  // Parsing and dumping removes the layout and sorts the keys, so members may stand in any order
  // in the file. The kind of number is kept: a 0 in the file stays 0 and does not match a float
  // field, which is written 0.0.
  return json::parse(text).dump();
}

}  // namespace

TEST(SafetyParameterRecord, ValueInitialisedRecordIsWrittenInFull) {
  // The same text serves as the expected record here and as the sent parameters in the wire table
  // further down.
  const std::string expected = fixtureText();
  // Stops the test if the fixture has shrunk to something trivial, such as {} with its two
  // characters, before the comparisons that rely on it.
  ASSERT_GT(expected.size(), 1000u);
  // The texts are compared, not the JSON values. JSON equality treats 0 and 0.0 as the same number
  // and would miss a field written with the wrong kind.
  EXPECT_EQ(json(fixtureRecord()).dump(), expected);
  // The exact float value, not its shortest decimal; unsigned stays unsigned.
  EXPECT_NE(expected.find(R"("power":0.10000000149011612,)"), std::string::npos);
  // The comma at the end of the search text closes the number, so a longer value with the same
  // first digits cannot match.
  EXPECT_NE(expected.find(R"("safety_input_emergency_stop":4294967295,)"), std::string::npos);
  EXPECT_NE(expected.find(R"("tp_3pe_for_handguide":-1,)"), std::string::npos);
}

// Fields get different values, so two keys that were swapped or bound to the same field give a
// mismatch. Plain round-trip checks would not notice a swap made in both directions.
TEST(SafetyParameterRecord, EveryFieldLandsUnderItsOwnKey) {
  RobotSafetyParameterRange r{};
  // Above 2147483647, the largest signed 32-bit value, so a signed conversion would show as a
  // negative number.
  r.crc32 = 3000000000u;
  // Only the second parameter set is filled. The first stays at its defaults and is checked later
  // for values that landed in the wrong set.
  auto& p = r.params[1];
  p.power = 1;
  p.momentum = 2;
  p.stop_time = 3;
  p.stop_distance = 4;
  p.tcp_speed = 5;
  p.elbow_speed = 6;
  p.tcp_force = 7;
  p.elbow_force = 8;
  // The three lists from here have one, two and three entries, and the JSON must show those
  // lengths without padding. Fractions such as 10.5 and 11.75 are exact in a float, so they come
  // out without a long tail.
  p.qmin = {9};
  p.qmax = {10, 10.5f};
  p.qdmax = {11, 11.5f, 11.75f};
  p.joint_torque = {12};
  p.tool_orientation = {13, 14, 15};
  p.tool_deviation = 16;
  // Index 7 is the last of the eight planes. The expected text therefore has seven zero planes in
  // front of it, which also proves that the whole array is written.
  p.planes[7] = {17, 18, 19, 20};
  p.restrict_elbow[7] = -21;
  // The inner braces fill the four plane values and 26 goes to restrict_elbow. The entry before
  // this one is left alone and compared with zeros below.
  r.trigger_planes[7] = {{22, 23, 24, 25}, 26};
  r.cubic[9] = {{27, 28, 29, 30, 31, 32}, {33, 34, 35}, 36};
  r.tools[2] = {37, 38, 39, 40};
  r.tool_inclination = 41;
  r.tool_azimuth = 42;
  r.safety_home = {43, -44};
  // The key endings are spelled by hand and paired by index with the field pointers below. The
  // lists must keep the same order: entry 3 is "auto_safeguard_stop" here and
  // safety_input_auto_safeguard_stop there.
  const char* inputs[] = {"emergency_stop",      "safeguard_stop",       "safeguard_reset",
                          "auto_safeguard_stop", "auto_safeguard_reset", "three_position_switch",
                          "operational_mode",    "reduced_mode",         "handguide"};
  const char* outputs[] = {"emergency_stop", "not_emergency_stop", "robot_moving",
                           "robot_steady",   "reduced_mode",       "not_reduced_mode",
                           "safe_home",      "robot_not_stopping", "safetyguard_stop"};
  // Pointers to the members let one loop fill them and keep the pairing of key and field visible.
  // They refer to r, so the values must be written before r is converted to JSON.
  std::uint32_t* in_fields[] = {&r.safety_input_emergency_stop,
                                &r.safety_input_safeguard_stop,
                                &r.safety_input_safeguard_reset,
                                &r.safety_input_auto_safeguard_stop,
                                &r.safety_input_auto_safeguard_reset,
                                &r.safety_input_three_position_switch,
                                &r.safety_input_operational_mode,
                                &r.safety_input_reduced_mode,
                                &r.safety_input_handguide};
  std::uint32_t* out_fields[] = {
      &r.safety_output_emergency_stop,  &r.safety_output_not_emergency_stop,
      &r.safety_output_robot_moving,    &r.safety_output_robot_steady,
      &r.safety_output_reduced_mode,    &r.safety_output_not_reduced_mode,
      &r.safety_output_safe_home,       &r.safety_output_robot_not_stopping,
      &r.safety_output_safetyguard_stop};
  // Inputs take 100 to 108 and outputs 200 to 208. The ranges do not overlap, so an input written
  // under an output key is noticed: index 4 must give 104 for auto_safeguard_reset and 204 for
  // reduced_mode.
  for (std::uint32_t i = 0; i < 9; ++i) {
    *in_fields[i] = 100 + i;
    *out_fields[i] = 200 + i;
  }
  r.tp_3pe_for_handguide = 45;
  r.allow_manual_high_speed = -46;

  // The conversion copies the values, so all fields have to be set before this point. As j is
  // const, operator[] may only be used with keys that exist.
  const json j = r;
  // Eight general members, nine inputs, nine outputs and the two signed fields make 28. A new
  // member in the record needs a new count and a value of its own above.
  ASSERT_EQ(j.size(), 28u);
  ASSERT_EQ(j["params"].size(), 2u);
  EXPECT_EQ(j["params"][0].size(), 16u);
  // Compared with a fresh default record, which catches any value meant for the second set that
  // was written to the first.
  EXPECT_EQ(j["params"][0], json(RobotSafetyParameterRange{}.params[0]));
  // Keys come out in alphabetical order, not in the order of assignment. Float fields show a
  // fraction, as in 16.0, while the restrict_elbow entries are integers and show none.
  EXPECT_EQ(j["params"][1].dump(),
            R"({"elbow_force":8.0,"elbow_speed":6.0,"joint_torque":[12.0],"momentum":2.0,)"
            R"("planes":[[0.0,0.0,0.0,0.0],[0.0,0.0,0.0,0.0],[0.0,0.0,0.0,0.0],)"
            R"([0.0,0.0,0.0,0.0],[0.0,0.0,0.0,0.0],[0.0,0.0,0.0,0.0],[0.0,0.0,0.0,0.0],)"
            R"([17.0,18.0,19.0,20.0]],"power":1.0,"qdmax":[11.0,11.5,11.75],)"
            R"("qmax":[10.0,10.5],"qmin":[9.0],"restrict_elbow":[0,0,0,0,0,0,0,-21],)"
            R"("stop_distance":4.0,"stop_time":3.0,"tcp_force":7.0,"tcp_speed":5.0,)"
            R"("tool_deviation":16.0,"tool_orientation":[13.0,14.0,15.0]})");
  EXPECT_EQ(j["crc32"].dump(), "3000000000");
  EXPECT_EQ(j["trigger_planes"][7].dump(),
            R"({"plane":[22.0,23.0,24.0,25.0],"restrict_elbow":26})");
  // The neighbour of the filled entry must still be zero, so index 7 was neither shifted nor
  // repeated.
  EXPECT_EQ(j["trigger_planes"][6].dump(), R"({"plane":[0.0,0.0,0.0,0.0],"restrict_elbow":0})");
  EXPECT_EQ(j["cubic"][9].dump(), R"({"orig":[27.0,28.0,29.0,30.0,31.0,32.0],"restrict_elbow":36,)"
                                  R"("size":[33.0,34.0,35.0]})");
  // Each tool is a bare array of four numbers, unlike the trigger planes and cubic entries, which
  // are objects with named members.
  EXPECT_EQ(j["tools"].dump(), "[[0.0,0.0,0.0,0.0],[0.0,0.0,0.0,0.0],[37.0,38.0,39.0,40.0]]");
  EXPECT_EQ(j["tool_inclination"].dump(), "41.0");
  EXPECT_EQ(j["tool_azimuth"].dump(), "42.0");
  EXPECT_EQ(j["safety_home"].dump(), "[43.0,-44.0]");
  for (std::uint32_t i = 0; i < 9; ++i) {
    // Uses at(), which throws on a missing key, so a misspelt name fails clearly instead of being
    // an invalid lookup on a const object.
    EXPECT_EQ(j.at(std::string("safety_input_") + inputs[i]).dump(), std::to_string(100 + i));
    EXPECT_EQ(j.at(std::string("safety_output_") + outputs[i]).dump(), std::to_string(200 + i));
  }
  EXPECT_EQ(j["tp_3pe_for_handguide"].dump(), "45");
  EXPECT_EQ(j["allow_manual_high_speed"].dump(), "-46");
}

namespace {

class ConfigSim : public zudiro_test::SimConnection {
 protected:
  // Typed as the interface, which is also what the CALL lambdas below take. It shares the client
  // of the base fixture, so requests made through it reach sim.
  std::shared_ptr<RobotConfig> config = std::make_shared<RobotConfig1>(client, "rob1");
};

// A call whose result is compared as JSON (tuples as arrays, maps as objects).
#define CALL(...) [&](RobotConfig& c) { return json(c.__VA_ARGS__); }

}  // namespace

// Getters are checked for decoding their scripted result, setters for the exact parameter text.
// The parameter names are part of the contract and differ between similar methods: setPayload
// sends "cog" where setToolInertial sends "com".
TEST_F(ConfigSim, EveryMethodSendsItsNameAndParameters) {
  const std::vector<double> pose = {0.5, -1.25, 2.0, 0.0, 3.5, -0.75};
  const std::string pose_text = "[0.5,-1.25,2.0,0.0,3.5,-0.75]";
  const std::vector<double> none;
  // Entered out of order on purpose to the eye of the test: theta, a, alpha must be sent as a,
  // alpha, theta. The empty alpha list stays in the object as [].
  const RobotConfig::KinematicsMap dh = {{"theta", {0.5, -1.0}}, {"a", {1.0}}, {"alpha", {}}};
  const RobotSafetyParameterRange record = fixtureRecord();
  // Built from the fixture file and not by serialising the record, so the wire rows check the
  // conversion independently of the code that performs it.
  const std::string record_params = R"({"parameters":)" + fixtureText() + "}";
  // One number followed by three lists, sent as a positional array. The lists differ in length, so
  // a mix-up between them changes the result.
  const json payload = {2.5, {0.0, 0.0, 0.1}, {1.0}, {0.1, 0.2, 0.3, 0.0, 0.0, 0.0}};
  // A braced list whose items are all pairs starting with a string becomes a JSON object, here
  // {"a":[...],"d":[...]}. The same braces with numbers in front would give an array.
  const json dh_json = {{"a", {0.1, 0.2}}, {"d", {0.3}}};

  // Some rows carry a limit case: an empty map must be sent as {} and not [], an empty name as "",
  // and the checksum 4294967295 must not turn negative. The text {"k":1} for
  // setPersistentParameters travels as an escaped string, not as a nested object.
  const std::vector<zudiro_test::WireRow<RobotConfig>> rows = {
      // Identity and kinematics.
      {CALL(getName()), "getName", "", "rob1", "rob1"},
      {CALL(getDof()), "getDof", "", 6, 6},
      {CALL(getCycletime()), "getCycletime", "", 0.005, 0.005},
      {CALL(getRobotType()), "getRobotType", "", "zr5", "zr5"},
      {CALL(getRobotSubType()), "getRobotSubType", "", "B", "B"},
      {CALL(getControlBoxType()), "getControlBoxType", "", "cb3", "cb3"},
      {CALL(getKinematicsParam(true)), "getKinematicsParam", R"({"real":true})", dh_json, dh_json},
      {CALL(getKinematicsParam(false)), "getKinematicsParam", R"({"real":false})", json::object(),
       json::object()},
      {CALL(getKinematicsCompensate(20.0)), "getKinematicsCompensate",
       R"({"ref_temperature":20.0})", dh_json, dh_json},
      {CALL(setKinematicsCompensate(dh)), "setKinematicsCompensate",
       R"({"param":{"a":[1.0],"alpha":[],"theta":[0.5,-1.0]}})", 0, 0},
      {CALL(setKinematicsCompensate({})), "setKinematicsCompensate", R"({"param":{}})", 3, 3},
      {CALL(setRobotZero()), "setRobotZero", "", 0, 0},
      // Limits and default speeds.
      {CALL(getJointMaxPositions()), "getJointMaxPositions", "", {3.1, 3.2}, {3.1, 3.2}},
      {CALL(getJointMinPositions()), "getJointMinPositions", "", {-3.1}, {-3.1}},
      {CALL(getJointMaxSpeeds()), "getJointMaxSpeeds", "", {1.5}, {1.5}},
      {CALL(getJointMaxAccelerations()), "getJointMaxAccelerations", "", {2.5}, {2.5}},
      {CALL(getTcpMaxSpeeds()), "getTcpMaxSpeeds", "", {4.5}, {4.5}},
      {CALL(getTcpMaxAccelerations()), "getTcpMaxAccelerations", "", json::array(), json::array()},
      {CALL(getDefaultJointSpeed()), "getDefaultJointSpeed", "", 0.25, 0.25},
      {CALL(getDefaultJointAcc()), "getDefaultJointAcc", "", 0.5, 0.5},
      {CALL(getDefaultToolSpeed()), "getDefaultToolSpeed", "", 0.75, 0.75},
      {CALL(getDefaultToolAcc()), "getDefaultToolAcc", "", 1.25, 1.25},
      {CALL(toolSpaceInRange(pose)), "toolSpaceInRange", R"({"pose":)" + pose_text + "}", true,
       true},
      // Tool, payload, gravity and mounting.
      {CALL(getTcpOffset()), "getTcpOffset", "", {0.0, 0.0, 0.1}, {0.0, 0.0, 0.1}},
      {CALL(setTcpOffset(pose)), "setTcpOffset", R"({"offset":)" + pose_text + "}", 0, 0},
      {CALL(getPayload()), "getPayload", "", payload, payload},
      {CALL(setPayload(1.0, {0.1}, {0.2, 0.3}, {})), "setPayload",
       R"({"aom":[0.2,0.3],"cog":[0.1],"inertia":[],"m":1.0})", 0, 0},
      {CALL(setToolInertial(2.0, {0.1}, {1, 2, 3, 4, 5, 6})), "setToolInertial",
       R"({"com":[0.1],"inertial":[1.0,2.0,3.0,4.0,5.0,6.0],"m":2.0})", 0, 0},
      {CALL(getGravity()), "getGravity", "", {0.0, 0.0, -9.81}, {0.0, 0.0, -9.81}},
      {CALL(setGravity(none)), "setGravity", R"({"gravity":[]})", 0, 0},
      {CALL(getMountingPose()), "getMountingPose", "", {1.0}, {1.0}},
      {CALL(setMountingPose(pose)), "setMountingPose", R"({"pose":)" + pose_text + "}", 0, 0},
      // Force sensors.
      {CALL(getTcpForceSensorNames()),
       "getTcpForceSensorNames",
       "",
       {"ft1", "ft2"},
       {"ft1", "ft2"}},
      {CALL(selectTcpForceSensor("ft2")), "selectTcpForceSensor", R"({"name":"ft2"})", 0, 0},
      {CALL(hasTcpForceSensor()), "hasTcpForceSensor", "", true, true},
      {CALL(getTcpForceSensorPose()), "getTcpForceSensorPose", "", {2.0}, {2.0}},
      {CALL(setTcpForceSensorPose(pose)), "setTcpForceSensorPose",
       R"({"sensor_pose":)" + pose_text + "}", 0, 0},
      {CALL(getTcpForceOffset()), "getTcpForceOffset", "", {3.0}, {3.0}},
      {CALL(setTcpForceOffset({1, 2})), "setTcpForceOffset", R"({"force_offset":[1.0,2.0]})", 0, 0},
      {CALL(getBaseForceSensorNames()), "getBaseForceSensorNames", "", json::array(),
       json::array()},
      {CALL(selectBaseForceSensor("")), "selectBaseForceSensor", R"({"name":""})", -2, -2},
      {CALL(hasBaseForceSensor()), "hasBaseForceSensor", "", false, false},
      {CALL(getBaseForceOffset()), "getBaseForceOffset", "", {4.0}, {4.0}},
      {CALL(setBaseForceOffset({3})), "setBaseForceOffset", R"({"force_offset":[3.0]})", 0, 0},
      // Safety parameters, collision and slow-down.
      {CALL(getSafetyParametersCheckSum()), "getSafetyParametersCheckSum", "", 4294967295u,
       4294967295u},
      {CALL(calcSafetyParametersCheckSum(record)), "calcSafetyParametersCheckSum", record_params,
       123456789, 123456789},
      {CALL(confirmSafetyParameters(record)), "confirmSafetyParameters", record_params, 0, 0},
      {CALL(getCollisionLevel()), "getCollisionLevel", "", 7, 7},
      {CALL(setCollisionLevel(3)), "setCollisionLevel", R"({"level":3})", 0, 0},
      {CALL(getCollisionStopType()), "getCollisionStopType", "", 1, 1},
      {CALL(setCollisionStopType(2)), "setCollisionStopType", R"({"type":2})", 0, 0},
      {CALL(getSlowDownFraction(1)), "getSlowDownFraction", R"({"level":1})", 0.5, 0.5},
      {CALL(setSlowDownFraction(2, 1.0)), "setSlowDownFraction", R"({"fraction":1.0,"level":2})", 0,
       0},
      // Freedrive damping and home position.
      {CALL(getFreedriveDamp()), "getFreedriveDamp", "", {0.1, 0.2}, {0.1, 0.2}},
      {CALL(setFreedriveDamp({0.3})), "setFreedriveDamp", R"({"damp":[0.3]})", 0, 0},
      {CALL(getHomePosition()), "getHomePosition", "", {0.0, -0.5}, {0.0, -0.5}},
      {CALL(setHomePosition(pose)), "setHomePosition", R"({"positions":)" + pose_text + "}", 0, 0},
      // Firmware and custom parameters.
      {CALL(firmwareUpdate("fw-1.2.bin")), "firmwareUpdate", R"({"fw":"fw-1.2.bin"})", 0, 0},
      {CALL(getFirmwareUpdateProcess()),
       "getFirmwareUpdateProcess",
       "",
       {"flashing", 0.5},
       {"flashing", 0.5}},
      {CALL(setPersistentParameters("{\"k\":1}")), "setPersistentParameters",
       R"({"param":"{\"k\":1}"})", 0, 0},
      {CALL(getHardwareCustomParameters("q")), "getHardwareCustomParameters", R"({"param":"q"})",
       "v=1", "v=1"},
      {CALL(setHardwareCustomParameters("v=2")), "setHardwareCustomParameters",
       R"({"param":"v=2"})", 0, 0},
  };
  // The two doubled methods are getKinematicsParam, with true and false, and
  // setKinematicsCompensate, with a filled and an empty map.
  ASSERT_EQ(rows.size(), 62u);  // 60 methods, two with a second case
  // Only the listed names are answered: a misspelt name gets "Method not found".
  zudiro_test::expectWireTable(sim, *config, "rob1.RobotConfig.", rows);
}

namespace {

// A RobotConfig over a connector that answers every request with one canned
// result, for the decoder tables.
class ConfigCanned : public ::testing::Test {
 protected:
  // Declared ahead of client and config because each of those is built from the member before it.
  // No simulator is involved, so malformed results can be fed in directly.
  std::shared_ptr<CannedConnector> conn = std::make_shared<CannedConnector>();
  ClientPtr client = std::make_shared<jsonrpccxx::JsonRpcClient>(conn, jsonrpccxx::version::v2);
  RobotConfig1 config{client, "rob1"};
};

const std::string kTypeError = "[json.exception.type_error.302] type must be ";

}  // namespace

// The length is not required to be exactly four. Two surplus elements are ignored, and a short
// array fails at the first index it lacks: 0 for [], 3 for three elements.
TEST_F(ConfigCanned, PayloadReadsFourElementsInOrder) {
  const std::string e = "getPayload-";
  // In ["1",[1],[2],"x"] the first and last elements are both wrong. The last would be reported as
  // "array, but is string", so the expected "number" fixes the reading order.
  const std::vector<DecodeRow> rows = {
      {"[1.5,[1],[2,3],[]]", "", {1.5, {1.0}, {2.0, 3.0}, json::array()}},
      {R"([2,[0.5],[],[4],"more",null])", "", {2.0, {0.5}, json::array(), {4.0}}},
      {"[1.5,[1],[2]]", e + "[json.exception.out_of_range.401] array index 3 is out of range"},
      {"[]", e + "[json.exception.out_of_range.401] array index 0 is out of range"},
      // Element 0 is read before element 3, whatever the compiler.
      {R"(["1",[1],[2],"x"])", e + kTypeError + "number, but is string"},
      {R"([1,[1],"x",[3]])", e + kTypeError + "array, but is string"},
      {R"([1,[1],[2],["x"]])", e + kTypeError + "number, but is string"},
      {R"({"m":1})", e + kTypeError + "array, but is object"},
      {"null", e + kTypeError + "array, but is null"},
  };
  checkDecodes(*conn, rows, [&] { return config.getPayload(); });
}

// The order is the reverse of the payload reader's, and it is visible in the error text: an empty
// array is reported as lacking index 1, not index 0.
TEST_F(ConfigCanned, FirmwareProgressReadsElementOneFirst) {
  const std::string e = "getFirmwareUpdateProcess-";
  // For [1,2] the number at index 1 is accepted, and only then is index 0 refused for not being a
  // string. A whole number is accepted as progress, so 1 is returned as 1.0.
  const std::vector<DecodeRow> rows = {
      {R"(["flashing",0.25])", "", {"flashing", 0.25}},
      {R"(["done",1,"extra"])", "", {"done", 1.0}},
      {R"(["x"])", e + "[json.exception.out_of_range.401] array index 1 is out of range"},
      {"[]", e + "[json.exception.out_of_range.401] array index 1 is out of range"},
      // Swapped: element 1 fails before element 0 is looked at.
      {R"([0.5,"x"])", e + kTypeError + "number, but is string"},
      {"[1,2]", e + kTypeError + "string, but is number"},
      {R"("flashing")", e + kTypeError + "array, but is string"},
      {R"({"0":"x","1":2})", e + kTypeError + "array, but is object"},
  };
  checkDecodes(*conn, rows, [&] { return config.getFirmwareUpdateProcess(); });
}

TEST_F(ConfigCanned, KinematicsMapsAreObjectsOfNumberArrays) {
  const std::string e = "getKinematicsCompensate-";
  // An empty object is a valid, empty map, but null and [] are refused instead of being treated as
  // empty. Keys are not limited to a fixed set by these rows, and lists may have any length,
  // including none.
  const std::vector<DecodeRow> rows = {
      {"{}", "", json::object()},
      {R"({"theta":[0.5,-1],"a":[],"d":[1,2,3,4,5,6]})",
       "",
       {{"a", json::array()}, {"d", {1, 2, 3, 4, 5, 6}}, {"theta", {0.5, -1.0}}}},
      {"[]", e + kTypeError + "object, but is array"},
      {"null", e + kTypeError + "object, but is null"},
      {R"({"a":1})", e + kTypeError + "array, but is number"},
      {R"({"a":[1,"x"]})", e + kTypeError + "number, but is string"},
  };
  // The argument has no influence, since the connector gives its canned answer to any request.
  checkDecodes(*conn, rows, [&] { return config.getKinematicsCompensate(20); });
  // The sister method must refuse a wrong value type in the same way, under its own name.
  checkDecodes(*conn,
               {{R"({"a":{}})", "getKinematicsParam-" + kTypeError + "array, but is object"}},
               [&] { return config.getKinematicsParam(true); });
}

TEST_F(ConfigCanned, ChecksumsAreUnsigned32Bit) {
  const RobotSafetyParameterRange record{};
  // Conversion to 32 bits is lenient: 7.9 loses its fraction, true becomes 1, and -1 wraps round
  // to 4294967295 without an error.
  const std::vector<DecodeRow> rows = {
      {"4294967295", "", 4294967295u}, {"0", "", 0}, {"true", "", 1}, {"7.9", "", 7},
      {"-1", "", 4294967295u},
  };
  checkDecodes(*conn, rows, [&] { return config.getSafetyParametersCheckSum(); });
  // Both checksum methods can share these rows because the successful ones contain no method name.
  // The failing row below does, so it stands separately.
  checkDecodes(*conn, rows, [&] { return config.calcSafetyParametersCheckSum(record); });
  checkDecodes(
      *conn, {{R"("abc")", "calcSafetyParametersCheckSum-" + kTypeError + "number, but is string"}},
      [&] { return config.calcSafetyParametersCheckSum(record); });
}

TEST_F(ConfigSim, FailuresCarryTheBareMethodName) {
  // The reply has no data member, so the expected text ends after the message.
  sim.script("rob1.RobotConfig.setPayload",
             {{{"error", {{"code", -32000}, {"message", "payload out of range"}}}}});
  // A valid reply of the wrong type: the number 1 where the method needs a boolean. The failure
  // arises on the client side while decoding.
  sim.script("rob1.RobotConfig.hasTcpForceSensor", {{{"result", 1}}});
  sim.script("rob1.RobotConfig.getDof", {{{"result", 6}}});

  Outcome o = outcomeOf([&] { config->setPayload(100.0, {}, {}, {}); });
  EXPECT_EQ(o.code, -32000);
  EXPECT_EQ(o.what, "setPayload--32000: payload out of range");
  o = outcomeOf([&] { config->hasTcpForceSensor(); });
  // Failures found on the client side carry -1, whereas an error sent by the controller keeps its
  // own code, such as the -32000 above.
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "hasTcpForceSensor-" + kTypeError + "boolean, but is number");
  // A failed call leaves the object usable.
  EXPECT_EQ(config->getDof(), 6);

  // An interface object with nothing behind it, used to show that a call throws instead of
  // returning a default value.
  RobotConfig bare;
  o = outcomeOf([&] { bare.confirmSafetyParameters(RobotSafetyParameterRange{}); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "confirmSafetyParameters-interface object has no implementation");
  // The same must hold for a method that returns a pair of values and takes no arguments, so only
  // the name in the message differs.
  o = outcomeOf([&] { bare.getFirmwareUpdateProcess(); });
  EXPECT_EQ(o.what, "getFirmwareUpdateProcess-interface object has no implementation");
}

#undef CALL

}  // namespace test_robot_config
