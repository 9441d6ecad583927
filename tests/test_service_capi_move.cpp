// The rs_ functions for callbacks, the move profile, joint and line moves,
// stops, teach moves, power and start-up, through a context logged in to the
// simulator: what reaches the wire, what the service keeps, the C
// interface's own range checks and its answers to unknown handles and null
// pointers.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot_service/rs_api.h"
#include "robot_service/rs_boundary.h"
#include "robot_service/service_impl.h"
#include "tests/support/rpc_support.h"
#include "tests/support/service_support.h"

namespace test_service_capi_move {

namespace ns = vorn_robot_namespace;
namespace rs = kesh::robot_service;
using nlohmann::json;
using zudiro_test::eventually;
using zudiro_test::requestText;
using zudiro_test::withoutId;
using Strings = std::vector<std::string>;
using Doubles = std::vector<double>;

using namespace zudiro_test::method;

namespace {

// These strings are the wire names of the remote methods. They serve both as keys for the
// simulator's canned answers and as the expected entries in the recorded request lists, so they
// must match the service's spelling exactly.
const std::string kSpeedJoint = "rob1.MotionControl.speedJoint";
const std::string kStopJoint = "rob1.MotionControl.stopJoint";
const std::string kPowerOn = "rob1.RobotManage.poweron";
const std::string kPowerOff = "rob1.RobotManage.poweroff";
const std::string kStartup = "rob1.RobotManage.startup";
const std::string kMode = "rob1.RobotState.getRobotModeType";
const std::string kInertial = "rob1.RobotConfig.setToolInertial";
const std::string kCollision = "rob1.RobotConfig.setCollisionLevel";
const std::string kStatus = "RuntimeMachine.getStatus";
const std::string kProgramStop = "RuntimeMachine.stop";
const std::string kProgramAbort = "RuntimeMachine.abort";
const std::string kPause = "RuntimeMachine.pause";
const std::string kResume = "RuntimeMachine.resume";

// The six values differ in size and alternate in sign, so a dropped, swapped or negated joint
// shows up in the request text and in a stored waypoint.
const double kTarget[6] = {0.1, -0.2, 0.3, -0.4, 0.5, -0.6};
const Doubles kPose = {0.4, -0.1, 0.6, 0.1, 0.2, 0.3};  // forward kinematics of any joints
// Each joint lies 0.01 further out than in kTarget (0.11 against 0.1, -0.21 against -0.2), so
// joints that came from inverse kinematics can be told from the ones the caller passed.
const Doubles kIkJoints = {0.11, -0.21, 0.31, -0.41, 0.51, -0.61};

// The remote kinematics answer is a pair, the pose first and a code second. Code 0 means success;
// a test passes another code to make the kinematics fail while the pose itself stays well formed.
json fkAnswer(const Doubles& pose, int code = 0) { return {{"result", json::array({pose, code})}}; }

// The service's own initialiser runs first, so that the fields not set here hold its defaults. The
// joint angles then depend on both indexes: point 1, joint 2 gets 0.1 * 2 + 0.01 * 2 = 0.22, which
// makes a mixed-up row or column visible.
ns::CoordCalibrateByJointAngleAndTool userFrame() {
  ns::CoordCalibrateByJointAngleAndTool f{};
  ServiceInterface::initCoordCalibrateByJointAngleAndToolDataType(f);
  f.coordType = ns::UserFrame;
  f.calibrationMethod = 1;
  for (int p = 0; p < 3; ++p) {
    for (int j = 0; j < 6; ++j) f.pointJointAngles[p][j] = 0.1 * (p + 1) + 0.01 * j;
  }
  return f;
}

// 0.125 and -0.25 are exact in binary floating point, so a test can compare the stored offset with
// == and needs no tolerance. The component at index 1 keeps the initialiser's value.
ns::MoveRelative offset() {
  ns::MoveRelative rel{};
  ServiceInterface::initMoveRelativeDataType(rel);
  rel.enable = true;
  rel.offsetPosition[0] = 0.125f;
  rel.offsetPosition[2] = -0.25f;
  return rel;
}

// A profile without a relative offset.
ns::MoveProfile_t profile() {
  // The embedded offset, frame and tool records go through the service's initialisers, since the
  // braces alone would only zero them. The velocity of the joint at index 1 is 1.5 while its
  // neighbours are 1.0.
  ns::MoveProfile_t p{};
  p.jointMaxAcc = ns::JointVelcAccParam{{2.0, 2.0, 2.0, 2.0, 2.0, 2.0}};
  p.jointMaxVelc = ns::JointVelcAccParam{{1.0, 1.5, 1.0, 1.0, 1.0, 1.0}};
  p.endMaxLineAcc = 0.75;
  p.endMaxLineVelc = 0.125;
  p.blendRadius = 0.02;
  ServiceInterface::initMoveRelativeDataType(p.relativeMove);
  ServiceInterface::initCoordCalibrateByJointAngleAndToolDataType(p.relativeFrame);
  ServiceInterface::initToolInEndDescDataType(p.tool);
  return p;
}

// One real-time state packet: nine lists of six (joint 1's actual position
// 0.5, the tool pose at x 0.4).
json statePacket() {
  // The receiver takes the lists by position, so both the number of lists and their order matter.
  json lists = json::array();
  for (int list = 0; list < 9; ++list) {
    Doubles values(6);
    // List 5 carries the tool pose. The other lists are told apart by adding the list index: list
    // 0 starts at 0.5, and list 3 holds 0.5 + 0.2 + 3 = 3.7 for the joint at index 2. A value read
    // from the wrong list is therefore off by at least about one.
    for (int j = 0; j < 6; ++j) values[j] = list == 5 ? kPose[j] : 0.5 + 0.1 * j + list;
    lists.push_back(values);
  }
  return lists;
}

// A context logged in to the simulator, the login's requests cleared.
class ServiceCapiMove : public zudiro_test::ServiceSim {
 protected:
  // The table is emptied first, so a context left by an earlier test cannot take part. The two
  // topic requests must have been recorded before the clear, because one that arrived later would
  // appear in the request lists the tests compare exactly.
  void SetUp() override {
    ASSERT_EQ(rs_uninitialize(), 0);
    ASSERT_EQ(rs_create_context(&h), 0);
    ASSERT_EQ(rs_login(h, "127.0.0.1", sim.basePort()), 0);
    ASSERT_EQ(topicRequests(2).size(), 2u);
    sim.command({{"cmd", "clear"}});
  }
  // The context goes before the collector its callbacks write to.
  void TearDown() override { EXPECT_EQ(rs_uninitialize(), 0); }

