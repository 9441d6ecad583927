// The robot algorithm interface: the wire text of every method against the
// controller simulator (the trajectory record among them), the positional
// result decoders and failures.
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "common_interface/robot_algorithm.h"
#include "common_interface/vorn_exception.h"
#include "jsonrpc_client/robot_algorithm1.h"
#include "tests/support/rpc_support.h"

namespace test_robot_algorithm {

using kesh::common_interface::Enveloping;
using kesh::common_interface::EnvelopingShapeType;
using kesh::common_interface::MoveAxisType;
using kesh::common_interface::RobotAlgorithm;
using kesh::common_interface::TrajConfig;
using kesh::jsonrpc_client::ClientPtr;
using kesh::jsonrpc_client::RobotAlgorithm1;
using nlohmann::json;
using zudiro_test::CannedConnector;
using zudiro_test::checkDecodes;
using zudiro_test::DecodeRow;
using zudiro_test::Outcome;
using zudiro_test::outcomeOf;

namespace {

// The base fixture is constructed first, so sim and client exist when the member below is
// initialised. That happens during construction, before any SetUp runs, so client has to be ready
// by then.
class AlgorithmSim : public zudiro_test::SimConnection {
 protected:
  // Held through the interface type, so the tests call RobotAlgorithm and reach RobotAlgorithm1
  // underneath. The "rob1" given here reappears as the start of the method names on the wire.
  std::shared_ptr<RobotAlgorithm> algo = std::make_shared<RobotAlgorithm1>(client, "rob1");
};

// A call whose result is compared as JSON (tuples as arrays).
#define CALL(...) [&](RobotAlgorithm& a) { return json(a.__VA_ARGS__); }

}  // namespace

// A row holds the call, the bare method name, the parameter text, the result the simulator gives
// back and the JSON the call must return. JSON objects keep their keys sorted, so
// inverseKinematics(q, pose) is expected to send "pose" before "qnear", whatever the argument
// order.
TEST_F(AlgorithmSim, EveryMethodSendsItsNameAndParameters) {
  // The texts beside these vectors are written by hand instead of being produced by the JSON
  // library, so a change in number formatting shows up. Whole doubles keep their fraction: 2.0 is
  // sent as 2.0, not 2.
  const std::vector<double> q = {0.5, -1.25, 2.0};
  const std::string q_text = "[0.5,-1.25,2.0]";
  const std::vector<double> pose = {0.1, 0.2, 0.3, 0.0, 3.25, -1.5};
  const std::string pose_text = "[0.1,0.2,0.3,0.0,3.25,-1.5]";
  // Rows of unequal length, one of them empty, must go out as they are, neither padded nor
  // dropped. The integers become doubles in the vector, hence 1.0 in the text.
  const std::vector<std::vector<double>> rows2 = {{1, 2}, {}, {3}};
  const std::string rows2_text = "[[1.0,2.0],[],[3.0]]";
  const json rwc = {{0.5, 0.25}, 0};
  // The braces nest as a list of solutions followed by a code: [[[0.1,0.2],[0.3,0.4]],0].
  const json sols = {{{0.1, 0.2}, {0.3, 0.4}}, 0};
  const json path = {{0.0, 0.5}, {1.0, 1.5}};

  // Two envelopings (the second with shape cast from 0), move_axis 3, vectors
  // of different lengths and one empty.
  TrajConfig traj{};
  // The cast value 0 has no entry of its own in the name table, so the second shape is expected on
  // the wire as "Cube". Its empty arguments and path are still written, as [] and "".
  traj.envelopings = {Enveloping{EnvelopingShapeType::Column, {0.1, 0.2}, "/tmp/a b.stl"},
                      Enveloping{static_cast<EnvelopingShapeType>(0), {}, ""}};
  traj.move_axis = MoveAxisType::Joint_4_5_6;
  // Different lengths make two swapped vectors visible in the text, and the empty lower bound must
  // be sent as [] rather than left out.
  traj.init_joint = {0.0, 1.0, -1.0};
  traj.upper_joint_bound = {3.0};
  traj.lower_joint_bound = {};
  traj.max_velocity = {1.5, 2.5};
  traj.max_acceleration = {4.0, 5.0, 6.0, 7.0};
  // No envelopings, move_axis outside the table.
  TrajConfig bare{};
  // The value 7 is expected to go out as "Joint_2_6", the same name as value 0. The other members
  // stay empty and must still appear in the record.
  bare.move_axis = static_cast<MoveAxisType>(7);

  // Codes other than zero, such as -7, 3 or -5, are ordinary return values here and must reach the
  // caller without an exception. Methods without arguments have an empty parameter text.
  const std::vector<zudiro_test::WireRow<RobotAlgorithm>> rows = {
      // Kinematics and dynamics.
      {CALL(forwardKinematics(q)), "forwardKinematics", R"({"q":)" + q_text + "}", rwc, rwc},
      {CALL(forwardToolKinematics(q)),
       "forwardToolKinematics",
       R"({"q":)" + q_text + "}",
       {{1.0}, -7},
       {{1.0}, -7}},
      {CALL(inverseKinematics(q, pose)), "inverseKinematics",
       R"({"pose":)" + pose_text + R"(,"qnear":)" + q_text + "}", rwc, rwc},
      {CALL(inverseToolKinematics(q, pose)),
       "inverseToolKinematics",
       R"({"pose":)" + pose_text + R"(,"qnear":)" + q_text + "}",
       {json::array(), 3},
       {json::array(), 3}},
      {CALL(inverseKinematicsAll(pose)), "inverseKinematicsAll", R"({"pose":)" + pose_text + "}",
       sols, sols},
      {CALL(inverseToolKinematicsAll(pose)),
       "inverseToolKinematicsAll",
       R"({"pose":)" + pose_text + "}",
       {json::array(), -5},
       {json::array(), -5}},
      {CALL(forwardDynamics(q, {1, 2})), "forwardDynamics",
       R"({"q":)" + q_text + R"(,"torqs":[1.0,2.0]})", rwc, rwc},
      // Joint-space paths.
      {CALL(pathMovej(q, 0.1, {}, 0.2, 0.3)), "pathMovej",
       R"({"d":0.3,"q1":)" + q_text + R"(,"q2":[],"r1":0.1,"r2":0.2})", path, path},
      {CALL(pathBlend3Points(2, q, {1}, {2}, 1.0, 0.0)), "pathBlend3Points",
       R"({"d":0.0,"q_start":)" + q_text + R"(,"q_to":[2.0],"q_via":[1.0],"r":1.0,"type":2})",
       json::array(), json::array()},
      // Calibration and identification.
      {CALL(calibWorkpieceCoordinatePara(rows2, 1)), "calibWorkpieceCoordinatePara",
       R"({"q":)" + rows2_text + R"(,"type":1})", rwc, rwc},
      {CALL(calibrateTcpForceSensor(rows2, {{4}})),
       "calibrateTcpForceSensor",
       R"({"forces":)" + rows2_text + R"(,"poses":[[4.0]]})",
       {{1.0}, {2.0}, 3.5, {4.0}},
       {{1.0}, {2.0}, 3.5, {4.0}}},
      {CALL(calibrateTcpForceSensor2({}, rows2)),
       "calibrateTcpForceSensor2",
       R"({"forces":[],"poses":)" + rows2_text + "}",
       {{1.0}, {2.0}, 3.5, {4.0}, 0.25},
       {{1.0}, {2.0}, 3.5, {4.0}, 0.25}},
      {CALL(frictionModelIdentify({{1}}, {{2}}, {}, {{4, 5}})), "frictionModelIdentify",
       R"({"q":[[1.0]],"qd":[[2.0]],"qdd":[],"temp":[[4.0,5.0]]})", true, true},
      // Payload identification.
      {CALL(generatePayloadIdentifyTraj("traj 1", traj)), "generatePayloadIdentifyTraj",
       R"({"TrajConfig":{"envelopings":[)"
       R"({"ep_args":[0.1,0.2],"shape":"Column","stl_path":"/tmp/a b.stl"},)"
       R"({"ep_args":[],"shape":"Cube","stl_path":""}],)"
       R"("init_joint":[0.0,1.0,-1.0],"lower_joint_bound":[],)"
       R"("max_acceleration":[4.0,5.0,6.0,7.0],"max_velocity":[1.5,2.5],)"
       R"("move_axis":"Joint_4_5_6","upper_joint_bound":[3.0]},"name":"traj 1"})",
       0, 0},
      {CALL(generatePayloadIdentifyTraj("", bare)), "generatePayloadIdentifyTraj",
       R"({"TrajConfig":{"envelopings":[],"init_joint":[],"lower_joint_bound":[],)"
       R"("max_acceleration":[],"max_velocity":[],"move_axis":"Joint_2_6",)"
       R"("upper_joint_bound":[]},"name":""})",
       -1, -1},
      {CALL(payloadIdentifyTrajGenFinished()), "payloadIdentifyTrajGenFinished", "", 1, 1},
      {CALL(payloadIdentify("no.csv", "with.csv")), "payloadIdentify",
       R"({"data_no_payload":"no.csv","data_with_payload":"with.csv"})", 0, 0},
      {CALL(payloadCalculateFinished()), "payloadCalculateFinished", "", 0, 0},
      {CALL(getPayloadIdentifyResult()),
       "getPayloadIdentifyResult",
       "",
       {1.25, {0.0, 0.1}, json::array(), {0.5}},
       {1.25, {0.0, 0.1}, json::array(), {0.5}}},
  };
  // The assertion ends the test before any call is made, so a row added or removed needs this
  // number changed with it.
  ASSERT_EQ(rows.size(), 19u);  // 18 methods, the trajectory twice
  // The prefix is joined to the bare name of a row, giving for example
  // rob1.RobotAlgorithm.pathMovej.
  zudiro_test::expectWireTable(sim, *algo, "rob1.RobotAlgorithm.", rows);
}

// Both enums are written as names. A value outside the table does not fail but takes the name of
// the first entry, so a bad cast is indistinguishable from "Cube" or "Joint_2_6" once it is JSON.
TEST(TrajConfigRecord, EnumNamesByTable) {
  const std::pair<int, const char*> shapes[] = {{1, "Cube"}, {2, "Column"}, {3, "Stl"},
                                                {0, "Cube"}, {4, "Cube"},   {-1, "Cube"}};
  for (const auto& s : shapes) {
    // Reading the JSON back as a string also proves that the enum was not written as a number,
    // since that would throw. The number is printed on failure because four of the rows share the
    // name "Cube".
    EXPECT_EQ(json(static_cast<EnvelopingShapeType>(s.first)).get<std::string>(), s.second)
        << s.first;
  }
  const std::pair<int, const char*> axes[] = {{0, "Joint_2_6"}, {1, "Joint_3_6"},
                                              {2, "Joint_4_6"}, {3, "Joint_4_5_6"},
                                              {7, "Joint_2_6"}, {-1, "Joint_2_6"}};
  for (const auto& a : axes) {
    EXPECT_EQ(json(static_cast<MoveAxisType>(a.first)).get<std::string>(), a.second) << a.first;
  }
}

namespace {

// A RobotAlgorithm over a connector that answers every request with one
// canned result, for the decoder tables.
class AlgorithmCanned : public ::testing::Test {
 protected:
  // These three members depend on their order: members are initialised as declared, client takes
  // conn, and algo takes client. The test keeps conn so that checkDecodes can change the answer
  // behind the same client.
  std::shared_ptr<CannedConnector> conn = std::make_shared<CannedConnector>();
  ClientPtr client = std::make_shared<jsonrpccxx::JsonRpcClient>(conn, jsonrpccxx::version::v2);
  RobotAlgorithm1 algo{client, "rob1"};
};

// The opening of the JSON library's own message, completed in the rows with the wanted type and
// then the found one, as in "array, but is number". A library release that rewords its messages
// needs a change here.
const std::string kTypeError = "[json.exception.type_error.302] type must be ";
const std::string kRange = "[json.exception.out_of_range.401] array index ";

}  // namespace

// The results are plain arrays read by position. Surplus elements are ignored, while a missing one
// is reported by its index.
TEST_F(AlgorithmCanned, ForceSensorCalibrationsReadElementsInOrder) {
  // Errors begin with the bare method name and a hyphen, without the "rob1.RobotAlgorithm." part.
  const std::string e = "calibrateTcpForceSensor-";
  // A row has the raw result, the expected error (empty on success) and the expected value. In
  // [1,[2],3,"x"] elements 0 and 3 both have the wrong type; the message speaks of a number, which
  // shows that element 0 was reached first.
  checkDecodes(*conn,
               {
                   {"[[1],[2,2.5],3,[4]]", "", {{1.0}, {2.0, 2.5}, 3.0, {4.0}}},
                   {"[[],[],0.5,[],9,[7]]", "", {json::array(), json::array(), 0.5, json::array()}},
                   {"[[1],[2],3]", e + kRange + "3 is out of range"},
                   // Element 0 is read before element 3, whatever the compiler.
                   {R"([1,[2],3,"x"])", e + kTypeError + "array, but is number"},
                   {R"([[1],[2],"3",[4]])", e + kTypeError + "number, but is string"},
                   {R"({"0":[1]})", e + kTypeError + "array, but is object"},
               },
               [&] { return algo.calibrateTcpForceSensor({}, {}); });
  const std::string e2 = "calibrateTcpForceSensor2-";
  // This variant needs a fifth element, a number. The four-element answer that satisfies the first
  // variant therefore fails here at index 4, and a sixth element is ignored even when it is null.
  checkDecodes(*conn,
               {
                   {"[[1],[2],3,[4],5.5]", "", {{1.0}, {2.0}, 3.0, {4.0}, 5.5}},
                   {"[[1],[2],3,[4],5,null]", "", {{1.0}, {2.0}, 3.0, {4.0}, 5.0}},
                   {"[[1],[2],3,[4]]", e2 + kRange + "4 is out of range"},
                   {"[[1],[2],3,[4],[5]]", e2 + kTypeError + "number, but is array"},
                   {"null", e2 + kTypeError + "array, but is null"},
               },
               [&] { return algo.calibrateTcpForceSensor2({}, {}); });
}

TEST_F(AlgorithmCanned, SolutionSetsKeepTheirCode) {
  const std::string e = "inverseKinematicsAll-";
  // The code is converted leniently: 2.9 is cut to 2 and true becomes 1. A string is refused, and
  // so is 1e20, which lies beyond the 64-bit limit of about 9.2e18 and could not be converted to
  // an integer with a defined result.
  checkDecodes(*conn,
               {
                   {"[[],0]", "", {json::array(), 0}},
                   {"[[[1,2],[3]],-3,\"extra\"]", "", {{{1.0, 2.0}, {3.0}}, -3}},
                   {"[[],2.9]", "", {json::array(), 2}},
                   {"[[],true]", "", {json::array(), 1}},
                   {"[[]]", e + kRange + "1 is out of range"},
                   {"[[1],0]", e + kTypeError + "array, but is number"},
                   {"[[[1]],\"0\"]", e + kTypeError + "number, but is string"},
                   {"[[],1e20]", e + "number 1e+20 does not fit a 64-bit integer"},
               },
               [&] { return algo.inverseKinematicsAll({}); });
  // Named members do not replace positions: an object is refused even if it holds both values. The
  // message carries the name of the method that was called.
  checkDecodes(*conn,
               {{R"({"solutions":[],"code":0})",
                 "inverseToolKinematicsAll-" + kTypeError + "array, but is object"}},
               [&] { return algo.inverseToolKinematicsAll({}); });
}

TEST_F(AlgorithmCanned, TypedResultsShareTheCommonReaders) {
  const std::string e = "forwardKinematics-";
  // In ["x","y"] both elements are wrong. Reading element 0 first would complain about an array,
  // so the word "number" proves the order. An object fails with error 304 instead of 302, because
  // the element is looked up by index before any array check.
  checkDecodes(*conn,
               {
                   {"[[0.5,1],-4]", "", {{0.5, 1.0}, -4}},
                   {"[[0.5],0,[9]]", "", {{0.5}, 0}},
                   {"[[0.5]]", e + kRange + "1 is out of range"},
                   // The code is read first.
                   {R"(["x","y"])", e + kTypeError + "number, but is string"},
                   {"[[\"x\"],0]", e + kTypeError + "number, but is string"},
                   {"{}", e + "[json.exception.type_error.304] cannot use at() with object"},
               },
               [&] { return algo.forwardKinematics({}); });
  checkDecodes(*conn,
               {
                   {"[2,[1],[],[3],0]", "", {2.0, {1.0}, json::array(), {3.0}}},
                   {"[2,[1],[]]", "getPayloadIdentifyResult-" + kRange + "3 is out of range"},
               },
               [&] { return algo.getPayloadIdentifyResult(); });
  // Booleans are strict in this direction: 1 is not taken as true, although true is accepted above
  // where an integer code is expected.
  checkDecodes(*conn,
               {
                   {"false", "", false},
                   {"1", "frictionModelIdentify-" + kTypeError + "boolean, but is number"},
               },
               [&] { return algo.frictionModelIdentify({}, {}, {}, {}); });
  // Each element must itself be an array, so a flat [0,1] fails on its first number instead of
  // being read as a single row.
  checkDecodes(*conn,
               {{"[[0,1],[2]]", "", {{0.0, 1.0}, {2.0}}},
                {"[0,1]", "pathMovej-" + kTypeError + "array, but is number"}},
               [&] { return algo.pathMovej({}, 0, {}, 0, 0); });
}

TEST_F(AlgorithmSim, FailuresCarryTheBareMethodName) {
  // The code, message and data of this reply must all survive into the exception text. The data
  // part is appended only when the reply has one, as the next failure shows.
  sim.script("rob1.RobotAlgorithm.inverseKinematics",
             {{{"error", {{"code", -32000}, {"message", "no solution"}, {"data", {1, 2}}}}}});
  sim.script("rob1.RobotAlgorithm.payloadCalculateFinished", {{{"result", 1}}});

  // The double hyphen in the expected text is the separator followed by the minus sign of -32000.
  Outcome o = outcomeOf([&] { algo->inverseKinematics({}, {}); });
  EXPECT_EQ(o.code, -32000);
  EXPECT_EQ(o.what, "inverseKinematics--32000: no solution, data: [1,2]");
  // Not answered by the simulator: the controller's own error comes back.
  o = outcomeOf([&] { algo->payloadIdentifyTrajGenFinished(); });
  // -32601 is the JSON-RPC code for an unknown method, passed on unchanged.
  EXPECT_EQ(o.code, -32601);
  EXPECT_EQ(o.what, "payloadIdentifyTrajGenFinished--32601: Method not found");
  // A failed call leaves the object usable.
  EXPECT_EQ(algo->payloadCalculateFinished(), 1);

  // The interface class can be created by itself, but its calls then throw. The code is -1 and,
  // unlike with a controller error, the number is not repeated in the text.
  RobotAlgorithm none;
  o = outcomeOf([&] { none.generatePayloadIdentifyTraj("x", TrajConfig{}); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "generatePayloadIdentifyTraj-interface object has no implementation");
}

#undef CALL

}  // namespace test_robot_algorithm
