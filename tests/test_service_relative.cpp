// The robot service's relative moves against the simulator: the offset in
// the base frame, the path-offset sequence of both forms, refused steps (the
// path offset always switched off again) and the waits.

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "robot_math/robot_math.h"
#include "robot_service/service_interface.h"
#include "tests/support/service_support.h"

namespace test_service_relative {

namespace ns = vorn_robot_namespace;
using nlohmann::json;
using Doubles = std::vector<double>;
using Methods = std::vector<std::string>;

using namespace zudiro_test::method;

namespace {

constexpr double kPi = 3.141592653589793;

const std::string kTcp = "rob1.RobotState.getTcpPose";

const Doubles kTcpPose = {0.3, -0.2, 0.5, 0.1, 0.2, 0.3};
// Where the simulated robot stands before a move. It differs from kIkJoints in every joint, so the
// tests can tell the start, used as the solver's seed, from the target.
const Doubles kCurrent = {0.0, -0.1, 0.2, -0.3, 0.4, -0.5};
const Doubles kIkJoints = {0.11, -0.21, 0.31, -0.41, 0.51, -0.61};

// Three taught configurations and their flange poses, which define the frame
// kFrame (calibration method 0: x from the first point to the second, the
// third on the positive-y side): origin (0.2, 0.3, 0.1), x along base -y.
const Doubles kTaught[3] = {{0.5, 0.4, 0.3, 0.2, 0.1, 0.0},
                            {-0.5, 0.4, -0.3, 0.2, -0.1, 0.0},
                            {0.25, -0.4, 0.35, -0.2, 0.15, 0.05}};
const Doubles kTaughtPoses[3] = {{0.2, 0.3, 0.1, 0.5, 0.5, 0.5},
                                 {0.2, -0.7, 0.1, 0.5, 0.5, 0.5},
                                 {0.7, 0.0, 0.1, 0.5, 0.5, 0.5}};
// The x axis runs from (0.2, 0.3) to (0.2, -0.7), which is (0, -1). The third point lies (0.5,
// -0.3) from the origin; without its part along x, (0.5, 0) remains, so y is base +x. Together
// that is a turn of -90 degrees about z.
const Doubles kFrame = {0.2, 0.3, 0.1, 0.0, 0.0, -kPi / 2};

// Kinematics answers are a pair, the values and a code, where 0 means success. The plain answers
// further down carry the code alone.
json fkAnswer(const Doubles& pose, int code = 0) { return {{"result", json::array({pose, code})}}; }
json ikAnswer(const Doubles& q, int code) { return {{"result", json::array({q, code})}}; }
json answer(int rc) { return {{"result", rc}}; }

// A base frame (coordType is not read) of the three taught points, or of
// three zero points, which define no frame.
ns::CoordCalibrateByJointAngleAndTool frame(bool taught) {
  ns::CoordCalibrateByJointAngleAndTool f{};
  // Defaults go in first, since the loop below fills nothing but the joint angles.
  ServiceInterface::initCoordCalibrateByJointAngleAndToolDataType(f);
  for (int p = 0; p < 3; ++p) {
    for (int j = 0; j < 6; ++j) f.pointJointAngles[p][j] = taught ? kTaught[p][j] : 0.0;
  }
  return f;
}

// An offset whose enable flag is off: it is applied all the same.
ns::MoveRelative offset() { return zudiro_test::sampleRelative(false); }

// The offset as given: position, then the service's angles of the orientation.
Doubles rawOffset() {
  const ns::MoveRelative rel = offset();
  ns::Rpy rpy{};
  // The conversion is the service's own, so the expected offset follows the same angle convention
  // as the offset under test.
  ServiceInterface::quaternionToRPY(rel.offsetOrientation, rpy);
  return {
      rel.offsetPosition[0], rel.offsetPosition[1], rel.offsetPosition[2], rpy.rx, rpy.ry, rpy.rz};
}

// Compares number by number within a tolerance. A size mismatch leaves this helper before the loop
// can index past the end, but the calling test goes on.
void expectNear(const json& got, const Doubles& want, double tol) {
  const Doubles values = got.get<Doubles>();
  ASSERT_EQ(values.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(values[i], want[i], tol) << i;
}

// Takes the first list by value, so the shared constants passed in stay unchanged.
Methods concat(Methods a, const Methods& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The steps both forms share: three forward kinematics calls to build the frame, the current tool
// pose, then the path offset enabled and set. It must stay above the two lists built from it,
// because these objects are initialised in the order they are written.
const Methods kHead = {kFk, kFk, kFk, kTcp, kOffsetEnable, kOffsetSet};
const Methods kJointForm = concat(kHead, {kJoints, kIk, kMoveJoint, kOffsetDisable});
const Methods kLineForm = concat(kHead, {kMoveLine, kOffsetDisable});

class ServiceRelative : public zudiro_test::LoggedInService {
 protected:
  void SetUp() override {
    LoggedInService::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone. Without this check the
    // setup below would carry on with a service that is not ready.
    if (HasFatalFailure()) return;
    // The limits differ between joints and between velocity and acceleration, so a request that
    // carries the wrong one is noticed.
    ns::JointVelcAccParam velc{{1.0, 2.0, 3.0, 4.0, 5.0, 6.0}};
    ns::JointVelcAccParam acc{{3.0, 4.0, 5.0, 6.0, 7.0, 8.0}};
    ASSERT_EQ(service->robotServiceSetGlobalMoveJointMaxVelc(velc), 0);
    ASSERT_EQ(service->robotServiceSetGlobalMoveJointMaxAcc(acc), 0);
    ASSERT_EQ(service->robotServiceSetGlobalMoveEndMaxLineAcc(0.5), 0);
    ASSERT_EQ(service->robotServiceSetGlobalMoveEndMaxLineVelc(0.25), 0);
    ASSERT_EQ(service->robotServiceSetGlobalBlendRadius(0.02f), 0);
    // Forward kinematics answers by the joints it is asked about. Each taught configuration gets
    // its own pose. Zero joints get the first pose every time, so three zero points coincide and
    // span no frame. Any other joints get code 9.
    json cases = json::array();
    for (int i = 0; i < 3; ++i) cases.push_back({kTaught[i], fkAnswer(kTaughtPoses[i])});
    cases.push_back({Doubles(6, 0.0), fkAnswer(kTaughtPoses[0])});
    sim.setByParam(kFk, "q", cases, fkAnswer(Doubles(6, 0.0), 9));
    sim.setAction(kTcp, {{"result", kTcpPose}});
    sim.setAction(kIk, ikAnswer(kIkJoints, 0));
    for (const auto& m : {kOffsetEnable, kOffsetSet, kOffsetDisable, kMoveJoint, kMoveLine}) {
      sim.setAction(m, answer(0));
    }
    // Puts the robot at kCurrent, in the mode the tests use when they do not study a drawn-out
    // wait.
    sim.command({{"cmd", "motion"}, {"q", kCurrent}, {"mode", "arrive"}});
  }

  // Runs either form with the same frame and offset, so a test can cover both with one flag.
  // Passing taught as false supplies the points that define no frame.
  int move(bool line, bool wait, bool taught = true) {
    return line ? service->robotMoveLineToTargetPositionByRelative(frame(taught), offset(), wait)
                : service->robotMoveJointToTargetPositionByRelative(frame(taught), offset(), wait);
  }
};

// ---- the path-offset sequence ----------------------------------------------------

TEST_F(ServiceRelative, BothFormsHandTheBaseOffsetToThePathOffset) {
  namespace rm = kesh::robot_math;
  // Going into the frame, applying the offset and coming back out expresses the same displacement
  // in base axes. With this frame, a pure shift of 0.1 along its x would become (0, -0.1, 0) in
  // the base.
  const Doubles inFrame =
      rm::pose_trans(rm::pose_trans(kFrame, rawOffset()), rm::pose_inverse(kFrame));
  for (bool line : {false, true}) {
    SCOPED_TRACE(line ? "line" : "joint");
    sim.command({{"cmd", "clear"}});
    EXPECT_EQ(move(line, false), 0);
    EXPECT_EQ(methods(), line ? kLineForm : kJointForm);
    const auto fk = params(kFk);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(fk.at(i)["q"], json(kTaught[i])) << i;
    const json set = params(kOffsetSet).at(0);
    expectNear(set["offset"], inFrame, 1e-9);
    // The type is checked separately because the JSON comparison below treats 1 and 1.0 as equal.
    EXPECT_TRUE(set["type"].is_number_integer());
    EXPECT_EQ(set["type"], 1);
    if (line) {
      const json m = params(kMoveLine).at(0);
      EXPECT_EQ(m["pose"], json(kTcpPose));  // the current pose: the offset displaces it
      EXPECT_EQ(m["a"], 0.5);
      EXPECT_EQ(m["v"], 0.25);
      // The radius is stored as a float, and widening 0.02f to double does not give exactly 0.02,
      // so the expected value takes the same path.
      EXPECT_EQ(m["blend_radius"], static_cast<double>(0.02f));
    } else {
      const json ik = params(kIk).at(0);
      // The solver is seeded with the robot's present joints and solves the undisplaced tool pose,
      // as the path offset supplies the displacement.
      EXPECT_EQ(ik["qnear"], json(kCurrent));
      EXPECT_EQ(ik["pose"], json(kTcpPose));
      const json m = params(kMoveJoint).at(0);
      EXPECT_EQ(m["q"], json(kIkJoints));
      EXPECT_EQ(m["a"], 1.0);  // joint 1's velocity limit
      EXPECT_EQ(m["v"], 3.0);  // and its acceleration limit
      EXPECT_EQ(m["blend_radius"], static_cast<double>(0.02f));
    }
  }

  // Points that define no frame: the offset goes as given.
  sim.command({{"cmd", "clear"}});
  EXPECT_EQ(move(false, false, false), 0);
  expectNear(params(kOffsetSet).at(0)["offset"], rawOffset(), 1e-12);
}

// ---- refused steps and failures ----------------------------------------------------

TEST_F(ServiceRelative, RefusedStepsSwitchThePathOffsetOff) {
  // An error reply, in contrast to a refusal by result code. The rows that use it expect 10003 and
  // one line on stderr, while refusals print nothing.
  const json error = {{"error", {{"code", -3}, {"message", "boom"}}}};
  // A refused enable ends the sequence at once, with no disable. Once the enable has succeeded,
  // every later failure still ends with the disable. A missing solution skips the move, yet
  // solution code 2 counts as solved. A refused disable turns an otherwise successful move into
  // 10001.
  const struct {
    const char* name;
    bool line;
    std::vector<std::pair<std::string, json>> script;
    int expected;
    Methods methods;
  } rows[] = {
      {"enable refused",
       false,
       {{kOffsetEnable, answer(5)}},
       10001,
       {kFk, kFk, kFk, kTcp, kOffsetEnable}},
      {"enable refused, line",
       true,
       {{kOffsetEnable, answer(5)}},
       10001,
       {kFk, kFk, kFk, kTcp, kOffsetEnable}},
      {"set refused", false, {{kOffsetSet, answer(2)}}, 10001, concat(kHead, {kOffsetDisable})},
      {"set refused, line",
       true,
       {{kOffsetSet, answer(2)}},
       10001,
       concat(kHead, {kOffsetDisable})},
      {"joint move refused", false, {{kMoveJoint, answer(-1)}}, 10019, kJointForm},
      {"line move refused", true, {{kMoveLine, answer(-1)}}, 10019, kLineForm},
      {"no solution",
       false,
       {{kIk, ikAnswer(kIkJoints, -1)}},
       21104,
       concat(kHead, {kJoints, kIk, kOffsetDisable})},
      {"solution code 2", false, {{kIk, ikAnswer(kIkJoints, 2)}}, 0, kJointForm},
      {"disable refused", false, {{kOffsetDisable, answer(1)}}, 10001, kJointForm},
      {"disable refused, line", true, {{kOffsetDisable, answer(1)}}, 10001, kLineForm},
      {"forward kinematics error", false, {{kFk, error}}, 10003, {kFk}},
      {"move error", false, {{kMoveJoint, error}}, 10003, kJointForm},
      {"offset error, line", true, {{kOffsetSet, error}}, 10003, concat(kHead, {kOffsetDisable})},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    sim.command({{"cmd", "clear"}});
    // A scripted answer is used once, after which the defaults from SetUp apply again. In the
    // forward kinematics row the error therefore meets the first of the three calls.
    for (const auto& [method, action] : r.script) sim.script(method, json::array({action}));
    testing::internal::CaptureStderr();
    EXPECT_EQ(move(r.line, false), r.expected);
    const std::string err = zudiro_test::serviceOutput(testing::internal::GetCapturedStderr());
    EXPECT_EQ(methods(), r.methods);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), r.expected == 10003 ? 1 : 0) << err;
  }
}

// ---- waits -------------------------------------------------------------------------

TEST_F(ServiceRelative, JointFormWaitsForItsTarget) {
  // The simulated move takes five polls to arrive, which matches the five joint reads expected
  // after the sequence. The read that seeds the solver comes before the move and is not one of
  // them.
  sim.command({{"cmd", "motion"}, {"q", kCurrent}, {"mode", "polls"}, {"polls", 5}});
  EXPECT_EQ(move(false, true), 0);
  const json state = sim.command({{"cmd", "motion_state"}});
  EXPECT_EQ(state["q"], json(kIkJoints));
  EXPECT_EQ(state["polls"], 5);
  EXPECT_EQ(methods(), concat(kJointForm, Methods(5, kJoints)));

  // Without a solution there is no target: the wait ends at its first read.
  sim.command({{"cmd", "clear"}});
  sim.script(kIk, json::array({ikAnswer(kIkJoints, -1)}));
  EXPECT_EQ(move(false, true), 21104);
  EXPECT_EQ(methods(), concat(kHead, {kJoints, kIk, kOffsetDisable, kJoints}));
}

TEST_F(ServiceRelative, LineFormWaitsForTheSolutionOfThePose) {
  // A line move request carries a pose and no joints, so line_q tells the simulator where that
  // move ends. The wait solves the same pose to learn its joint target. Its seeding read is one of
  // the four polls, leaving three after the solution.
  sim.command(
      {{"cmd", "motion"}, {"q", kCurrent}, {"mode", "polls"}, {"polls", 4}, {"line_q", kIkJoints}});
  EXPECT_EQ(move(true, true), 0);
  EXPECT_EQ(methods(), concat(kLineForm, {kJoints, kIk, kJoints, kJoints, kJoints}));
  EXPECT_EQ(params(kIk).at(0)["pose"], json(kTcpPose));
  EXPECT_EQ(sim.command({{"cmd", "motion_state"}})["q"], json(kIkJoints));

  // After a refused enable the wait still runs (the robot stands at the
  // solution); its result is the refusal.
  sim.command({{"cmd", "motion"}, {"q", kCurrent}, {"mode", "arrive"}});
  sim.command({{"cmd", "clear"}});
  sim.script(kOffsetEnable, json::array({answer(5)}));
  sim.setAction(kIk, ikAnswer(kCurrent, 0));
  EXPECT_EQ(move(true, true), 10001);
  EXPECT_EQ(methods(), (Methods{kFk, kFk, kFk, kTcp, kOffsetEnable, kJoints, kIk, kJoints}));

  // A wait that cannot solve the pose gives up with its own code.
  sim.command({{"cmd", "clear"}});
  sim.setAction(kIk, ikAnswer(kCurrent, -1));
  EXPECT_EQ(move(true, true), 10012);
  // The line sequence never calls inverse kinematics itself, so all 12 calls are the wait's
  // attempts before it gives up.
  EXPECT_EQ(count(kIk), 12);
  // The failed wait does not keep the path offset from being switched off, and it is done once.
  EXPECT_EQ(count(kOffsetDisable), 1);
}

// Without a connection both forms fail with 10004. The single line on stderr shows that nothing
// after the first failure reports again, even though a wait was asked for.
TEST(ServiceRelativeUnconnected, AnswersSocketDisconnect) {
  ServiceInterface service;
  for (bool line : {false, true}) {
    testing::internal::CaptureStderr();
    const int rc =
        line ? service.robotMoveLineToTargetPositionByRelative(frame(true), offset(), true)
             : service.robotMoveJointToTargetPositionByRelative(frame(true), offset(), true);
    EXPECT_EQ(rc, 10004);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

}  // namespace

}  // namespace test_service_relative
