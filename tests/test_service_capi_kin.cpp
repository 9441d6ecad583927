// The rs_ functions of the offline track, position streaming, kinematics,
// frames and calibrations against the simulator, and the result texts.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot_service/rs_api.h"
#include "robot_service/rs_kin_api.h"
#include "tests/support/service_support.h"
#include "tests/support/temp_file.h"

namespace test_service_capi_kin {

namespace ns = vorn_robot_namespace;
using nlohmann::json;
using zudiro_test::allBytes;
using zudiro_test::serviceOutput;

using namespace zudiro_test::method;

namespace {

// These names select which simulator request gets a scripted answer, and they pick requests out of
// the recording. They must match the method strings the service sends exactly.
const std::string kTcp = "rob1.RobotConfig.getTcpOffset";
const std::string kIkAll = "rob1.RobotAlgorithm.inverseKinematicsAll";
const std::string kToQuat = "Math.rpyToQuaternion";
const std::string kToRpy = "Math.quaternionToRpy";
const std::string kIdentify = "Math.tcpOffsetIdentify";
const std::string kAlloc = "rob1.MotionControl.pathBufferAlloc";
const std::string kAppend = "rob1.MotionControl.pathBufferAppend";
const std::string kValid = "rob1.MotionControl.pathBufferValid";
const std::string kServo = "rob1.MotionControl.servoJoint";

using Row = std::array<double, 6>;
using Rows = std::vector<Row>;
// rowsOf() reinterprets the vector's storage, so a Row with padding would shift every row after
// the first. This stops the build in that case.
static_assert(sizeof(Row) == sizeof(double[6]), "rows are passed as double (*)[6]");

// All six values differ in size and their signs alternate, so a swapped, dropped or negated joint
// changes the request.
const double kQ[6] = {0.1, -0.2, 0.3, -0.4, 0.5, -0.6};
const json kFlange = {0.4, -0.1, 0.6, 0.1, 0.2, 0.3};

// Three taught configurations whose flange poses define the frame
// (0.1, 0.2, 0.3, 0, 0, pi/2).
const double kPoints[3][6] = {{0.1, 0, 0, 0, 0, 0}, {0.2, 0, 0, 0, 0, 0}, {0.3, 0, 0, 0, 0, 0}};
// With the z axis turned by pi/2, the frame's x axis points along base +y and its y axis along
// base -x. The second point is therefore the origin plus (0, 1, 0), and the third is the origin
// plus (-1, 0, 0).
const json kPointFlanges = {
    {0.1, 0.2, 0.3, 0, 0, 0}, {0.1, 1.2, 0.3, 0, 0, 0}, {-0.9, 0.2, 0.3, 0, 0, 0}};

// The init call comes first so that the type and the taught joint angles set afterwards cannot be
// overwritten by it. Fields not set here keep what init gives them.
ns::CoordCalibrateByJointAngleAndTool userFrame() {
  ns::CoordCalibrateByJointAngleAndTool f{};
  ServiceInterface::initCoordCalibrateByJointAngleAndToolDataType(f);
  f.coordType = ns::UserFrame;
  std::memcpy(f.pointJointAngles, kPoints, sizeof kPoints);
  return f;
}

// The conversion is called on the class, so it needs neither a service object nor a context. Its
// result code is dropped, and the angles passed in must be valid ones.
ns::Ori oriOf(double rx, double ry, double rz) {
  ns::Ori o{};
  ServiceInterface::RPYToQuaternion(ns::Rpy{rx, ry, rz}, o);
  return o;
}

// The returned pointer refers to the vector's own storage. It is good only while the vector lives
// and is not resized, so callers keep the rows in a named variable.
const double (*rowsOf(const Rows& rows))[6] {
  return reinterpret_cast<const double(*)[6]>(rows.data());
}

// Rows with distinct joint angles: row i, joint j is i + j / 10.
Rows distinctRows(int n) {
  // n must not be negative, because the cast would turn it into a huge size. Zero gives an empty
  // list.
  Rows rows(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    // Dividing by 10.0 keeps the fraction that an integer division would lose: row 2, joint 3 is
    // 2.3. As j stays below 6, no two cells of a list are equal, so a misplaced row or joint is
    // noticed.
    for (int j = 0; j < 6; ++j) rows[i][j] = i + j / 10.0;
  }
  return rows;
}

// A context of the C interface, logged in to the simulator beside the
// fixture's own service; that service gives the direct answers the rs_
// functions are compared with.
class ServiceCapiKin : public zudiro_test::LoggedInService {
 protected:
  // The base fixture must be up first, since the simulator's port and the answers set below depend
  // on it.
  void SetUp() override {
    LoggedInService::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so it has to be checked
    // here before going on.
    if (HasFatalFailure()) return;
    ASSERT_EQ(rs_create_context(&h), 0);
    ASSERT_EQ(rs_login(h, "127.0.0.1", sim.basePort()), 0);
    // The wildcard answers with a plain 0. The methods set after it need results of another shape,
    // such as a boolean, a six-number offset or a quaternion.
    sim.setAction("*", {{"result", 0}});  // the path buffer and servo requests among them
    sim.setAction(kValid, {{"result", true}});
    sim.setAction(kTcp, {{"result", {0, 0, 0, 0, 0, 0}}});
    sim.setAction(kToQuat, {{"result", {0.9, 0.1, 0.2, 0.3}}});
    // The taught points get their flange poses, any other configuration kFlange.
    json cases = json::array();
    // Each case pairs a value of "q" with its answer. A request for {0.2, 0, 0, 0, 0, 0}, for
    // example, gets the second flange pose with code 0.
    for (int i = 0; i < 3; ++i) {
      cases.push_back({std::vector<double>(kPoints[i], kPoints[i] + 6),
                       {{"result", json::array({kPointFlanges[i], 0})}}});
    }
    sim.setByParam(kFk, "q", cases, {{"result", json::array({kFlange, 0})}});
    // Drops the requests recorded during setup, so a test's counts and comparisons start from an
    // empty recording.
    sim.command({{"cmd", "clear"}});
  }
  // GoogleTest runs this even after a fatal failure in SetUp, in which case h may still hold its
  // initial 0xFFFF.
  void TearDown() override { rs_destory_context(h); }

