// The controller math interface against the controller simulator: the wire
// text of every method (odd keys included), typed results and failures.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common_interface/math.h"
#include "common_interface/vorn_exception.h"
#include "jsonrpc_client/math1.h"
#include "tests/support/rpc_support.h"

namespace test_math {

using kesh::common_interface::Math;
using kesh::common_interface::ResultWithCode;
using kesh::jsonrpc_client::Math1;
using nlohmann::json;
using zudiro_test::expectWireTable;
using zudiro_test::Outcome;
using zudiro_test::outcomeOf;
using zudiro_test::WireRow;

namespace {

// Holds the object under test as the interface type, so the tests reach the client implementation
// through the same calls that a user of Math makes.
class MathSim : public zudiro_test::SimConnection {
 protected:
  // This initializer runs right after the base class constructor, so client has to be set by then;
  // setting it in SetUp() would be too late.
  std::shared_ptr<Math> math = std::make_shared<Math1>(client);
};

// Turning the result into JSON lets vectors, doubles, booleans and results with a code share one
// table. The lambda captures by reference, so the rows must not outlive the vectors they use.
#define CALL(expr) [&](Math& obj) { return json(obj.expr); }

using D = std::vector<double>;

}  // namespace

TEST_F(MathSim, EveryMethodSendsItsWireText) {
  // The two vectors differ in length and in values, so swapped arguments change the text that is
  // sent.
  const D a = {1, 0.5, -2};
  const D b = {0.25, 3};
  const json v = {0.5, -1.5};
  // A row holds the call, the method name, the exact parameter text, the controller's result and
  // the value the caller should get. Keys stand in alphabetical order because the JSON library
  // sorts them, so "eps" comes before "p1". An integer argument for a double parameter goes out as
  // 1.0. In the last row the reply's third element, "extra", is dropped.
  const std::vector<WireRow<Math>> rows = {
      // Different lengths go out unchanged: nothing is checked here.
      {CALL(poseAdd(a, b)), "poseAdd", R"({"p1":[1.0,0.5,-2.0],"p2":[0.25,3.0]})", v, v},
      {CALL(poseSub(b, {})), "poseSub", R"({"p1":[0.25,3.0],"p2":[]})", v, v},
      {CALL(poseTrans(a, b)), "poseTrans",
       R"({"pose_from":[1.0,0.5,-2.0],"pose_from_to":[0.25,3.0]})", v, v},
      {CALL(poseTransInv(a, b)), "poseTransInv",
       R"({"pose_from":[1.0,0.5,-2.0],"pose_to_from":[0.25,3.0]})", v, v},
      {CALL(poseInverse(a)), "poseInverse", R"({"pose":[1.0,0.5,-2.0]})", v, v},
      {CALL(poseDistance(a, b)), "poseDistance", R"({"p1":[1.0,0.5,-2.0],"p2":[0.25,3.0]})", 2,
       2.0},
      {CALL(poseAngleDistance(a, b)), "poseAngleDistance",
       R"({"p1":[1.0,0.5,-2.0],"p2":[0.25,3.0]})", 0.125, 0.125},
      {CALL(poseEqual(a, b, 1)), "poseEqual", R"({"eps":1.0,"p1":[1.0,0.5,-2.0],"p2":[0.25,3.0]})",
       true, true},
      {CALL(interpolatePose(a, b, 0)), "interpolatePose",
       R"({"alpha":0.0,"p1":[1.0,0.5,-2.0],"p2":[0.25,3.0]})", v, v},
      {CALL(poseRotation(a, b)), "poseRotation", R"({"pose":[1.0,0.5,-2.0],"rotv":[0.25,3.0]})", v,
       v},
      {CALL(transferRefFrame(a, (std::array<double, 3>{1, 2, 3}), 2)), "transferRefFrame",
       R"({"F_b_a_old":[1.0,0.5,-2.0],"V_in_a":[1.0,2.0,3.0],"type":2})", v, v},
      {CALL(rpyToQuaternion(a)), "rpyToQuaternion", R"({"rpy":[1.0,0.5,-2.0]})", v, v},
      {CALL(quaternionToRpy(b)), "quaternionToRpy", R"({"quant":[0.25,3.0]})", v, v},
      {CALL(tcpOffsetIdentify({a, {}, b})),
       "tcpOffsetIdentify",
       R"({"poses":[[1.0,0.5,-2.0],[],[0.25,3.0]]})",
       {{0.1, 0.2}, 0},
       {{0.1, 0.2}, 0}},
      {CALL(calibrateCoordinate({}, 1)),
       "calibrateCoordinate",
       R"({"poses":[],"type":1})",
       {{0.1, 0.2}, 7},
       {{0.1, 0.2}, 7}},
      {CALL(calculateCircleFourthPoint(a, b, {}, 3)),
       "calculateCircleFourthPoint",
       R"({"mode":3,"p1":[1.0,0.5,-2.0],"p2":[0.25,3.0],"p3":[]})",
       {json::array(), -4, "extra"},
       {json::array(), -4}},
  };
  // The fixed count makes a row lost in an edit fail the test. It has to change together with the
  // table.
  ASSERT_EQ(rows.size(), 16u);
  expectWireTable(sim, *math, "Math.", rows);
}

TEST_F(MathSim, ResultWithCodeAndTypedResultFailures) {
  // Scripted replies are used up in order, one for each of the four calls below, so the calls and
  // the replies must be kept in step.
  sim.script("Math.calibrateCoordinate", {{{"result", {{0.1, 0.2}, 7}}},
                                          {{"result", json::array()}},
                                          {{"result", 5}},
                                          {{"result", {{0.1, "x"}, 0}}}});
  EXPECT_EQ(math->calibrateCoordinate({{1, 2}}, 0), ResultWithCode({0.1, 0.2}, 7));
  // An empty array fails on index 1, not index 0: the code is read before the values.
  Outcome o = outcomeOf([&] { math->calibrateCoordinate({}, 0); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what,
            "calibrateCoordinate-[json.exception.out_of_range.401] array index 1 is out of range");
  // A bare number is not an array at all, so the element access itself is refused.
  o = outcomeOf([&] { math->calibrateCoordinate({}, 0); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what,
            "calibrateCoordinate-[json.exception.type_error.304] cannot use at() with number");
  // Here the code 0 reads well, but one bad element fails the whole call; no partial vector is
  // returned.
  o = outcomeOf([&] { math->calibrateCoordinate({}, 0); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what,
            "calibrateCoordinate-[json.exception.type_error.302] type must be number, but is "
            "string");

  // Numbers and booleans are not converted into each other for these two result types: 1 is no
  // boolean and true is no double.
  sim.script("Math.poseEqual", {{{"result", 1}}});
  sim.script("Math.poseDistance", {{{"result", true}}});
  sim.script("Math.tcpOffsetIdentify", {{{"error", {{"code", -32602}, {"message", "bad poses"}}}}});
  o = outcomeOf([&] { math->poseEqual({}, {}, 0.5); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what,
            "poseEqual-[json.exception.type_error.302] type must be boolean, but is number");
  o = outcomeOf([&] { math->poseDistance({}, {}); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what,
            "poseDistance-[json.exception.type_error.302] type must be number, but is boolean");
  o = outcomeOf([&] { math->tcpOffsetIdentify({}); });
  // A controller error keeps its own code, while a reply that can't be decoded gives -1. The text
  // joins the method name, a hyphen and the code, which is why -32602 shows two hyphens.
  EXPECT_EQ(o.code, -32602);
  EXPECT_EQ(o.what, "tcpOffsetIdentify--32602: bad poses");

  // A Math made directly, not through Math1, has nothing behind it, and its calls must fail with
  // an exception instead of returning a default value.
  Math bare;
  o = outcomeOf([&] { bare.transferRefFrame({}, {}, 0); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "transferRefFrame-interface object has no implementation");
}

#undef CALL

}  // namespace test_math
