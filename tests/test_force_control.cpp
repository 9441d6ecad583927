// The force control interface: the wire text of every method against the
// controller simulator, the task-frame names, and the dynamic-model reader.
#include <array>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "common_interface/force_control.h"
#include "common_interface/vorn_exception.h"
#include "jsonrpc_client/force_control1.h"
#include "tests/support/rpc_support.h"

namespace test_force_control {

using kesh::common_interface::ForceControl;
using kesh::common_interface::FRAME_FORCE;
using kesh::common_interface::MOTION_FORCE;
using kesh::common_interface::POINT_FORCE;
using kesh::common_interface::TaskFrameType;
using kesh::jsonrpc_client::ForceControl1;
using nlohmann::json;
using zudiro_test::CannedConnector;
using zudiro_test::expectWireTable;
using zudiro_test::Outcome;
using zudiro_test::outcomeOf;
using zudiro_test::requestText;
using zudiro_test::WireRow;
using zudiro_test::withoutId;

namespace {

// Builds the object under test on the client inherited from the base fixture. Base members are
// constructed first, so the client is ready when this initialiser runs. The name "rob1" becomes
// the front of the method names on the wire.
class ForceSim : public zudiro_test::SimConnection {
 protected:
  std::shared_ptr<ForceControl> fc = std::make_shared<ForceControl1>(client, "rob1");
};

// Turns a method call into a callable whose result is converted to JSON, so methods with different
// return types fit in one table. The lambda captures by reference, so f and g must outlive the
// rows. Commas in the arguments are shielded by the call's own parentheses, which is why one macro
// parameter is enough.
#define CALL(expr) [&](ForceControl& obj) { return json(obj.expr); }

using D = std::vector<double>;
using Model = std::tuple<D, D, D>;

}  // namespace

TEST_F(ForceSim, EveryMethodSendsItsWireText) {
  // The two vectors differ in length and content so that swapped arguments show. For
  // setSupvForce(f, g), "min" must carry [1.0,0.5] and "max" must carry [-2.0].
  const D f = {1, 0.5};
  const D g = {-2};
  // Parameter keys are expected in alphabetical order, not argument order: setDynamicModel(f, g,
  // {}) sends g as "d", the empty vector as "k" and f as "m". Whole numbers given for
  // floating-point arguments travel as 2.0, while speed_levels stays an integer. The integer
  // results run from 0 to 26 without a repeat, so an answer taken from another row is noticed.
  const std::vector<WireRow<ForceControl>> rows = {
      {CALL(fcEnable()), "fcEnable", "", 0, 0},
      {CALL(fcDisable()), "fcDisable", "", 1, 1},
      {CALL(isFcEnabled()), "isFcEnabled", "", true, true},
      {CALL(setTargetForce(f, {true, false}, g, {}, MOTION_FORCE)), "setTargetForce",
       R"({"compliance":[true,false],"feature":[1.0,0.5],"limits":[],)"
       R"("type":"MOTION_FORCE","wrench":[-2.0]})",
       2, 2},
      {CALL(setDynamicModel(f, g, {})), "setDynamicModel", R"({"d":[-2.0],"k":[],"m":[1.0,0.5]})",
       3, 3},
      {CALL(getDynamicModel()),
       "getDynamicModel",
       "",
       {{1}, {2, 3}, json::array()},
       {{1.0}, {2.0, 3.0}, json::array()}},
      {CALL(softFloatEnable()), "softFloatEnable", "", 4, 4},
      {CALL(softFloatDisable()), "softFloatDisable", "", 5, 5},
      {CALL(isSoftFloatEnabled()), "isSoftFloatEnabled", "", false, false},
      {CALL(setDamping(f, 2)), "setDamping", R"({"damping":[1.0,0.5],"ramp_time":2.0})", 6, 6},
      {CALL(resetDamping()), "resetDamping", "", 7, 7},
      {CALL(speedChangeEnable(10)), "speedChangeEnable", R"({"ref_force":10.0})", 8, 8},
      {CALL(speedChangeDisable()), "speedChangeDisable", "", 9, 9},
      {CALL(speedChangeTune(3, 1)), "speedChangeTune",
       R"({"speed_levels":3,"speed_ratio_min":1.0})", 10, 10},
      {CALL(setLpFilter(f)), "setLpFilter", R"({"cutoff_freq":[1.0,0.5]})", 11, 11},
      {CALL(resetLpFilter()), "resetLpFilter", "", 12, 12},
      {CALL(setSupvForce(f, g)), "setSupvForce", R"({"max":[-2.0],"min":[1.0,0.5]})", 13, 13},
      {CALL(setSupvOrient(f, 1, 2, true)), "setSupvOrient",
       R"({"frame":[1.0,0.5],"max_angle":1.0,"max_rot":2.0,"outside":true})", 14, 14},
      {CALL(setSupvPosBox(g, (std::array<double, 6>{1, 2, 3, 4, 5, 6}))), "setSupvPosBox",
       R"({"box":[1.0,2.0,3.0,4.0,5.0,6.0],"frame":[-2.0]})", 15, 15},
      {CALL(setSupvPosCylinder({}, (std::array<double, 5>{1, 2, 3, 4, 5}))), "setSupvPosCylinder",
       R"({"cylinder":[1.0,2.0,3.0,4.0,5.0],"frame":[]})", 16, 16},
      {CALL(setSupvPosSphere(f, (std::array<double, 3>{}))), "setSupvPosSphere",
       R"({"frame":[1.0,0.5],"sphere":[0.0,0.0,0.0]})", 17, 17},
      {CALL(setSupvReoriSpeed(f, false, 3)), "setSupvReoriSpeed",
       R"({"outside":false,"speed_limit":[1.0,0.5],"timeout":3.0})", 18, 18},
      {CALL(setSupvTcpSpeed(g, true, 0.5)), "setSupvTcpSpeed",
       R"({"outside":true,"speed_limit":[-2.0],"timeout":0.5})", 19, 19},
      {CALL(setCondForce(f, g, true, 4)), "setCondForce",
       R"({"max":[-2.0],"min":[1.0,0.5],"outside":true,"timeout":4.0})", 20, 20},
      {CALL(setCondOrient(f, 1, 2, false, 5)), "setCondOrient",
       R"({"frame":[1.0,0.5],"max_angle":1.0,"max_rot":2.0,"outside":false,"timeout":5.0})", 21,
       21},
      {CALL(setCondPlane(g, 6)), "setCondPlane", R"({"plane":[-2.0],"timeout":6.0})", 22, 22},
      {CALL(setCondCylinder(f, 0.25, true, 7)), "setCondCylinder",
       R"({"axis":[1.0,0.5],"outside":true,"radius":0.25,"timeout":7.0})", 23, 23},
      {CALL(setCondSphere(g, 1, false, 8)), "setCondSphere",
       R"({"center":[-2.0],"outside":false,"radius":1.0,"timeout":8.0})", 24, 24},
      {CALL(setCondTcpSpeed({}, f, true, 9)), "setCondTcpSpeed",
       R"({"max":[1.0,0.5],"min":[],"outside":true,"timeout":9.0})", 25, 25},
      {CALL(setCondActive()), "setCondActive", "", 26, 26},
      {CALL(isCondFullfiled()), "isCondFullfiled", "", true, true},
  };
  // Keeps a row from being dropped unnoticed. A method added to the table needs this number
  // raised.
  ASSERT_EQ(rows.size(), 31u);
  expectWireTable(sim, *fc, "rob1.ForceControl.", rows);
}

TEST_F(ForceSim, TargetForceSendsComplianceAndFrameByName) {
  sim.setAction("rob1.ForceControl.setTargetForce", {{"result", 0}});
  fc->setTargetForce({0, 0, 1}, {true, true, false}, {0, 0, -5}, {1, 1, 1}, POINT_FORCE);
  fc->setTargetForce({1}, {false}, {2}, {3}, FRAME_FORCE);
  // 7 is outside the enum's name table, so the request carries "NONE", the fallback name, and the
  // call still goes out.
  fc->setTargetForce({1}, {true}, {2}, {3}, static_cast<TaskFrameType>(7));
  fc->setTargetForce({}, {}, {}, {}, POINT_FORCE);
  auto reqs = sim.requests();
  // Must be fatal, because the loop below indexes four requests.
  ASSERT_EQ(reqs.size(), 4u);
  const char* expected[] = {
      R"({"compliance":[true,true,false],"feature":[0.0,0.0,1.0],)"
      R"("limits":[1.0,1.0,1.0],"type":"POINT_FORCE","wrench":[0.0,0.0,-5.0]})",
      R"({"compliance":[false],"feature":[1.0],"limits":[3.0],)"
      R"("type":"FRAME_FORCE","wrench":[2.0]})",
      R"({"compliance":[true],"feature":[1.0],"limits":[3.0],"type":"NONE","wrench":[2.0]})",
      R"({"compliance":[],"feature":[],"limits":[],"type":"POINT_FORCE","wrench":[]})",
  };
  for (size_t i = 0; i < 4; ++i) {
    // The request id is removed before comparing, leaving the method and its parameters as the
    // text under test.
    EXPECT_EQ(withoutId(reqs[i]["text"]),
              requestText("rob1.ForceControl.setTargetForce", expected[i]));
  }
}

// Covers three sources of failure: an error reply, a result of the wrong type and an object
// without an implementation. The texts begin with the method name alone, without
// "rob1.ForceControl.".
TEST_F(ForceSim, FailuresCarryTheBareMethodName) {
  sim.script("rob1.ForceControl.setTargetForce",
             {{{"error", {{"code", -32602}, {"message", "bad frame"}}}}});
  sim.script("rob1.ForceControl.isCondFullfiled", {{{"result", 0}}});
  Outcome o = outcomeOf([&] { fc->setTargetForce({}, {}, {}, {}, POINT_FORCE); });
  EXPECT_EQ(o.code, -32602);
  // The double dash is a separator followed by the minus sign of the code -32602.
  EXPECT_EQ(o.what, "setTargetForce--32602: bad frame");
  o = outcomeOf([&] { fc->isCondFullfiled(); });
  // A failure to decode the result has no code from the controller, so it is reported as -1. The
  // number 0 is not taken as false.
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what,
            "isCondFullfiled-[json.exception.type_error.302] type must be boolean, but is number");

