// The motion interface: the exact parameters of every method on the wire,
// the circle record's JSON form, the work-object decoder and failures.
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "common_interface/motion_control.h"
#include "common_interface/vorn_exception.h"
#include "jsonrpc_client/motion_control1.h"
#include "tests/support/rpc_support.h"

namespace test_motion_control {

using kesh::common_interface::CircleParameters;
using kesh::common_interface::MotionControl;
using kesh::jsonrpc_client::ClientPtr;
using kesh::jsonrpc_client::MotionControl1;
using nlohmann::json;
using zudiro_test::CannedConnector;
using zudiro_test::Outcome;
using zudiro_test::outcomeOf;
using zudiro_test::withoutId;

namespace {

using Doubles = std::vector<double>;

// Ties the interface to the robot name "rob1", which becomes the first part of the method name on
// the wire, as in rob1.MotionControl.stopLine.
class MotionSim : public zudiro_test::SimConnection {
 protected:
  // The name is given once here; the methods themselves take no robot argument.
  std::shared_ptr<MotionControl> motion = std::make_shared<MotionControl1>(client, "rob1");

  // The exact text of the i-th recorded request, id masked.
  std::string sentText(size_t i) { return withoutId(sim.requests().at(i)["text"]); }
};

using zudiro_test::requestText;

using Call = std::function<json(MotionControl&)>;
// The expression is pasted after "m.", so it must start with a method of MotionControl. The
// conversion to JSON brings int, bool, double, lists and tuples to the one return type of Call; a
// tuple becomes an array.
#define CALL(expr) [&](MotionControl& m) { return json(m.expr); }

}  // namespace

// Works in three passes: set an answer for each row, make all the calls, then compare the recorded
// requests with the rows by position.
TEST_F(MotionSim, EveryMethodSendsItsOwnParameters) {
  struct Row {
    Call call;
    const char* method;
    const char* params;  // exact "params" text; nullptr: no "params" member
    json result;         // what the controller answers
    json expected;       // what the method returns
  };
  // Distinct values everywhere, so a value under the wrong key shows.
  const Doubles q = {0.5, -1.0, 2.25};
  // Six values, unlike the three of q, so a joint vector sent in place of a pose shows at once.
  const Doubles p = {0.1, 0.2, 0.3, 3.0, -0.5, 1.5};
// These repeat q and p as the library writes them and must change together with them. Adjacent
// literals join, so the text around Q in the followJoint row becomes {"q":[0.5,-1.0,2.25]}.
#define Q "[0.5,-1.0,2.25]"
#define P "[0.1,0.2,0.3,3.0,-0.5,1.5]"
  // The fields not set here must still be sent: pose_via as [], the others as 0.0.
  CircleParameters circle;
  circle.pose_to = {1, 2, 3, 0, 0, 0};
  circle.a = 0.5;
  circle.v = 0.1;
  circle.loop_times = 2;

  // Most integer results count upwards from row to row, so a reply that reaches the wrong method
  // shows as a wrong number. Some answers differ in type from what is returned: getQueueSize gets
  // 7.9 and returns 7, since the conversion to an integer cuts off the fraction.
  const std::vector<Row> rows = {
      // Moves.
      {CALL(moveJoint(q, 1.5, 0.25, 0.01, 2.0)), "moveJoint",
       R"({"a":1.5,"blend_radius":0.01,"duration":2.0,"q":)" Q R"(,"v":0.25})", 0, 0},
      {CALL(resumeMoveJoint(q, 1.5, 0.25, 2.0)), "resumeMoveJoint",
       R"({"a":1.5,"duration":2.0,"q":)" Q R"(,"v":0.25})", -1, -1},
      {CALL(moveLine(p, 1.5, 0.25, 0.01, 2.0)), "moveLine",
       R"({"a":1.5,"blend_radius":0.01,"duration":2.0,"pose":)" P R"(,"v":0.25})", 3, 3},
      {CALL(resumeMoveLine(p, 1.5, 0.25, 2.0)), "resumeMoveLine",
       R"({"a":1.5,"duration":2.0,"pose":)" P R"(,"v":0.25})", 4, 4},
      {CALL(moveProcess(p, 1.5, 0.25, 0.01)), "moveProcess",
       R"({"a":1.5,"blend_radius":0.01,"pose":)" P R"(,"v":0.25})", 5, 5},
      {CALL(moveSpline({}, 1.5, 0.25, 2.0)), "moveSpline",
       R"({"a":1.5,"duration":2.0,"q":[],"v":0.25})", 6, 6},
      {CALL(moveCircle(p, {1, 2}, 1.5, 0.25, 0.01, 2.0)), "moveCircle",
       R"({"a":1.5,"blend_radius":0.01,"duration":2.0,"end_pose":[1.0,2.0],"v":0.25,"via_pose":)" P
       "}",
       7, 7},
      {CALL(moveCircle2(circle)), "moveCircle2",
       R"({"param":{"a":0.5,"blend_radius":0.0,"direction":0.0,"duration":0.0,"helix":0.0,)"
       R"("loop_times":2,"pose_to":[1.0,2.0,3.0,0.0,0.0,0.0],"pose_via":[],"spiral":0.0,"v":0.1}})",
       8, 8},
      {CALL(setCirclePathMode(2)), "setCirclePathMode", R"({"mode":2})", 9, 9},
      {CALL(moveIntersection({{1, 2}, {3}}, 1.5, 0.25, 0.1, 0.05, 0.02, 0.3)), "moveIntersection",
       R"({"a":1.5,"main_pipe_radius":0.1,"normal_alpha":0.3,"normal_distance":0.02,)"
       R"("poses":[[1.0,2.0],[3.0]],"sub_pipe_radius":0.05,"v":0.25})",
       10, 10},
      // Speed, servo and follow control.
      {CALL(speedJoint(q, 1.5, 0.008)), "speedJoint", R"({"a":1.5,"qd":)" Q R"(,"t":0.008})", 11,
       11},
      {CALL(resumeSpeedJoint(q, 1.5, 0.008)), "resumeSpeedJoint",
       R"({"a":1.5,"qd":)" Q R"(,"t":0.008})", 12, 12},
      {CALL(speedLine(p, 1.5, 0.008)), "speedLine", R"({"a":1.5,"t":0.008,"xd":)" P "}", 13, 13},
      {CALL(resumeSpeedLine(p, 1.5, 0.008)), "resumeSpeedLine", R"({"a":1.5,"t":0.008,"xd":)" P "}",
       14, 14},
      {CALL(servoJoint(q, 1.5, 0.25, 0.008, 0.1, 300.0)), "servoJoint",
       R"({"a":1.5,"gain":300.0,"lookahead_time":0.1,"q":)" Q R"(,"t":0.008,"v":0.25})", 15, 15},
      {CALL(setServoMode(true)), "setServoMode", R"({"enable":true})", 16, 16},
      {CALL(isServoModeEnabled()), "isServoModeEnabled", nullptr, true, true},
      {CALL(followJoint(q)), "followJoint", R"({"q":)" Q "}", 17, 17},
      {CALL(followLine(p)), "followLine", R"({"pose":)" P "}", 18, 18},
      // Stops.
      {CALL(stopJoint(2.5)), "stopJoint", R"({"acc":2.5})", 19, 19},
      {CALL(resumeStopJoint(2.5)), "resumeStopJoint", R"({"acc":2.5})", 20, 20},
      {CALL(stopLine(2.5, 0.75)), "stopLine", R"({"acc":2.5,"acc_rot":0.75})", 21, 21},
      {CALL(resumeStopLine(2.5, 0.75)), "resumeStopLine", R"({"acc":2.5,"acc_rot":0.75})", 22, 22},
      {CALL(stopMove(true, false)), "stopMove", R"({"all_tasks":false,"quick":true})", 23, 23},
      // An int result reads through the integer reader: true is 1.
      {CALL(startMove()), "startMove", nullptr, true, 1},
      {CALL(storePath(false)), "storePath", R"({"keep_sync":false})", 24, 24},
      {CALL(restoPath()), "restoPath", nullptr, 25, 25},
      {CALL(clearPath()), "clearPath", nullptr, 26, 26},
      // Conveyor tracking.
      {CALL(conveyorTrackLine(1, {1, 0, 0}, 1000)), "conveyorTrackLine",
       R"({"direction":[1.0,0.0,0.0],"encoder_id":1,"tick_per_meter":1000})", 27, 27},
      {CALL(conveyorTrackCircle(2, {0.5, 0.5, 0}, 4096, true)), "conveyorTrackCircle",
       R"({"center":[0.5,0.5,0.0],"encoder_id":2,"rotate_tool":true,"tick_per_revo":4096})", 28,
       28},
      {CALL(conveyorTrackStop(1.25)), "conveyorTrackStop", R"({"a":1.25})", 29, 29},
      // Weaving: JSON text stays one string.
      {CALL(weaveStart(R"({"amp":0.002,"freq":1})")), "weaveStart",
       R"({"params":"{\"amp\":0.002,\"freq\":1}"})", 30, 30},
      {CALL(weaveEnd()), "weaveEnd", nullptr, 31, 31},
      // Path buffers: sizes and ragged waypoints go as given.
      {CALL(pathBufferAlloc("buf", 2, -1)), "pathBufferAlloc",
       R"({"name":"buf","size":-1,"type":2})", 32, 32},
      {CALL(pathBufferAppend("buf", {{1, 2, 3}, {4}})), "pathBufferAppend",
       R"({"name":"buf","waypoints":[[1.0,2.0,3.0],[4.0]]})", 33, 33},
      {CALL(pathBufferEval("buf", {}, {}, 0.5)), "pathBufferEval",
       R"({"a":[],"name":"buf","t":0.5,"v":[]})", 34, 34},
      {CALL(pathBufferValid("buf")), "pathBufferValid", R"({"name":"buf"})", false, false},
      {CALL(movePathBuffer("buf")), "movePathBuffer", R"({"name":"buf"})", 35, 35},
      {CALL(pathBufferFree("")), "pathBufferFree", R"({"name":""})", 36, 36},
      {CALL(pathBufferList()), "pathBufferList", nullptr, {"a", "b"}, {"a", "b"}},
      // Offsets.
      {CALL(jointOffsetEnable()), "jointOffsetEnable", nullptr, 37, 37},
      {CALL(jointOffsetSet(q, 1)), "jointOffsetSet", R"({"offset":)" Q R"(,"type":1})", 38, 38},
      {CALL(jointOffsetDisable()), "jointOffsetDisable", nullptr, 39, 39},
      {CALL(pathOffsetEnable()), "pathOffsetEnable", nullptr, 40, 40},
      {CALL(pathOffsetSet(p, 0)), "pathOffsetSet", R"({"offset":)" P R"(,"type":0})", 41, 41},
      {CALL(pathOffsetDisable()), "pathOffsetDisable", nullptr, 42, 42},
      // Speed fraction.
      {CALL(setSpeedFraction(0.75)), "setSpeedFraction", R"({"fraction":0.75})", 43, 43},
      {CALL(getSpeedFraction()), "getSpeedFraction", nullptr, 0.5, 0.5},
      {CALL(speedFractionCritical(true)), "speedFractionCritical", R"({"enable":true})", 44, 44},
      {CALL(isSpeedFractionCritical()), "isSpeedFractionCritical", nullptr, true, true},
      // Motion queue.
      {CALL(getExecId()), "getExecId", nullptr, -1, -1},
      {CALL(getQueueSize()), "getQueueSize", nullptr, 7.9, 7},
      {CALL(getTrajectoryQueueSize()), "getTrajectoryQueueSize", nullptr, 3, 3},
      {CALL(getProgress()), "getProgress", nullptr, 0.25, 0.25},
      {CALL(getMotionLeftTime(-1)), "getMotionLeftTime", R"({"id":-1})", 1.5, 1.5},
      {CALL(getDuration(42)), "getDuration", R"({"id":42})", 2, 2.0},
      {CALL(getPauseJointPositions()), "getPauseJointPositions", nullptr, {0.1, 0.2}, {0.1, 0.2}},
      {CALL(getEqradius()), "getEqradius", nullptr, 0.05, 0.05},
      // Work-object hold.
      {CALL(setWorkObjectHold("conveyor", p)), "setWorkObjectHold",
       R"({"module_name":"conveyor","mounting_pose":)" P "}", 45, 45},
      {CALL(getWorkObjectHold()),
       "getWorkObjectHold",
       nullptr,
       {"conveyor", {1, 2}},
       {"conveyor", {1.0, 2.0}}},
      // Future path.
      {CALL(setFuturePointSamplePeriod(0.002)), "setFuturePointSamplePeriod",
       R"({"sample_time":0.002})", 46, 46},
      {CALL(getFuturePathPointsJoint()),
       "getFuturePathPointsJoint",
       nullptr,
       {{1, 2}, json::array()},
       {{1.0, 2.0}, json::array()}},
  };
#undef Q
#undef P
  // Guards against a row dropped by accident; adding a method's row means raising the number. It
  // is an ASSERT because a wrong table makes the later checks pointless.
  ASSERT_EQ(rows.size(), 62u);
  // Only the listed names are answered: a misspelt name gets "Method not found".
  for (const auto& row : rows) {
    // An action set this way stays in place, unlike a scripted reply, which is used up by one
    // call.
    sim.setAction(std::string("rob1.MotionControl.") + row.method, {{"result", row.result}});
  }
  // The calls run one after another in table order. The comparison by index further down depends
  // on that.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.method);
    // Stays null when the call throws, so a failed row normally shows both the error text and the
    // missing value.
    json got;
    Outcome o = outcomeOf([&] { got = row.call(*motion); });
    EXPECT_EQ(o.what, "");
    EXPECT_EQ(got, row.expected);
  }
  auto reqs = sim.requests();
  // Equal counts show that no call sent a second request or none at all, and they keep reqs[i]
  // within range in the loop below.
  ASSERT_EQ(reqs.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    // The comparison is on text, not on parsed JSON, so key order and 1.0 against 1 matter. The id
    // is masked because it is not part of what the row describes. A null params pointer means that
    // the member must be absent, not empty.
    EXPECT_EQ(withoutId(reqs[i]["text"]),
              requestText(std::string("rob1.MotionControl.") + rows[i].method, rows[i].params));
  }
}