  // The context's service and its private state (the table keeps it alive).
  ServiceInterface& contextService() { return *rs::rs_find_context(h); }
  // This hands out a reference to the live state, not a copy, so a test may fetch it once and
  // still see what later calls change. It must not be used after rs_uninitialize.
  ServiceInterface::Impl& state() { return ServiceInterface::Impl::of(contextService()); }

  // Returns the method names in the order the simulator recorded them. Comparing the whole list
  // catches a missing, an extra and a reordered request alike.
  Strings methods() {
    Strings out;
    for (auto& r : sim.requests()) out.push_back(r["method"]);
    return out;
  }
  // The exact texts of the recorded requests of `method` (ids masked).
  Strings texts(const std::string& method) {
    // The raw text is kept instead of parsed JSON, so a comparison also covers key order and the
    // way numbers are printed.
    Strings out;
    for (auto& r : sim.requests()) {
      if (r["method"] == method) out.push_back(withoutId(r["text"]));
    }
    return out;
  }

  // Stays 0 until SetUp lets rs_create_context write the handle; the tests then use it for every
  // call meant to succeed.
  uint16_t h = 0;
  zudiro_test::ServiceCallbacks cb;
};

// ---- the boundary: unknown handles and null pointers ---------------------------------

TEST_F(ServiceCapiMove, UnknownHandleAnswers1002AndDoesNothing) {
  // SetUp created a single context in an empty table, so the next number belongs to nobody. h + 1
  // is computed as an int, and the cast brings it back into the handle's range: 65535 would wrap
  // to 0.
  const uint16_t u = static_cast<uint16_t>(h + 1);
  // The pointers handed over below are valid, apart from the end speed row, whose null function is
  // an accepted argument. The 1002 can thus only come from the handle.
  ns::JointVelcAccParam limits{{1, 1, 1, 1, 1, 1}};
  double value = 0.5;
  ns::MoveRelative rel = offset();
  ns::CoordCalibrateByJointAngleAndTool frame = userFrame();
  ns::MoveProfile_t prof = profile();
  ns::ToolDynamicsParam load{};
  ns::ROBOT_SERVICE_STATE st = ns::ServiceStateIdle;
  auto* status = &zudiro_test::ServiceCallbacks::onStatus;
  // The rows only hold closures; nothing is called until the loop below. Two rows pass an
  // out-of-range value (blend radius 1.0 and loop count 0) together with the unknown handle, and
  // expect 1002 rather than 1003: the handle is looked up before the range is judged.
  const struct {
    const char* name;
    std::function<int()> call;
  } rows[] = {
      {"joint status cb", [&] { return rs_setcallback_realtime_joint_status(u, status, &cb); }},
      {"road point cb",
       [&] {
         return rs_setcallback_realtime_roadpoint(u, &zudiro_test::ServiceCallbacks::onRoadPoint,
                                                  &cb);
       }},
      {"end speed cb", [&] { return rs_setcallback_realtime_end_speed(u, nullptr, nullptr); }},
      {"event cb",
       [&] { return rs_setcallback_robot_event(u, &zudiro_test::ServiceCallbacks::onEvent, &cb); }},
      {"step cb",
       [&] {
         return rs_setcallback_movep_step_num(u, &zudiro_test::ServiceCallbacks::onStep, &cb);
       }},
      {"log cb",
       [&] { return rs_setcallback_robot_loginfo(u, &zudiro_test::ServiceCallbacks::onLog, &cb); }},
      {"push joint status", [&] { return rs_enable_push_realtime_joint_status(u, false); }},
      {"push road point", [&] { return rs_enable_push_realtime_roadpoint(u, false); }},
      {"push end speed", [&] { return rs_enable_push_realtime_end_speed(u, false); }},
      {"init profile", [&] { return rs_init_global_move_profile(u); }},
      {"set joint acc", [&] { return rs_set_global_joint_maxacc(u, &limits); }},
      {"set joint velc", [&] { return rs_set_global_joint_maxvelc(u, &limits); }},
      {"get joint acc", [&] { return rs_get_global_joint_maxacc(u, &limits); }},
      {"get joint velc", [&] { return rs_get_global_joint_maxvelc(u, &limits); }},
      {"set line acc", [&] { return rs_set_global_end_max_line_acc(u, 0.5); }},
      {"set line velc", [&] { return rs_set_global_end_max_line_velc(u, 0.5); }},
      {"set angle acc", [&] { return rs_set_global_end_max_angle_acc(u, 0.5); }},
      {"set angle velc", [&] { return rs_set_global_end_max_angle_velc(u, 0.5); }},
      {"get line acc", [&] { return rs_get_global_end_max_line_acc(u, &value); }},
      {"get line velc", [&] { return rs_get_global_end_max_line_velc(u, &value); }},
      {"get angle acc", [&] { return rs_get_global_end_max_angle_acc(u, &value); }},
      {"get angle velc", [&] { return rs_get_global_end_max_angle_velc(u, &value); }},
      {"blend radius", [&] { return rs_set_blend_radius(u, 0.01); }},
      {"blend radius out of range", [&] { return rs_set_blend_radius(u, 1.0); }},
      {"loop times", [&] { return rs_set_circular_loop_times(u, 5); }},
      {"loop times out of range", [&] { return rs_set_circular_loop_times(u, 0); }},
      {"playback cycle", [&] { return rs_set_track_playback_cycle(u, 0.02); }},
      {"add waypoint", [&] { return rs_add_waypoint(u, kTarget); }},
      {"remove waypoints", [&] { return rs_remove_all_waypoint(u); }},
      {"offset on base", [&] { return rs_set_relative_offset_on_base(u, &rel); }},
      {"offset on user", [&] { return rs_set_relative_offset_on_user(u, &rel, &frame); }},
      {"ahead distance", [&] { return rs_set_arrival_ahead_distance(u, 0.1); }},
      {"ahead time", [&] { return rs_set_arrival_ahead_time(u, 0.1); }},
      {"ahead blend", [&] { return rs_set_arrival_ahead_blend(u, 0.1); }},
      {"no ahead", [&] { return rs_set_no_arrival_ahead(u); }},
      {"teach coord", [&] { return rs_set_teach_coord(u, &frame); }},
      {"move joint", [&] { return rs_move_joint(u, kTarget, false); }},
      {"move joint ex", [&] { return rs_move_joint_ex(u, &prof, kTarget, false); }},
      {"move line", [&] { return rs_move_line(u, kTarget, false); }},
      {"move line ex", [&] { return rs_move_line_ex(u, &prof, kTarget, false); }},
      {"follow", [&] { return rs_follow_mode_move_joint(u, kTarget); }},
      {"stop", [&] { return rs_move_stop(u); }},
      {"fast stop", [&] { return rs_move_fast_stop(u); }},
      {"pause", [&] { return rs_move_pause(u); }},
      {"continue", [&] { return rs_move_continue(u); }},
      {"teach start", [&] { return rs_teach_move_start(u, ns::TeachJoint1, true); }},
      {"teach stop", [&] { return rs_teach_move_stop(u); }},
      {"startup", [&] { return rs_robot_startup(u, &load, 6, true, true, 1, &st); }},
      {"shutdown", [&] { return rs_robot_shutdown(u); }},
      {"control", [&] { return rs_robot_control(u, ns::ControlPowerOff); }},
  };
  for (const auto& r : rows) EXPECT_EQ(r.call(), 1002) << r.name;
  // An unknown handle must not reach the simulator through the one context that is logged in.
  EXPECT_TRUE(sim.requests().empty());
  // The getters were given value and limits, and the start-up call st. Their starting values must
  // survive, because a refused call may not write to its outputs.
  EXPECT_EQ(value, 0.5);
  EXPECT_EQ(limits.values[0], 1.0);
  EXPECT_EQ(st, ns::ServiceStateIdle);
}

TEST_F(ServiceCapiMove, NullRequiredPointerAnswers1003AndDoesNothing) {
  // These are valid arguments for the rows that test one null pointer among several. With only a
  // single pointer missing, the 1003 can be pinned to that pointer.
  ns::JointVelcAccParam limits{{1, 1, 1, 1, 1, 1}};
  double value = 0.5;
  const ns::MoveRelative rel = offset();
  const ns::CoordCalibrateByJointAngleAndTool frame = userFrame();
  const ns::MoveProfile_t prof = profile();
  const ns::ToolDynamicsParam load{};
  ns::ROBOT_SERVICE_STATE st = ns::ServiceStateIdle;
  // A function with two required pointers has one row for each of them, for instance profile and
  // joints of the extended moves. Checking only the first pointer would pass one row and fail the
  // other.
  const struct {
    const char* name;
    std::function<int()> call;
  } rows[] = {
      {"set joint acc", [&] { return rs_set_global_joint_maxacc(h, nullptr); }},
      {"set joint velc", [&] { return rs_set_global_joint_maxvelc(h, nullptr); }},
      {"get joint acc", [&] { return rs_get_global_joint_maxacc(h, nullptr); }},
      {"get joint velc", [&] { return rs_get_global_joint_maxvelc(h, nullptr); }},
      {"get line acc", [&] { return rs_get_global_end_max_line_acc(h, nullptr); }},
      {"get line velc", [&] { return rs_get_global_end_max_line_velc(h, nullptr); }},
      {"get angle acc", [&] { return rs_get_global_end_max_angle_acc(h, nullptr); }},
      {"get angle velc", [&] { return rs_get_global_end_max_angle_velc(h, nullptr); }},
      {"add waypoint", [&] { return rs_add_waypoint(h, nullptr); }},
      {"offset on base", [&] { return rs_set_relative_offset_on_base(h, nullptr); }},
      {"offset on user, offset",
       [&] { return rs_set_relative_offset_on_user(h, nullptr, &frame); }},
      {"offset on user, frame", [&] { return rs_set_relative_offset_on_user(h, &rel, nullptr); }},
      {"teach coord", [&] { return rs_set_teach_coord(h, nullptr); }},
      {"move joint", [&] { return rs_move_joint(h, nullptr, false); }},
      {"move joint ex, profile", [&] { return rs_move_joint_ex(h, nullptr, kTarget, false); }},
      {"move joint ex, joints", [&] { return rs_move_joint_ex(h, &prof, nullptr, false); }},
      {"move line", [&] { return rs_move_line(h, nullptr, false); }},
      {"move line ex, profile", [&] { return rs_move_line_ex(h, nullptr, kTarget, false); }},
      {"move line ex, joints", [&] { return rs_move_line_ex(h, &prof, nullptr, false); }},
      {"follow", [&] { return rs_follow_mode_move_joint(h, nullptr); }},
      {"startup, load", [&] { return rs_robot_startup(h, nullptr, 6, true, true, 1, &st); }},
      {"startup, state", [&] { return rs_robot_startup(h, &load, 6, true, true, 1, nullptr); }},
  };
  // The handle is known here, so the answer is 1003 and not 1002.
  for (const auto& r : rows) EXPECT_EQ(r.call(), 1003) << r.name;
  EXPECT_TRUE(sim.requests().empty());
  // The half-given offset was not taken either.
  EXPECT_FALSE(state().relativeMove.enable);
  // One row passed an enabled offset without a frame, another a user frame without an offset. If
  // either half had been stored before the other was checked, the flag would be on or the frame
  // type would be UserFrame.
  EXPECT_EQ(state().relativeFrame.coordType, ns::BaseFrame);
  EXPECT_EQ(st, ns::ServiceStateIdle);
  EXPECT_EQ(value, 0.5);
  EXPECT_EQ(limits.values[0], 1.0);
}

// ---- callbacks --------------------------------------------------------------------------

TEST_F(ServiceCapiMove, CallbacksRunOnRealTimePacketsAndThePushSwitchesStopThem) {
  using C = zudiro_test::ServiceCallbacks;
  // All registrations share one collector as their argument. The joint status, road point, step
  // and event callbacks have to be in place before the first packet is pushed, since the counts
  // below start from that packet.
  ASSERT_EQ(rs_setcallback_realtime_joint_status(h, &C::onStatus, &cb), 0);
  ASSERT_EQ(rs_setcallback_realtime_roadpoint(h, &C::onRoadPoint, &cb), 0);
  ASSERT_EQ(rs_setcallback_movep_step_num(h, &C::onStep, &cb), 0);
  ASSERT_EQ(rs_setcallback_robot_event(h, &C::onEvent, &cb), 0);
  // The lambda captures nothing, so it converts to a plain function pointer. It does no work; the
  // end speed registration is checked only through the stored slot.
  ASSERT_EQ(rs_setcallback_realtime_end_speed(
                h, [](double, void*) {}, &cb),
            0);
  EXPECT_EQ(rs_setcallback_robot_loginfo(h, &C::onLog, &cb), 0);

  // A null function keeps what was registered: the service's answers.
  const struct {
    // The log row is the exception: a null log function answers 10002, while the other five answer
    // 0. The table therefore carries an expected answer per row.
    const char* name;
    std::function<int()> call;
    int expected;
  } nulls[] = {
      {"joint status", [&] { return rs_setcallback_realtime_joint_status(h, nullptr, nullptr); },
       0},
      {"road point", [&] { return rs_setcallback_realtime_roadpoint(h, nullptr, nullptr); }, 0},
      {"end speed", [&] { return rs_setcallback_realtime_end_speed(h, nullptr, nullptr); }, 0},
      {"event", [&] { return rs_setcallback_robot_event(h, nullptr, nullptr); }, 0},
      {"step", [&] { return rs_setcallback_movep_step_num(h, nullptr, nullptr); }, 0},
      {"log", [&] { return rs_setcallback_robot_loginfo(h, nullptr, nullptr); }, 10002},
  };
  for (const auto& r : nulls) EXPECT_EQ(r.call(), r.expected) << r.name;
  {
    // The slots are private state guarded by callbackMutex, so they are read under it. The inner
    // block releases the lock before the packet is pushed and the callbacks have to run.
    auto& slots = *state().callbacks;
    std::lock_guard<std::mutex> lk(slots.callbackMutex);
    EXPECT_NE(slots.endSpeedSlot.fn, nullptr);
    // The argument must survive along with the function. A null registration that replaced only
    // the argument would leave a callback running with a null collector.
    EXPECT_EQ(slots.endSpeedSlot.arg, &cb);
  }

  push("R1_actual_q", statePacket());
  // The step callback is the signal that a packet has been worked through. The checks that follow
  // rely on the status and road point callbacks of the same packet having run by the time the step
  // is counted.
  ASSERT_TRUE(eventually([&] { return cb.stepCount() == 1; }));
  {
    // The callbacks write to the collector while this thread reads it, so its vectors are only
    // touched under its mutex.
    std::lock_guard<std::mutex> lk(cb.mu);
    ASSERT_EQ(cb.status.size(), 1u);
    ASSERT_EQ(cb.status[0].size(), 6u);
    for (int j = 0; j < 6; ++j) {
      // The expected value comes from list 0 of the packet, narrowed to single precision: the
      // joint at index 2 is 0.5 + 0.2 = 0.7 as a float. Comparing with the double would fail on
      // the rounding.
      EXPECT_EQ(cb.status[0][j].actualPosition, static_cast<float>(0.5 + 0.1 * j)) << j;
    }
    ASSERT_EQ(cb.roadPoints.size(), 1u);
    EXPECT_EQ(cb.roadPoints[0].position.x, kPose[0]);
  }
  // The event takes another topic and another callback than the state packets, so it is waited for
  // by its own count and leaves the step count at 1.
  push("R1_message", json::array({json::array({{{"timestamp", 1},
                                                {"level", "ERROR"},
                                                {"code", 10002},
                                                {"source", "sim"},
                                                {"args", json::array({"3"})}}})}));
  ASSERT_TRUE(eventually([&] { return cb.eventCount() == 1; }));

  // Switched off, the road point stops; then the joint status too.
  EXPECT_EQ(rs_enable_push_realtime_roadpoint(h, false), 0);
  // The second packet still adds a joint status but no road point, which shows that one switch
  // leaves the other callback alone.
  push("R1_actual_q", statePacket());
  ASSERT_TRUE(eventually([&] { return cb.stepCount() == 2; }));
  EXPECT_EQ(rs_enable_push_realtime_joint_status(h, false), 0);
  EXPECT_EQ(rs_enable_push_realtime_end_speed(h, false), 0);
  // With the status switched off as well, the third packet reaches only the step callback. That
  // callback has no switch here and goes on serving as the signal that the packet was handled.
  push("R1_actual_q", statePacket());
  ASSERT_TRUE(eventually([&] { return cb.stepCount() == 3; }));
  {
    std::lock_guard<std::mutex> lk(cb.mu);
    // Two statuses came from packets 1 and 2, and the one road point from packet 1.
    EXPECT_EQ(cb.status.size(), 2u);
    EXPECT_EQ(cb.roadPoints.size(), 1u);
  }
  {
    auto& slots = *state().callbacks;
    std::lock_guard<std::mutex> lk(slots.callbackMutex);
    // Switching off removes the registered function itself instead of setting a flag. That is why
    // switching on again has nothing to bring back.
    EXPECT_EQ(slots.endSpeedSlot.fn, nullptr);
  }

  // true switches nothing on: only a new registration brings a callback back.
  EXPECT_EQ(rs_enable_push_realtime_roadpoint(h, true), 0);
  // The fourth packet must add no road point although the push was just enabled. The final count
  // of 2 would be 3 if it did.
  push("R1_actual_q", statePacket());
  ASSERT_TRUE(eventually([&] { return cb.stepCount() == 4; }));
  ASSERT_EQ(rs_setcallback_realtime_roadpoint(h, &C::onRoadPoint, &cb), 0);
  push("R1_actual_q", statePacket());
  ASSERT_TRUE(eventually([&] { return cb.stepCount() == 5; }));
  // By now the road points stem from packets 1 and 5 and the statuses from packets 1 and 2. The
  // lock ends with the test body, before TearDown closes the context.
  std::lock_guard<std::mutex> lk(cb.mu);
  EXPECT_EQ(cb.roadPoints.size(), 2u);
  EXPECT_EQ(cb.status.size(), 2u);
}

// ---- move profile -----------------------------------------------------------------------

TEST_F(ServiceCapiMove, ProfileSettersReachTheServiceAndGettersReadIt) {
  // The twelve values of the two limit sets are all different, so a setter or getter that mixed up
  // acceleration and velocity, or two joints, would not read back correctly.
  const ns::JointVelcAccParam acc{{1.0, 1.5, 2.0, 2.5, 3.0, 3.5}};
  const ns::JointVelcAccParam velc{{4.0, 4.5, 5.0, 5.5, 6.0, 6.5}};
  // Only the joint at index 2 is out of range. The whole set has to be refused for it, and none of
  // the other five values may be taken over.
  const ns::JointVelcAccParam tooFast{{1.0, 1.0, 181.0, 1.0, 1.0, 1.0}};
  const ns::MoveRelative rel = offset();
  const ns::CoordCalibrateByJointAngleAndTool frame = userFrame();
  // Takes the getter as a function pointer, so one helper reads both joint limits. It checks the
  // answer code and returns the six values as a vector, which compares by content.
  auto joint = [&](int (*get)(uint16_t, ns::JointVelcAccParam*)) {
    ns::JointVelcAccParam p{};
    EXPECT_EQ(get(h, &p), 0);
    return Doubles(p.values, p.values + 6);
  };
  // The start value of -1.0 is none of the values expected below, so a getter that answers 0
  // without writing is caught.
  auto end = [&](int (*get)(uint16_t, double*)) {
    double v = -1.0;
    EXPECT_EQ(get(h, &v), 0);
    return v;
  };
  auto& d = state();
  // The rows share one context and depend on their order. The refused rows check that the value
  // set earlier is still there (2.0 for the joint at index 2, 0.4 for the angle velocity), the
  // base offset has to undo the user frame set just before it, and init comes last because it
  // resets the profile.
  const struct {
    const char* name;
    std::function<int()> call;
    int expected;
    std::function<bool()> holds;
  } rows[] = {
      {"joint acc", [&] { return rs_set_global_joint_maxacc(h, &acc); }, 0,
       [&] { return joint(rs_get_global_joint_maxacc) == Doubles(acc.values, acc.values + 6); }},
      {"joint velc", [&] { return rs_set_global_joint_maxvelc(h, &velc); }, 0,
       [&] { return joint(rs_get_global_joint_maxvelc) == Doubles(velc.values, velc.values + 6); }},
      {"joint acc refused", [&] { return rs_set_global_joint_maxacc(h, &tooFast); }, 10018,
       [&] { return joint(rs_get_global_joint_maxacc)[2] == 2.0; }},
      {"line acc", [&] { return rs_set_global_end_max_line_acc(h, 0.1); }, 0,
       [&] { return end(rs_get_global_end_max_line_acc) == 0.1; }},
      {"line velc", [&] { return rs_set_global_end_max_line_velc(h, 0.2); }, 0,
       [&] { return end(rs_get_global_end_max_line_velc) == 0.2; }},
      {"angle acc", [&] { return rs_set_global_end_max_angle_acc(h, 0.3); }, 0,
       [&] { return end(rs_get_global_end_max_angle_acc) == 0.3; }},
      {"angle velc", [&] { return rs_set_global_end_max_angle_velc(h, 0.4); }, 0,
       [&] { return end(rs_get_global_end_max_angle_velc) == 0.4; }},
      {"angle velc refused", [&] { return rs_set_global_end_max_angle_velc(h, 2.5); }, 10018,
       [&] { return end(rs_get_global_end_max_angle_velc) == 0.4; }},
      {"playback cycle", [&] { return rs_set_track_playback_cycle(h, 0.02); }, 0,
       [&] { return contextService().robotServiceGetTrackPlaybackCycle() == 0.02; }},
      {"ahead distance", [&] { return rs_set_arrival_ahead_distance(h, 0.11); }, 0,
       [&] { return d.arrivalAheadEnabled && d.arrivalAheadDistance == 0.11; }},
      {"ahead time", [&] { return rs_set_arrival_ahead_time(h, 0.22); }, 0,
       [&] { return d.arrivalAheadTime == 0.22; }},
      {"ahead blend", [&] { return rs_set_arrival_ahead_blend(h, 0.33); }, 0,
       [&] { return d.arrivalAheadBlendDistance == 0.33; }},
      {"no ahead", [&] { return rs_set_no_arrival_ahead(h); }, 0,
       [&] { return !d.arrivalAheadEnabled; }},
      {"teach coord", [&] { return rs_set_teach_coord(h, &frame); }, 0,
       [&] { return std::memcmp(&d.teachFrame, &frame, sizeof frame) == 0; }},
      {"offset on user", [&] { return rs_set_relative_offset_on_user(h, &rel, &frame); }, 0,
       [&] {
         // The frame is compared as raw bytes, so a field that was not copied fails the row even
         // if no test names it.
         return d.relativeMove.enable && d.relativeMove.offsetPosition[2] == -0.25f &&
                std::memcmp(&d.relativeFrame, &frame, sizeof frame) == 0;
       }},
      {"offset on base", [&] { return rs_set_relative_offset_on_base(h, &rel); }, 0,
       [&] { return d.relativeMove.enable && d.relativeFrame.coordType == ns::BaseFrame; }},
      {"init", [&] { return rs_init_global_move_profile(h); }, 0,
       [&] {
         // Doubles(6, 25.0) in round brackets is a vector of six times 25.0; in braces it would
         // hold the two numbers 6 and 25. Init replaces the 1.0 to 3.5 and the 0.2 set above, and
         // switches the offset off.
         return !d.relativeMove.enable && joint(rs_get_global_joint_maxacc) == Doubles(6, 25.0) &&
                end(rs_get_global_end_max_line_velc) == 3.0;
       }},
  };
  for (const auto& r : rows) {
    testing::internal::CaptureStdout();  // the refusals print their text
    // The answer is stored first so that the capture is closed before anything is checked.
    const int rc = r.call();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, r.expected) << r.name;
    EXPECT_TRUE(r.holds()) << r.name;
  }
  EXPECT_TRUE(sim.requests().empty());
}

// Both setters follow one rule: a value outside the range answers 1003 and leaves the previous
// value in force. The kept column is therefore the last accepted value, not a default.
TEST_F(ServiceCapiMove, BlendRadiusAndLoopTimesKeepOnlyTheirRanges) {
  ASSERT_EQ(rs_set_blend_radius(h, 0.02), 0);
  // The upper limit 0.05 is allowed and 0.0500001 is not; zero is refused as well. NaN needs its
  // own row because it compares false with everything, so a check written only as "too small or
  // too large" would let it pass.
  const struct {
    double radius;
    int expected;
    float kept;
  } radii[] = {
      {0.0, 1003, 0.02f},          {-0.01, 1003, 0.02f},
      {std::nan(""), 1003, 0.02f}, {0.05, 0, 0.05f},
      {0.0500001, 1003, 0.05f},    {std::numeric_limits<double>::infinity(), 1003, 0.05f},
  };
  for (const auto& r : radii) {
    EXPECT_EQ(rs_set_blend_radius(h, r.radius), r.expected) << r.radius;
    EXPECT_EQ(contextService().robotServiceGetGlobalBlendRadius(), r.kept) << r.radius;
  }
  // The kept single-precision 0.05 is what a joint move sends.
  sim.setAction(kMoveJoint, {{"result", 0}});
  const ns::JointVelcAccParam velc{{0.5, 1, 1, 1, 1, 1}};
  const ns::JointVelcAccParam acc{{0.75, 1, 1, 1, 1, 1}};
  ASSERT_EQ(rs_set_global_joint_maxvelc(h, &velc), 0);
  ASSERT_EQ(rs_set_global_joint_maxacc(h, &acc), 0);
  EXPECT_EQ(rs_move_joint(h, kTarget, false), 0);
  EXPECT_EQ(methods(), Strings{kMoveJoint});
  // The radius was kept as a float, and widening that float to a double for the request gives
  // 0.05000000074505806. The exact text would change if the service kept a double instead.
  EXPECT_EQ(texts(kMoveJoint),
            Strings{requestText(kMoveJoint,
                                R"({"a":0.5,"blend_radius":0.05000000074505806,"duration":0.0,)"
                                R"("q":[0.1,-0.2,0.3,-0.4,0.5,-0.6],"v":0.75})")});

  // Both ends of the range, 1 and 1000, are accepted. The first two rows are refused while nothing
  // has been set and leave 0; the last one is refused after 1000 and leaves 1000.
  const struct {
    int times;
    int expected;
    int kept;
  } loops[] = {{0, 1003, 0}, {1001, 1003, 0}, {1, 0, 1}, {1000, 0, 1000}, {-1, 1003, 1000}};
  for (const auto& r : loops) {
    EXPECT_EQ(rs_set_circular_loop_times(h, r.times), r.expected) << r.times;
    EXPECT_EQ(contextService().robotServiceGetGlobalCircularLoopTimes(), r.kept) << r.times;
  }
}

TEST_F(ServiceCapiMove, AddWaypointReportsAFailedKinematics) {
  // Fetches the list anew on each call into a vector of its own, so a result stored earlier does
  // not change when waypoints are added or removed later.
  auto waypoints = [&] {
    std::vector<ns::wayPoint_S> out;
    contextService().robotServiceGetGlobalWayPointVector(out);
    return out;
  };
  // The answer holds a usable pose but the code 3. The code alone has to decide: the call answers
  // 10001 and nothing is added, even though a pose was there to store.
  sim.setAction(kFk, fkAnswer(kPose, 3));
  EXPECT_EQ(rs_add_waypoint(h, kTarget), 10001);
  EXPECT_TRUE(waypoints().empty());

  sim.setAction(kFk, fkAnswer(kPose));
  EXPECT_EQ(rs_add_waypoint(h, kTarget), 0);
  const auto added = waypoints();
  ASSERT_EQ(added.size(), 1u);
  // A waypoint combines two sources: the position comes from the kinematics answer (y is -0.1) and
  // the joint angles from the caller's array (the last is -0.6).
  EXPECT_EQ(added[0].position.y, kPose[1]);
  EXPECT_EQ(added[0].jointAngles[5], kTarget[5]);
  // One kinematics request per attempt, the failed one included; it is not repeated.
  EXPECT_EQ(methods(), (Strings{kFk, kFk}));

  EXPECT_EQ(rs_remove_all_waypoint(h), 0);
  EXPECT_TRUE(waypoints().empty());
}

// ---- moves, stops, teach, power -----------------------------------------------------------

TEST_F(ServiceCapiMove, EachFunctionSendsTheRequestsOfItsOperation) {
  // The answers are set once for the whole table. They must outlast the clear at the start of each
  // row, which is meant to drop only the recorded requests.
  sim.setAction(kFk, fkAnswer(kPose));
  sim.setAction(kIk, {{"result", json::array({kIkJoints, 0})}});
  sim.setAction(kMoveJoint, {{"result", 0}});
  sim.setAction(kMoveLine, {{"result", 0}});
  sim.setAction(kExecId, {{"result", -1}});
  sim.setAction(kFollow, {{"result", 5}});
  for (const auto& m : {kOffsetEnable, kOffsetSet, kOffsetDisable, kPowerOn, kPowerOff, kStartup,
                        kInertial, kCollision}) {
    sim.setAction(m, {{"result", 0}});
  }
  sim.setAction(kStatus, {{"result", "Running"}});
  // The stop, abort, pause and resume answers are all different, as are those of speedJoint and
  // stopJoint. A row that gets 21 back thus proves both that the right method was called and that
  // its result was handed on unchanged.
  sim.setAction(kProgramStop, {{"result", 21}});
  sim.setAction(kProgramAbort, {{"result", 22}});
  sim.setAction(kPause, {{"result", 23}});
  sim.setAction(kResume, {{"result", -24}});
  sim.setAction(kSpeedJoint, {{"result", 11}});
  sim.setAction(kStopJoint, {{"result", 13}});
  sim.setAction(kMode, {{"result", "Running"}});
  // The simulated motion is given the same joints that the inverse kinematics answers, so the line
  // move that waits can find the arm where it expects it and come to an end.
  sim.command({{"cmd", "motion"}, {"q", kIkJoints}, {"mode", "arrive"}, {"line_q", kIkJoints}});

  const ns::MoveProfile_t prof = profile();
  ns::ToolDynamicsParam load{};
  load.payload = 1.5;
  // Starts as power-off so that the running state checked at the end can only have been written by
  // the start-up call.
  ns::ROBOT_SERVICE_STATE st = ns::ServiceStatePowerOff;
  // A joint move that waits asks for the execution id six times when the answer stays -1. The row
  // fixes that number, so a change to the wait's polling shows up here.
  const Strings execWait = {kExecId, kExecId, kExecId, kExecId, kExecId, kExecId};
  // The first list is taken by value, so the append works on a copy and the shared execWait list
  // stays as it is.
  auto then = [](Strings a, const Strings& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // setup is for a row that needs simulator answers of its own and is null otherwise. The command
  // value 16 answers -1 and expects an empty list, as it must be refused before anything is sent.
  const struct {
    const char* name;
    std::function<void()> setup;
    std::function<int()> call;
    int expected;
    Strings methods;
  } rows[] = {
      {"move joint", nullptr, [&] { return rs_move_joint(h, kTarget, false); }, 0, {kMoveJoint}},
      {"move joint, wait", nullptr, [&] { return rs_move_joint(h, kTarget, true); }, 0,
       then({kMoveJoint}, execWait)},
      {"move line", nullptr, [&] { return rs_move_line(h, kTarget, false); }, 0, {kFk, kMoveLine}},
      {"move joint ex",
       nullptr,
       [&] { return rs_move_joint_ex(h, &prof, kTarget, false); },
       0,
       {kFk, kFk, kFk, kFk, kOffsetEnable, kOffsetSet, kJoints, kIk, kMoveJoint, kOffsetDisable}},
      {"move line ex",
       nullptr,
       [&] { return rs_move_line_ex(h, &prof, kTarget, false); },
       0,
       {kFk, kFk, kFk, kFk, kMoveLine}},
      {"move line ex, wait",
       nullptr,
       [&] { return rs_move_line_ex(h, &prof, kTarget, true); },
       0,
       {kFk, kFk, kFk, kFk, kMoveLine, kJoints, kIk, kJoints}},
      {"follow", nullptr, [&] { return rs_follow_mode_move_joint(h, kTarget); }, 5, {kFollow}},
      {"stop", nullptr, [&] { return rs_move_stop(h); }, 21, {kStatus, kProgramStop}},
      {"fast stop", nullptr, [&] { return rs_move_fast_stop(h); }, 22, {kStatus, kProgramAbort}},
      {"pause", nullptr, [&] { return rs_move_pause(h); }, 23, {kPause}},
      {"continue", nullptr, [&] { return rs_move_continue(h); }, -24, {kResume}},
      {"teach start",
       nullptr,
       [&] { return rs_teach_move_start(h, ns::TeachJoint2, false); },
       11,
       {kSpeedJoint}},
      {"teach stop", nullptr, [&] { return rs_teach_move_stop(h); }, 13, {kStopJoint}},
      {"control",
       nullptr,
       [&] { return rs_robot_control(h, ns::ControlPowerOff); },
       0,
       {kPowerOff}},
      {"control out of range",
       nullptr,
       [&] { return rs_robot_control(h, static_cast<ns::RobotControlCommand>(16)); },
       -1,
       {}},
      {"startup",
       nullptr,
       [&] { return rs_robot_startup(h, &load, 7, false, true, 3, &st); },
       0,
       {kPowerOn, kStartup, kMode, kInertial, kCollision, kMode}},
      {"shutdown waits for the power-off",
       [&] {
         // The scripted answers are used up first, then the standing one applies: Running,
         // PowerOn, PowerOff. The shutdown therefore asks for the mode three times and returns
         // only on the third answer.
         sim.script(kMode, {{{"result", "Running"}}, {{"result", "PowerOn"}}});
         // This replaces the standing answer Running, which the start-up row needs. The shutdown
         // row has to stay after it.
         sim.setAction(kMode, {{"result", "PowerOff"}});
       },
       [&] { return rs_robot_shutdown(h); },
       0,
       {kProgramStop, kPowerOff, kMode, kMode, kMode}},
  };
  for (const auto& r : rows) {
    sim.command({{"cmd", "clear"}});
    // Most rows have no setup, and calling an empty std::function would throw.
    if (r.setup) r.setup();
    EXPECT_EQ(r.call(), r.expected) << r.name;
    EXPECT_EQ(methods(), r.methods) << r.name;
  }
  EXPECT_EQ(st, ns::ServiceStateRunning);
  // These values come from the start-up row, called with collision class 7, the flags false and
  // true, and board acceleration 3. The two flags differ so that exchanging them would be noticed.
  EXPECT_FALSE(state().startupFlag1);
  EXPECT_TRUE(state().startupFlag2);
  EXPECT_EQ(state().boardMaxAcc, 3);
  EXPECT_EQ(state().collisionClass, 7);
  EXPECT_EQ(state().toolDynamicsCache.payload, 1.5);
}

}  // namespace

}  // namespace test_service_capi_move