  // A plain interface object can be constructed, but calling a method on it throws and carries the
  // same method-name prefix as the other failures.
  ForceControl bare;
  o = outcomeOf([&] { bare.getDynamicModel(); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "getDynamicModel-interface object has no implementation");
}

// Feeds prepared replies to the decoder to fix which fault is reported when a result has several,
// since callers see only one text.
TEST(ForceControlDecoding, DynamicModelReadsElementTwoFirst) {
  auto conn = std::make_shared<CannedConnector>();
  ForceControl1 fc(std::make_shared<jsonrpccxx::JsonRpcClient>(conn, jsonrpccxx::version::v2),
                   "rob1");
  struct Row {
    const char* result;
    std::string what;  // empty: decodes to ({1}, {2, 3}, {4})
  };
  // In the row with [true] and "k", elements 0 and 2 are both wrong, yet the error names the
  // string, which shows that index 2 is read first. Elements beyond the third are ignored. A
  // result that is not an array fails at the lookup itself, before an element is converted.
  const Row rows[] = {
      {"[[1],[2,3],[4]]", ""},
      {R"([[1],[2,3],[4],"ignored"])", ""},
      // Index 2 is looked at first, so element 0 being bad does not show.
      {R"(["bad",[2,3]])",
       "getDynamicModel-[json.exception.out_of_range.401] array index 2 is out of range"},
      {R"([[true],[2,3],"k"])",
       "getDynamicModel-[json.exception.type_error.302] type must be array, but is string"},
      {R"([[1],[2,null],[4]])",
       "getDynamicModel-[json.exception.type_error.302] type must be number, but is null"},
      {"null", "getDynamicModel-[json.exception.type_error.304] cannot use at() with null"},
      {"[1,2,3]",
       "getDynamicModel-[json.exception.type_error.302] type must be array, but is number"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.result);
    conn->reply = std::string(R"({"id":1,"result":)") + r.result + "}";
    // A fresh value for each row, so an earlier successful decode cannot make a later comparison
    // pass.
    Model got;
    Outcome o = outcomeOf([&] { got = fc.getDynamicModel(); });
    EXPECT_EQ(o.what, r.what);
    if (r.what.empty()) {
      EXPECT_EQ(got, Model({1}, {2, 3}, {4}));
    } else {
      EXPECT_EQ(o.code, -1);
    }
  }
  // The reply does not influence what is sent, so looking at the first request is enough. It must
  // carry no parameters.
  EXPECT_EQ(withoutId(conn->sent.at(0)), requestText("rob1.ForceControl.getDynamicModel"));
}

#undef CALL

}  // namespace test_force_control