TEST(CircleParametersJson, TenMembersInKeyOrderWithEachFieldUnderItsName) {
  // A default record must have all its numbers at zero; a field without an initializer would send
  // a random value. loop_times is the one integer, so it is written as 0 and not 0.0.
  EXPECT_EQ(json(CircleParameters{}).dump(),
            R"({"a":0.0,"blend_radius":0.0,"direction":0.0,"duration":0.0,"helix":0.0,)"
            R"("loop_times":0,"pose_to":[],"pose_via":[],"spiral":0.0,"v":0.0})");

  // From here each field gets a value of its own, so two fields swapped in the conversion would
  // change the text.
  CircleParameters c;
  c.pose_via = {1};
  c.pose_to = {2};
  c.a = 1.5;
  c.v = 2.5;
  c.blend_radius = 3.5;
  c.duration = 4.5;
  // JSON has no NaN or infinity, and the library writes both as null. The member is still present,
  // so the record keeps its ten keys.
  c.helix = std::numeric_limits<double>::quiet_NaN();
  c.spiral = 6.5;
  c.direction = -std::numeric_limits<double>::infinity();
  // A negative count is passed on as it is; the conversion checks no ranges.
  c.loop_times = -3;
  EXPECT_EQ(json(c).dump(),
            R"({"a":1.5,"blend_radius":3.5,"direction":null,"duration":4.5,"helix":null,)"
            R"("loop_times":-3,"pose_to":[2.0],"pose_via":[1.0],"spiral":6.5,"v":2.5})");
}