  // Method and parameters of each recorded request, in order; then cleared.
  json takeRequests() {
    // Starting from an explicit empty array matters: with no requests the result equals
    // json::array(), whereas a default json would be null and compare unequal.
    json out = json::array();
    for (auto& r : sim.requests()) out.push_back({r["method"], r["json"]["params"]});
    sim.command({{"cmd", "clear"}});
    return out;
  }
  // The "size" of each track allocation, in order.
  std::vector<int> allocatedSizes() {
    // Reads the recording without clearing it, so other checks on the same requests can follow.
    std::vector<int> out;
    for (auto& p : params(kAlloc)) out.push_back(p["size"].get<int>());
    return out;
  }

  uint16_t h = 0xFFFF;
};

// Everything an rs_ call or its service operation may write.
struct Outputs {
  // The struct is filled with memset and compared with memcmp as one block, so any field added
  // must stay plain data. Fields a call does not use keep the fill pattern, which also exposes
  // stray writes.
  ns::Pos pos;
  ns::Ori ori;
  ns::Rpy rpy;
  ns::wayPoint_S wp;
  double position[3];
  double rotation[9];
  double origin[3];
  ns::ToolInEndDesc tool;
  int second;  // the result of a second call
};

// Each rs_ function answers, writes and sends what its service operation does
// with the same arguments (asymmetric values, so a swapped or dropped argument
// shows).
TEST_F(ServiceCapiKin, SameAnswersAsTheServiceOperation) {
  sim.setAction(kIk, {{"result", json::array({{0.5, 0.4, 0.3, 0.2, 0.1, 0.0}, 0})}});
  sim.setAction(kToRpy, {{"result", {0.1, 0.2, 0.3}}});
  sim.setAction(kIdentify, {{"result", json::array({{0.01, 0.02, 0.03, 0.4, 0.5, 0.6}, 0})}});
  // A nonzero answer, so that a function which loses the servo result and reports plain success
  // differs from the service operation.
  sim.setAction(kServo, {{"result", 7}});

  const ns::Rpy rpy{0.3, -0.4, 2.5};
  const ns::Pos pos{0.4, -0.1, 0.5};
  const ns::Ori ori = oriOf(0.1, 0.2, 0.3);
  const auto frame = userFrame();
  const ns::ToolInEndDesc tool{{0.01, 0.02, 0.15}, oriOf(0, 0, 0.5)};
  rs_tool_calibration_points points{};
  for (int i = 0; i < 4; ++i) {
    // Four positions are filled but only three counted. The fourth, {4.0, 4.5, 4.25}, would change
    // the request if it were used. The third orientation below serves the same purpose.
    points.positionPoints[i].position = {1.0 + i, 1.5 + i, 1.25 + i};
  }
  for (int i = 0; i < 3; ++i) points.orientationPoints[i].orientation = oriOf(0.1 * i, 0.2, -0.3);
  points.positionPointCount = 3;
  points.orientationPointCount = 2;
  // These lists hold just the counted points, which is what the service operation takes in place
  // of arrays with counts.
  const std::vector<ns::wayPoint_S> usedPositions(points.positionPoints, points.positionPoints + 3);
  const std::vector<ns::wayPoint_S> usedOrientations(points.orientationPoints,
                                                     points.orientationPoints + 2);
  double servo[6];
  // kQ is const, so the servo calls get a writable copy.
  std::memcpy(servo, kQ, sizeof servo);
  // The cases refer to this file by path and run in the loop at the end, so it has to stay in
  // scope for the whole test.
  zudiro_test::TempFile track("1,2,3,4,5,6\n");
  const Rows rows = distinctRows(2);
  // The row lists, done by hand on the service.
  auto viaFk = [&](ServiceInterface& s) {
    // Runs one forward kinematics per row, which sends the same requests the rs_ row functions are
    // expected to send. Result codes are ignored here because the simulator answers these rows
    // with success.
    std::vector<ns::wayPoint_S> list;
    for (const Row& r : rows) {
      ns::wayPoint_S wp{};
      s.robotServiceRobotFk(r.data(), 6, wp);
      list.push_back(wp);
    }
    return list;
  };
  ServiceInterface& s = *service;

  using Call = std::function<int(Outputs&)>;
  // The context and the direct service each keep their own track and streaming state. Running
  // every case on both sides in the same order keeps the two in step, so the order of the table
  // matters: a case starts from what the earlier ones left behind.
  const struct {
    const char* what;
    Call rs;
    Call direct;
  } cases[] = {
      {"rpy to quaternion", [&](Outputs& o) { return rs_rpy_to_quaternion(h, &rpy, &o.ori); },
       [&](Outputs& o) { return s.RPYToQuaternion(rpy, o.ori); }},
      {"quaternion to rpy", [&](Outputs& o) { return rs_quaternion_to_rpy(h, &ori, &o.rpy); },
       [&](Outputs& o) { return s.quaternionToRPY(ori, o.rpy); }},
      {"forward kinematics", [&](Outputs& o) { return rs_forward_kin(h, kQ, &o.wp); },
       [&](Outputs& o) { return s.robotServiceRobotFk(kQ, 6, o.wp); }},
      {"inverse kinematics", [&](Outputs& o) { return rs_inverse_kin(h, kQ, &pos, &ori, &o.wp); },
       [&](Outputs& o) { return s.robotServiceRobotIk(kQ, pos, ori, o.wp); }},
      {"base to user",
       [&](Outputs& o) { return rs_base_to_user(h, &pos, &ori, &frame, &tool, &o.pos, &o.ori); },
       [&](Outputs& o) { return s.baseToUserCoordinate(pos, ori, frame, tool, o.pos, o.ori); }},
      {"user to base",
       [&](Outputs& o) { return rs_user_to_base(h, &pos, &ori, &frame, &tool, &o.pos, &o.ori); },
       [&](Outputs& o) { return s.userToBaseCoordinate(pos, ori, frame, tool, o.pos, o.ori); }},
      {"additional tool",
       [&](Outputs& o) {
         return rs_base_to_base_additional_tool(h, &pos, &ori, &tool, &o.pos, &o.ori);
       },
       [&](Outputs& o) { return s.baseToBaseAdditionalTool(pos, ori, tool, o.pos, o.ori); }},
      {"user frame calibration",
       [&](Outputs& o) {
         return rs_user_coord_calibrate(h, &frame, o.position, o.rotation, o.origin);
       },
       [&](Outputs& o) {
         return s.robotServiceUserCoordinateCalibration(frame, o.position, o.rotation, o.origin);
       }},
      {"user frame check", [&](Outputs&) { return rs_check_user_coord(h, &frame); },
       [&](Outputs&) { return s.robotServiceCheckUserCoordinate(frame); }},
      {"tool calibration", [&](Outputs& o) { return rs_tool_calibration(h, &points, &o.tool); },
       [&](Outputs& o) {
         return s.robotServiceToolCalibration(usedPositions, usedOrientations,
                                              ns::ToolOriCalibrateMathodDefault, o.tool);
       }},
      {"track file, then start",
       [&](Outputs& o) {
         const int rc = rs_append_offline_track_file(h, track.path.c_str());
         // The start is part of the case because it is what sends the collected track, so the
         // appended points only become comparable here. Its code goes into the outputs and is
         // compared along with them.
         o.second = rs_startup_offline_track(h);
         return rc;
       },
       [&](Outputs& o) {
         const int rc = s.robotServiceOfflineTrackWaypointAppend(track.path.c_str());
         // The rs_ function has no parameter for this flag, so the comparison pins it to behave as
         // if true were passed.
         o.second = s.robotServiceOfflineTrackMoveStartup(true);
         return rc;
       }},
      {"track rows, then start",
       [&](Outputs& o) {
         const int rc = rs_append_offline_track_waypoint(h, rowsOf(rows), 2);
         o.second = rs_startup_offline_track(h);
         return rc;
       },
       [&](Outputs& o) {
         const int rc = s.robotServiceOfflineTrackWaypointAppend(viaFk(s));
         o.second = s.robotServiceOfflineTrackMoveStartup(true);
         return rc;
       }},
      {"clear track", [&](Outputs&) { return rs_clear_offline_track(h); },
       [&](Outputs&) { return s.robotServiceOfflineTrackWaypointClear(); }},
      {"stop track", [&](Outputs&) { return rs_stop_offline_track(h); },
       [&](Outputs&) { return s.robotServiceOfflineTrackMoveStop(); }},
      {"one servo target", [&](Outputs&) { return rs_set_waypoint_to_canbus(h, servo); },
       [&](Outputs&) { return s.robotServiceSetRobotPosData2Canbus(servo); }},
      {"servo rows", [&](Outputs&) { return rs_set_waypoints_to_canbus(h, rowsOf(rows), 2); },
       [&](Outputs&) { return s.robotServiceSetRobotPosData2Canbus(viaFk(s)); }},
      {"streaming off, servo rows",
       [&](Outputs& o) {
         // The servo rows are sent after leaving the mode to compare how both sides behave then.
         // The next case enters the mode again on both sides.
         o.second = rs_leave_tcp2canbus_mode(h);
         return rs_set_waypoints_to_canbus(h, rowsOf(rows), 2);
       },
       [&](Outputs& o) {
         o.second = s.robotServiceLeaveTcp2CanbusMode();
         return s.robotServiceSetRobotPosData2Canbus(viaFk(s));
       }},
      {"streaming on", [&](Outputs&) { return rs_enter_tcp2canbus_mode(h); },
       [&](Outputs&) { return s.robotServiceEnterTcp2CanbusMode(); }},
      {"reduce parameters", [&](Outputs&) { return rs_set_reduce_para(h, 0.5, kQ, 6); },
       [&](Outputs&) { return s.robotSetReducePara(0.5, kQ, 6); }},
      {"excitation track", [&](Outputs&) { return rs_startup_excit_traj_track(h, "t", -3, -1); },
       [&](Outputs&) {
         // The plain int given to the rs_ function must arrive as this enum value. Two different
         // negative numbers show a swap or a lost sign.
         return s.startupOfflineExcitTrajService("t", ns::Robot_Dyn_identify_traj(-3), -1, true);
       }},
  };
  // One side's result, outputs, printed texts and requests.
  struct Run {
    int rc;
    Outputs out;
    std::string stdoutText, stderrText;
    json sent;
  };
  auto run = [&](const std::function<int(Outputs&)>& call) {
    Run r;
    // The same pattern on both sides makes untouched bytes, padding included, compare equal.
    std::memset(&r.out, 0x5A, sizeof r.out);
    // GoogleTest allows one capture per stream at a time, so both are ended before run returns and
    // runs must not be nested.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    r.rc = call(r.out);
    r.stderrText = serviceOutput(testing::internal::GetCapturedStderr());
    r.stdoutText = serviceOutput(testing::internal::GetCapturedStdout());
    // Taking the requests also clears them, so the second side does not see those of the first.
    r.sent = takeRequests();
    return r;
  };
  for (const auto& c : cases) {
    const Run viaRs = run(c.rs);
    const Run direct = run(c.direct);
    EXPECT_EQ(viaRs.rc, direct.rc) << c.what;
    // A bitwise comparison without tolerance is right here, since both sides work from the same
    // simulator answers.
    EXPECT_EQ(std::memcmp(&viaRs.out, &direct.out, sizeof viaRs.out), 0) << c.what;
    EXPECT_EQ(viaRs.sent, direct.sent) << c.what;
    EXPECT_EQ(viaRs.stdoutText, direct.stdoutText) << c.what;
    EXPECT_EQ(viaRs.stderrText, direct.stderrText) << c.what;
  }
}

TEST_F(ServiceCapiKin, UnknownHandleDoesNothing) {
  // SetUp creates a single context, so the neighbouring number belongs to none. The cast wraps:
  // 0xFFFF would give 0.
  const uint16_t u = static_cast<uint16_t>(h + 1);
  const auto frame = userFrame();
  const ns::Pos pos{0.4, -0.1, 0.5};
  const ns::Ori ori{1, 0, 0, 0};
  const ns::Rpy rpy{0.1, 0.2, 0.3};
  const ns::ToolInEndDesc tool{{0, 0, 0.1}, {1, 0, 0, 0}};
  rs_tool_calibration_points points{};
  // Both counts are within the accepted range, so the answer can only come from the handle and not
  // from the count check.
  points.positionPointCount = 1;
  points.orientationPointCount = 1;
  const Rows rows = distinctRows(2);
  double servo[6] = {};
  Outputs o;
  rs_ik_solution_set set;
  std::memset(&o, 0x5A, sizeof o);
  std::memset(&set, 0x5A, sizeof set);
  std::vector<int> list = {4, 5};

  // Some arguments are bad in themselves, such as the missing file and the null limits. Still
  // getting 1002 shows that the handle is looked at before them.
  const struct {
    const char* what;
    std::function<int()> call;
  } cases[] = {
      {"append rows", [&] { return rs_append_offline_track_waypoint(u, rowsOf(rows), 2); }},
      {"append file", [&] { return rs_append_offline_track_file(u, "/nonexistent/t.txt"); }},
      {"clear", [&] { return rs_clear_offline_track(u); }},
      {"start", [&] { return rs_startup_offline_track(u); }},
      {"stop", [&] { return rs_stop_offline_track(u); }},
      {"servo rows", [&] { return rs_set_waypoints_to_canbus(u, rowsOf(rows), 2); }},
      {"servo", [&] { return rs_set_waypoint_to_canbus(u, servo); }},
      {"enter", [&] { return rs_enter_tcp2canbus_mode(u); }},
      {"leave", [&] { return rs_leave_tcp2canbus_mode(u); }},
      {"excitation", [&] { return rs_startup_excit_traj_track(u, "t", 1, 1); }},
      {"reduce", [&] { return rs_set_reduce_para(u, 0.5, nullptr, 0); }},
      {"fk", [&] { return rs_forward_kin(u, kQ, &o.wp); }},
      {"ik", [&] { return rs_inverse_kin(u, kQ, &pos, &ori, &o.wp); }},
      {"ik all", [&] { return rs_inverse_kin_closed_form(u, &pos, &ori, &set); }},
      {"rpy", [&] { return rs_rpy_to_quaternion(u, &rpy, &o.ori); }},
      {"quaternion", [&] { return rs_quaternion_to_rpy(u, &ori, &o.rpy); }},
      {"base to user",
       [&] { return rs_base_to_user(u, &pos, &ori, &frame, &tool, &o.pos, &o.ori); }},
      {"user to base",
       [&] { return rs_user_to_base(u, &pos, &ori, &frame, &tool, &o.pos, &o.ori); }},
      {"tool",
       [&] { return rs_base_to_base_additional_tool(u, &pos, &ori, &tool, &o.pos, &o.ori); }},
      {"calibrate",
       [&] { return rs_user_coord_calibrate(u, &frame, o.position, o.rotation, o.origin); }},
      {"check", [&] { return rs_check_user_coord(u, &frame); }},
      {"tool calibration", [&] { return rs_tool_calibration(u, &points, &o.tool); }},
  };
  testing::internal::CaptureStdout();
  for (const auto& c : cases) EXPECT_EQ(c.call(), 1002) << c.what;
  // This function reports every failure tested here as 1 instead of 1002 or 1003, which is why it
  // stands outside the table.
  EXPECT_EQ(rs_get_dynidentify_results(u, &list), 1);
  EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStdout()), "");
  EXPECT_EQ(list, (std::vector<int>{4, 5}));
  EXPECT_TRUE(allBytes(o, 0x5A));
  EXPECT_TRUE(allBytes(set, 0x5A));
  EXPECT_EQ(takeRequests(), json::array());
}