TEST_F(MotionSim, WeaveTextIsEscapedAndBadUtf8IsNeverSent) {
  // The "*" action answers whatever method is called, so a request that should have been refused
  // would get a normal reply and be seen in the record.
  sim.setAction("*", {{"result", 0}});
  // The five characters a"b\c travel as a\"b\\c inside the JSON string: the quote and the
  // backslash each gain one backslash.
  EXPECT_EQ(motion->weaveStart("a\"b\\c"), 0);
  // Neither 0xff nor 0xfe can occur in UTF-8, so the library throws while the request text is
  // being built, before there is anything to send.
  Outcome o = outcomeOf([&] { motion->weaveStart("\xff\xfe"); });
  EXPECT_EQ(o.code, -1);
  // Only the start and one phrase are compared, which leaves the rest of the library's message
  // free to differ.
  EXPECT_EQ(o.what.rfind("weaveStart-", 0), 0u) << o.what;
  EXPECT_NE(o.what.find("invalid UTF-8"), std::string::npos) << o.what;
  // A later call shows the refused one never reached the controller.
  EXPECT_EQ(motion->weaveEnd(), 0);
  auto reqs = sim.requests();
  // Three calls, two requests: the refused one left no trace, and the connection still worked for
  // the call after it.
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(withoutId(reqs[0]["text"]),
            requestText("rob1.MotionControl.weaveStart", R"({"params":"a\"b\\c"})"));
  EXPECT_EQ(reqs[1]["method"], "rob1.MotionControl.weaveEnd");
}

TEST_F(MotionSim, NonFiniteDoublesAreWrittenAsNull) {
  sim.setAction("*", {{"result", 0}});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The infinite acceleration and the NaN in the pose raise no error on the client side. The call
  // returns the controller's 0, and the nulls are left for the controller to judge.
  EXPECT_EQ(motion->moveLine({nan, 1.0}, inf, 0.5, 0.0, 0.0), 0);
  EXPECT_EQ(
      sentText(0),
      requestText("rob1.MotionControl.moveLine",
                  R"({"a":null,"blend_radius":0.0,"duration":0.0,"pose":[null,1.0],"v":0.5})"));
}

TEST_F(MotionSim, TwoRobotsShareOneConnectionUnderTheirOwnNames) {
  // Built on the same client as the fixture's object; just the robot name differs.
  MotionControl1 other(client, "rob2");
  // Different answers, 4 and -1, show that each object gets the reply meant for its own robot.
  sim.setAction("rob1.MotionControl.getExecId", {{"result", 4}});
  sim.setAction("rob2.MotionControl.getExecId", {{"result", -1}});
  EXPECT_EQ(motion->getExecId(), 4);
  EXPECT_EQ(other.getExecId(), -1);
  auto reqs = sim.requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0]["method"], "rob1.MotionControl.getExecId");
  EXPECT_EQ(reqs[1]["method"], "rob2.MotionControl.getExecId");
  // The same connection number in both records proves that the second object opened no connection
  // of its own.
  EXPECT_EQ(reqs[0]["conn"], reqs[1]["conn"]);
}