template <typename T>
T* unlessAt(int nullAt, int index, T* p) {
  // index is the position of this pointer in the call and nullAt the position to blank. If nullAt
  // matches no index, all pointers pass through unchanged.
  return nullAt == index ? nullptr : p;
}

TEST_F(ServiceCapiKin, NullRequiredPointersAnswer1003WithoutARequest) {
  const auto frame = userFrame();
  const ns::Pos pos{0.4, -0.1, 0.5};
  const ns::Ori ori{1, 0, 0, 0};
  const ns::Rpy rpy{0.1, 0.2, 0.3};
  const ns::ToolInEndDesc tool{{0, 0, 0.1}, {1, 0, 0, 0}};
  // Both counts stay zero, which the count check accepts, so a 1003 from the tool calibration
  // comes from the null pointer.
  rs_tool_calibration_points points{};
  const Rows rows = distinctRows(1);
  Outputs o;
  rs_ik_solution_set set;
  std::memset(&o, 0x5A, sizeof o);
  std::memset(&set, 0x5A, sizeof set);

  // Each function with each of its required pointers null in turn.
  const struct {
    const char* what;
    // Must equal the number of unlessAt() positions in the call. A smaller number leaves the last
    // pointers untested, and a larger one makes a call with nothing null, which would go through
    // to the simulator.
    int pointers;
    std::function<int(int)> call;
  } cases[] = {
      {"append rows", 1,
       [&](int n) { return rs_append_offline_track_waypoint(h, unlessAt(n, 0, rowsOf(rows)), 1); }},
      {"append file", 1,
       [&](int n) { return rs_append_offline_track_file(h, unlessAt(n, 0, "t")); }},
      {"servo rows", 1,
       [&](int n) { return rs_set_waypoints_to_canbus(h, unlessAt(n, 0, rowsOf(rows)), 1); }},
      {"excitation", 1,
       [&](int n) { return rs_startup_excit_traj_track(h, unlessAt(n, 0, "t"), 1, 1); }},
      {"fk", 2,
       [&](int n) { return rs_forward_kin(h, unlessAt(n, 0, kQ), unlessAt(n, 1, &o.wp)); }},
      {"ik", 4,
       [&](int n) {
         return rs_inverse_kin(h, unlessAt(n, 0, kQ), unlessAt(n, 1, &pos), unlessAt(n, 2, &ori),
                               unlessAt(n, 3, &o.wp));
       }},
      {"ik all", 3,
       [&](int n) {
         return rs_inverse_kin_closed_form(h, unlessAt(n, 0, &pos), unlessAt(n, 1, &ori),
                                           unlessAt(n, 2, &set));
       }},
      {"rpy", 2,
       [&](int n) {
         return rs_rpy_to_quaternion(h, unlessAt(n, 0, &rpy), unlessAt(n, 1, &o.ori));
       }},
      {"quaternion", 2,
       [&](int n) {
         return rs_quaternion_to_rpy(h, unlessAt(n, 0, &ori), unlessAt(n, 1, &o.rpy));
       }},
      {"base to user", 6,
       [&](int n) {
         return rs_base_to_user(h, unlessAt(n, 0, &pos), unlessAt(n, 1, &ori),
                                unlessAt(n, 2, &frame), unlessAt(n, 3, &tool),
                                unlessAt(n, 4, &o.pos), unlessAt(n, 5, &o.ori));
       }},
      {"user to base", 6,
       [&](int n) {
         return rs_user_to_base(h, unlessAt(n, 0, &pos), unlessAt(n, 1, &ori),
                                unlessAt(n, 2, &frame), unlessAt(n, 3, &tool),
                                unlessAt(n, 4, &o.pos), unlessAt(n, 5, &o.ori));
       }},
      {"tool", 5,
       [&](int n) {
         return rs_base_to_base_additional_tool(h, unlessAt(n, 0, &pos), unlessAt(n, 1, &ori),
                                                unlessAt(n, 2, &tool), unlessAt(n, 3, &o.pos),
                                                unlessAt(n, 4, &o.ori));
       }},
      {"calibrate", 4,
       [&](int n) {
         return rs_user_coord_calibrate(h, unlessAt(n, 0, &frame), unlessAt(n, 1, o.position),
                                        unlessAt(n, 2, o.rotation), unlessAt(n, 3, o.origin));
       }},
      {"check", 1, [&](int n) { return rs_check_user_coord(h, unlessAt(n, 0, &frame)); }},
      {"tool calibration", 2,
       [&](int n) {
         return rs_tool_calibration(h, unlessAt(n, 0, &points), unlessAt(n, 1, &o.tool));
       }},
  };
  testing::internal::CaptureStdout();
  for (const auto& c : cases) {
    // For "ik" with 4 pointers this makes four calls, n = 0 to 3, each with exactly one null.
    for (int n = 0; n < c.pointers; ++n) EXPECT_EQ(c.call(n), 1003) << c.what << " #" << n;
  }
  EXPECT_EQ(rs_get_dynidentify_results(h, nullptr), 1);
  EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStdout()), "");
  EXPECT_TRUE(allBytes(o, 0x5A));
  EXPECT_TRUE(allBytes(set, 0x5A));
  EXPECT_EQ(takeRequests(), json::array());

  // Pointers that are passed on: the service's own answers.
  EXPECT_EQ(rs_set_reduce_para(h, 0.5, nullptr, 3), 0);
  EXPECT_EQ(rs_set_waypoint_to_canbus(h, nullptr), -1);
  // Null rows are refused only when there are rows to read: a count of 1 gave 1003 above, while 0
  // succeeds as an empty list.
  EXPECT_EQ(rs_append_offline_track_waypoint(h, nullptr, 0), 0);
  EXPECT_EQ(rs_set_waypoints_to_canbus(h, nullptr, 0), 0);
  // The servo list takes a negative count as empty, unlike the offline track, which answers a
  // negative count with 1003.
  EXPECT_EQ(rs_set_waypoints_to_canbus(h, nullptr, -1), 0);
  EXPECT_EQ(takeRequests(), json::array());
  // The placeholder's answer turns into 1, the list kept.
  std::vector<int> list = {4, 5};
  testing::internal::CaptureStdout();
  EXPECT_EQ(rs_get_dynidentify_results(h, &list), 1);
  // A null list and an unknown handle stayed silent above. Output here shows that the call got
  // through to the service.
  EXPECT_NE(serviceOutput(testing::internal::GetCapturedStdout()), "");  // the service's notice
  EXPECT_EQ(list, (std::vector<int>{4, 5}));
}