TEST_F(MotionSim, FailuresCarryTheBareMethodName) {
  // Three kinds of bad reply are queued: an error from the controller, a result of the wrong type,
  // and a list with one wrong element.
  sim.script("rob1.MotionControl.stopLine",
             {{{"error", {{"code", -32000}, {"message", "robot not ready"}}}}});
  sim.script("rob1.MotionControl.isServoModeEnabled", {{{"result", 1}}});
  sim.script("rob1.MotionControl.pathBufferList", {{{"result", {"a", 2}}}});

  Outcome o = outcomeOf([&] { motion->stopLine(1.0, 1.0); });
  EXPECT_EQ(o.code, -32000);
  // The robot prefix is left out of the text: it reads stopLine, not rob1.MotionControl.stopLine.
  // The second hyphen belongs to the code -32000.
  EXPECT_EQ(o.what, "stopLine--32000: robot not ready");
  // A boolean result is strict: 1 is refused. The other way round is allowed, as startMove in the
  // table turns true into 1.
  o = outcomeOf([&] { motion->isServoModeEnabled(); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what,
            "isServoModeEnabled-[json.exception.type_error.302] type must be boolean, but is "
            "number");
  // The first element "a" is valid, but the 2 after it fails the whole list.
  o = outcomeOf([&] { motion->pathBufferList(); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what,
            "pathBufferList-[json.exception.type_error.302] type must be string, but is number");

  // The base class used directly has no implementation behind it. Both a call without arguments
  // and one with a record must report that under their own names.
  MotionControl bare;
  o = outcomeOf([&] { bare.getExecId(); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "getExecId-interface object has no implementation");
  o = outcomeOf([&] { bare.moveCircle2(CircleParameters{}); });
  EXPECT_EQ(o.what, "moveCircle2-interface object has no implementation");

  // Last: the late reply of a timed-out call stays on the connection.
  conn->setRequestTimeout(200);
  // The reply is held back for 1000 ms against a limit of 200 ms, so the call gives up long before
  // the answer arrives.
  sim.script("rob1.MotionControl.moveLine", {{{"result", 0}, {"delay_ms", 1000}}});
  o = outcomeOf([&] { motion->moveLine({}, 1.0, 1.0, 0.0, 0.0); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "moveLine-RPC request timeout.");
}

// Pins down what a caller must handle when objects share a client: overlapping calls can fail, so
// a caller that needs them all has to take turns itself.
TEST_F(MotionSim, ConcurrentCallsAreNotQueuedByTheInterface) {
  // No lock of its own: a second thread meets the connection's request lock
  // and fails as busy instead of waiting for the slow call.
  MotionControl1 other(client, "rob2");
  // The 600 ms delay keeps the first call open long enough for the second one to run into it.
  sim.script("rob1.MotionControl.getExecId", {{{"result", 7}, {"delay_ms", 600}}});
  sim.setAction("rob2.MotionControl.stopJoint", {{"result", 0}});
  auto slow = std::async(std::launch::async, [&] { return motion->getExecId(); });
  // Waits until the controller has received the first request. Without this the second call might
  // run first, find the connection free and succeed.
  ASSERT_TRUE(sim.waitRequests(1));
  Outcome o = outcomeOf([&] { other.stopJoint(1.0); });
  EXPECT_EQ(o.code, -1);
  // Just the text up to the bracket is compared; what follows it is left open.
  EXPECT_EQ(o.what.rfind("stopJoint-RPC client is busy(", 0), 0u) << o.what;
  // The refused call must not disturb the one in progress, which still gets its own reply of 7.
  EXPECT_EQ(slow.get(), 7);
}

namespace {

// getWorkObjectHold against canned replies, without a controller.
class MotionCanned : public ::testing::Test {
 protected:
  // The test keeps this pointer to set the next reply and to count what was sent. Members are
  // initialized in the order they are declared, so conn must stay before client, and client before
  // motion.
  std::shared_ptr<CannedConnector> conn = std::make_shared<CannedConnector>();
  ClientPtr client = std::make_shared<jsonrpccxx::JsonRpcClient>(conn, jsonrpccxx::version::v2);
  MotionControl1 motion{client, "rob1"};
};

}  // namespace

// Covers how the reply, an array of a name and a list of doubles, is taken apart: which shapes are
// accepted, and which error each wrong shape gives.
TEST_F(MotionCanned, WorkObjectHoldDecoder) {
  using Held = std::tuple<std::string, Doubles>;
  struct Row {
    const char* result;
    Held expected;
    std::string what;  // the failure's text; empty when the call succeeds
  };
  // The common start of the type errors; a row adds the number and the rest, as in "304] cannot
  // use at() with null".
  const std::string type = "getWorkObjectHold-[json.exception.type_error.";
  // An empty list and a third element are accepted, and the list may have a length other than six.
  // Where {} stands as the expected value the call fails, and that value is not compared.
  const std::vector<Row> rows = {
      {R"(["wobj",[1,2,3,0.5,-0.5,1.5]])", Held{"wobj", {1, 2, 3, 0.5, -0.5, 1.5}}, ""},
      {R"(["wobj",[]])", Held{"wobj", {}}, ""},
      {R"(["wobj",[1.5],{"ignored":true}])", Held{"wobj", {1.5}}, ""},
      {R"(["wobj"])",
       {},
       "getWorkObjectHold-[json.exception.out_of_range.401] array index 1 is out of range"},
      {R"({"a":1})", {}, type + "304] cannot use at() with object"},
      {"null", {}, type + "304] cannot use at() with null"},
      {"[5,[1.0]]", {}, type + "302] type must be string, but is number"},
      {R"(["wobj",[1.0,"x"]])", {}, type + "302] type must be number, but is string"},
      {R"(["wobj",[true]])", {}, type + "302] type must be number, but is boolean"},
      // Element 1 is read first: its error wins when both are wrong.
      {R"([5,"pose"])", {}, type + "302] type must be array, but is string"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.result);
    // The result is pasted in as raw text, so a row can hold a shape that no valid controller
    // answer would have, such as a bare null.
    conn->reply = std::string(R"({"id":"x","jsonrpc":"2.0","result":)") + row.result + "}";
    Held got;
    Outcome o = outcomeOf([&] { got = motion.getWorkObjectHold(); });
    EXPECT_EQ(o.what, row.what);
    // A call that throws nothing leaves the outcome at code 0 with empty text. Decoding failures
    // carry -1, since no error code came with the reply.
    EXPECT_EQ(o.code, row.what.empty() ? 0 : -1);
    if (row.what.empty()) {
      EXPECT_EQ(got, row.expected);
    }
  }
  // Failed rows count too: the request goes out before the reply is decoded, and a decoding error
  // causes no second attempt.
  EXPECT_EQ(conn->sent.size(), rows.size());
}

#undef CALL
#undef Q
#undef P

}  // namespace test_motion_control