TEST_F(ServiceCapiKin, OfflineRowCountIsCheckedBeforeAnyRequest) {
  const Rows many = distinctRows(3001);
  // The limit is 3000 rows, so 3001 is the first count refused. The loop variable hides the
  // fixture's count() helper only inside this loop.
  for (int count : {3001, -1, -3001}) {
    EXPECT_EQ(rs_append_offline_track_waypoint(h, rowsOf(many), count), 1003) << count;
  }
  EXPECT_EQ(takeRequests(), json::array());

  // 3000 rows: three requests each, then one track of 3000.
  EXPECT_EQ(rs_append_offline_track_waypoint(h, rowsOf(many), 3000), 0);
  EXPECT_EQ(count(kFk), 3000);
  // Each row costs a forward kinematics, a tool offset and a quaternion request: 3000 * 3 = 9000.
  EXPECT_EQ(static_cast<int>(sim.requests().size()), 9000);
  sim.command({{"cmd", "clear"}});
  testing::internal::CaptureStdout();
  EXPECT_EQ(rs_startup_offline_track(h), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(allocatedSizes(), std::vector<int>{3000});
  const auto appends = params(kAppend);
  // 3000 waypoints in 300 requests is ten per append.
  EXPECT_EQ(appends.size(), 300u);
  // Runs on across the appends, so the check covers the order of the whole track and not only that
  // within one request.
  std::size_t at = 0;
  for (const auto& p : appends) {
    for (const auto& q : p["waypoints"]) {
      // Stops at the first surplus waypoint, before it is compared with a row that was never meant
      // to be sent.
      ASSERT_LT(at, 3000u);
      ASSERT_EQ(q.get<Row>(), many[at]) << at;
      ++at;
    }
  }
  // The loop alone would accept a track that ends early, so the total is checked too.
  EXPECT_EQ(at, 3000u);
}

// A failing forward kinematics on row 2 of 3 ends both row lists with its
// code: nothing reaches the track or the servo stream (a zero waypoint in its
// place would send the arm to the all-zero configuration).
TEST_F(ServiceCapiKin, FailingRowEndsTheListWithItsCode) {
  const Rows rows = distinctRows(3);
  const json ok = {{"result", json::array({kFlange, 0})}};
  // The second element is the robot's own code. A nonzero one comes back from the rs_ function as
  // 10011, not as 3.
  const json failed = {{"result", json::array({json::array(), 3})}};
  // Row one makes all three requests. Row two still asks for the tool offset but stops before the
  // quaternion, and row three is never asked for.
  const std::vector<std::string> upToRowTwo = {kFk, kTcp, kToQuat, kFk, kTcp};

  sim.script(kFk, {ok, failed});
  EXPECT_EQ(rs_append_offline_track_waypoint(h, rowsOf(rows), 3), 10011);
  EXPECT_EQ(methods(), upToRowTwo);
  sim.command({{"cmd", "clear"}});
  testing::internal::CaptureStdout();
  EXPECT_EQ(rs_startup_offline_track(h), 0);
  testing::internal::GetCapturedStdout();
  // A size of 0 shows that the good first row was dropped as well, so no partial track is kept.
  EXPECT_EQ(allocatedSizes(), std::vector<int>{0});
  EXPECT_EQ(count(kAppend), 0);

  sim.command({{"cmd", "clear"}});
  // The two scripted answers were used up by the first call and have to be queued again.
  sim.script(kFk, {ok, failed});
  EXPECT_EQ(rs_set_waypoints_to_canbus(h, rowsOf(rows), 3), 10011);
  EXPECT_EQ(methods(), upToRowTwo);  // no servoJoint
  sim.command({{"cmd", "clear"}});

  // All rows good: each is streamed.
  EXPECT_EQ(rs_set_waypoints_to_canbus(h, rowsOf(rows), 3), 0);
  const auto servos = params(kServo);
  ASSERT_EQ(servos.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(servos[i]["q"].get<Row>(), rows[i]) << i;
}

TEST_F(ServiceCapiKin, ClosedFormCopiesAtMostEightSolutions) {
  const ns::Pos pos{0.4, -0.1, 0.5};
  const ns::Ori ori = oriOf(0, 0, 0.5);
  auto solutions = [](int n) {
    json rows = json::array();
    // All six joints of solution i hold i + 0.5, so one joint is enough to identify the solution.
    for (int i = 0; i < n; ++i) rows.push_back(std::vector<double>(6, i + 0.5));
    return rows;
  };
  const struct {
    const char* what;
    int found;
    int code;
  } cases[] = {{"ten", 10, 0}, {"three", 3, 0}, {"none", 0, 0}, {"failure code", 3, 5}};
  for (const auto& c : cases) {
    sim.setAction(kIkAll, {{"result", json::array({solutions(c.found), c.code})}});
    rs_ik_solution_set set;
    std::memset(&set, 0x5A, sizeof set);
    EXPECT_EQ(rs_inverse_kin_closed_form(h, &pos, &ori, &set), c.code) << c.what;
    // The failing case also carries three solutions, which shows that the code decides: with a
    // nonzero one the set is not touched, not even its count.
    if (c.code != 0) {
      EXPECT_TRUE(allBytes(set, 0x5A)) << c.what;
      continue;
    }
    // The count is the number found, not the number copied. For "ten" it is 10 although only eight
    // entries are filled, so a reader of the set must stop at eight.
    EXPECT_EQ(set.count, c.found) << c.what;
    for (int i = 0; i < 8; ++i) {
      if (i < c.found) {
        EXPECT_EQ(set.solutions[i].jointAngles[5], i + 0.5) << c.what << i;
        EXPECT_EQ(set.solutions[i].position.x, 0.4) << c.what << i;
      } else {
        // With three found, entries 3 to 7 keep the fill pattern. Unused entries are not zeroed,
        // so only the count tells which ones are valid.
        EXPECT_TRUE(allBytes(set.solutions[i], 0x5A)) << c.what << i;
      }
    }
  }
}

TEST_F(ServiceCapiKin, ToolCalibrationUsesTheCountedPoints) {
  sim.setAction(kToRpy, {{"result", {0.1, 0.2, 0.3}}});
  sim.setAction(kIdentify, {{"result", json::array({{0.01, 0.02, 0.03, 0.4, 0.5, 0.6}, 0})}});
  sim.setAction(kToQuat, {{"result", {0.5, -0.5, 0.5, -0.5}}});
  rs_tool_calibration_points points{};
  for (int i = 0; i < 4; ++i) points.positionPoints[i].position = {1.0 + i, 2.0 + i, 3.0 + i};
  for (auto& p : points.orientationPoints) p.orientation = {1, 0, 0, 0};
  // The last three numbers are the simulator's answer for kToRpy, the same for each point.
  // filled(1) is {2, 3, 4, 0.1, 0.2, 0.3}.
  auto filled = [](int i) { return json({1.0 + i, 2.0 + i, 3.0 + i, 0.1, 0.2, 0.3}); };

  const struct {
    int positions, orientations;
    int expected;
    // In the accepted cases this is the smaller of the two counts, with a negative one taken as
    // zero: 3/2 gives 2 and 2/-5 gives 0. Even with no filled pose a request goes out and the call
    // succeeds.
    int filledEntries;  // of the six poses sent; -1: no request
  } cases[] = {
      {5, 3, 1003, -1}, {4, 4, 1003, -1}, {3, 2, 0, 2}, {4, 3, 0, 3}, {-1, 0, 0, 0}, {2, -5, 0, 0},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.positions) + "/" + std::to_string(c.orientations);
    points.positionPointCount = c.positions;
    points.orientationPointCount = c.orientations;
    ns::ToolInEndDesc tool;
    std::memset(&tool, 0x5A, sizeof tool);
    EXPECT_EQ(rs_tool_calibration(h, &points, &tool), c.expected) << what;
    const auto sent = params(kIdentify);
    // Too many points, above 4 positions or 3 orientations, are refused before anything is sent.
    // Skipping the clear below is fine, as nothing was recorded.
    if (c.filledEntries < 0) {
      EXPECT_TRUE(sim.requests().empty()) << what;
      EXPECT_TRUE(allBytes(tool, 0x5A)) << what;
      continue;
    }
    ASSERT_EQ(sent.size(), 1u) << what;
    json expected = json::array();
    // The request always has six entries, and those beyond the filled ones are empty arrays.
    for (int i = 0; i < 6; ++i) expected.push_back(i < c.filledEntries ? filled(i) : json::array());
    EXPECT_EQ(sent[0]["poses"], expected) << what;
    EXPECT_EQ(tool.position.x, 0.01) << what;
    // The position comes straight from the identification answer, while the orientation is the
    // quaternion answered for kToQuat.
    EXPECT_EQ(tool.orientation.w, 0.5) << what;
    sim.command({{"cmd", "clear"}});
  }
}

TEST(ServiceCapiKinTexts, ErrorTextsHaveStaticStorage) {
  // No context exists in this test, so the lookup has to work without a valid handle.
  const uint16_t unknown = 0xFFFF;
  EXPECT_STREQ(rs_get_error_information_by_errcode(unknown, 10002), "Parameter error.");
  EXPECT_STREQ(rs_get_error_information_by_errcode(unknown, 0), "Success.");
  // Codes without a text give an empty string and never null, so callers can print the result
  // directly. The 1002 and 1003 answered by the rs_ functions are among them.
  for (int code : {30000, 21104, 21007, 1001, 1002, 1003, -1, 10025}) {
    const char* text = rs_get_error_information_by_errcode(unknown, code);
    ASSERT_NE(text, nullptr) << code;
    EXPECT_STREQ(text, "") << code;
  }
  const char* first = rs_get_error_information_by_errcode(unknown, 11026);
  // Looks up 1029 other codes in between. A buffer shared between calls would be overwritten by
  // them.
  for (int code = 10000; code <= 11028; ++code) rs_get_error_information_by_errcode(0, code);
  // EXPECT_EQ on two char pointers compares addresses, not text, so this requires the same storage
  // whatever the handle.
  EXPECT_EQ(rs_get_error_information_by_errcode(7, 11026), first);
  EXPECT_STREQ(first, "call fastStop return error.");
}

}  // namespace

}  // namespace test_service_capi_kin
