// The robot service's joint and line moves against the simulator: the move
// commands on the wire, the relative offset, the profile forms, the arrival
// waits and their failures.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot_math/robot_math.h"
#include "robot_service/service_impl.h"
#include "robot_service/service_interface.h"
#include "tests/support/rpc_support.h"
#include "tests/support/service_support.h"

namespace test_service_moves {

namespace ns = vorn_robot_namespace;
using nlohmann::json;
using Doubles = std::vector<double>;
using zudiro_test::expectNear;
using zudiro_test::quietly;
using zudiro_test::requestText;
using zudiro_test::withoutId;

using namespace zudiro_test::method;

namespace {

constexpr double kPi = 3.141592653589793;

// Six values that differ from one another, so a swapped or dropped joint shows up in the exact
// request text. The array form fits the calls, which take the joints as a pointer without a
// length; comparisons with JSON build a vector from kTarget to kTarget + 6.
const double kTarget[6] = {0.1, -0.2, 0.3, -0.4, 0.5, -0.6};
const Doubles kPose = {0.4, -0.1, 0.6, 0.1, 0.2, 0.3};       // FK of the target
const Doubles kCurrent = {0.0, -0.1, 0.2, -0.3, 0.4, -0.5};  // the robot's joints
const Doubles kIkJoints = {0.11, -0.21, 0.31, -0.41, 0.51, -0.61};
const Doubles kIkPose = {0.41, -0.11, 0.61, 0.11, 0.21, 0.31};  // FK of kIkJoints

// Three taught points whose positions define the frame kFrame (calibration
// type 0: x from p0 to p1, p2 on the positive-y side): origin (0.5, 0, 0.2),
// x along base y, z along base z.
const Doubles kFramePoints[3] = {
    {0.5, 0.0, 0.2, 0, 0, 0}, {0.5, 1.0, 0.2, 0, 0, 0}, {0.0, 0.5, 0.2, 0, 0, 0}};
// p1 minus p0 is (0, 1, 0), so the frame's x axis lies a quarter turn from the base's x axis. That
// turn is the last value, pi / 2, and the origin is p0 itself.
const Doubles kFrame = {0.5, 0.0, 0.2, 0.0, 0.0, kPi / 2};

// The answer is a pair, the pose first and the kinematics code second. Code 0 is success; the
// tests pass 3 to make the service report 10011. A pose with fewer than six values is a malformed
// answer, which the service reports as 10010 instead.
json fkAnswer(const Doubles& pose, int code = 0) { return {{"result", json::array({pose, code})}}; }

Doubles toDoubles(const json& j) { return j.get<Doubles>(); }

// Position and the service's roll, pitch and yaw of the orientation.
Doubles offsetPose(const float (&p)[3], const ns::Ori& o) {
  // The offset is held in floats, and the return widens them to double without rounding back. An
  // offset of 0.1f therefore becomes 0.10000000149011612, the same digits the service puts on the
  // wire, so expected values have to be built from the floats and not from the literal 0.1.
  ns::Rpy rpy{};
  ServiceInterface::quaternionToRPY(o, rpy);
  return {p[0], p[1], p[2], rpy.rx, rpy.ry, rpy.rz};
}

ns::MoveRelative relative(bool enable) { return zudiro_test::sampleRelative(enable); }

// The joints of the i-th taught point of frameOfType.
Doubles taughtPoint(int i) {
  Doubles q(6);
  // Point 0 gives 0.10 to 0.15, point 1 gives 0.20 to 0.25 and point 2 gives 0.30 to 0.35. No two
  // points share a joint list, so fkTable can answer them separately. Both frameOfType and fkTable
  // take the values from here, which keeps the looked-up doubles bit-identical.
  for (int j = 0; j < 6; ++j) q[j] = 0.1 * (i + 1) + 0.01 * j;
  return q;
}

ns::CoordCalibrateByJointAngleAndTool frameOfType(int type) {
  ns::CoordCalibrateByJointAngleAndTool f{};
  // The defaults go in first because the assignments below must survive them. Only the coordinate
  // type, the calibration method and the three taught points are chosen here; the remaining fields
  // keep what the initialiser gives them.
  ServiceInterface::initCoordCalibrateByJointAngleAndToolDataType(f);
  f.coordType = type;
  f.calibrationMethod = 0;
  for (int p = 0; p < 3; ++p) {
    for (int j = 0; j < 6; ++j) f.pointJointAngles[p][j] = taughtPoint(p)[j];
  }
  return f;
}

// Fixture for the logged-in move tests. It holds one known global profile and simulator answers
// under which a plain move succeeds, so that a test changes only the answer it is about.
class ServiceMoves : public zudiro_test::LoggedInService {
 protected:
  void SetUp() override {
    LoggedInService::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, not this one. Without this
    // check configure would go on to use a service whose login had failed.
    if (HasFatalFailure()) return;
    configure();
  }

  // The global profile, accepted moves, no motion ever running, and the
  // joint model at kCurrent (arriving at once).
  void configure() {
    // The joint limits differ per joint and between the two sets, so a request shows which entry
    // it was filled from. The first entries, 1.0 and 3.0, are the ones that appear in
    // kJointMoveText.
    ns::JointVelcAccParam velc{{1.0, 2.0, 3.0, 4.0, 5.0, 6.0}};
    ns::JointVelcAccParam acc{{3.0, 4.0, 5.0, 6.0, 7.0, 8.0}};
    ASSERT_EQ(service->robotServiceSetGlobalMoveJointMaxVelc(velc), 0);
    ASSERT_EQ(service->robotServiceSetGlobalMoveJointMaxAcc(acc), 0);
    ASSERT_EQ(service->robotServiceSetGlobalMoveEndMaxLineAcc(0.5), 0);
    ASSERT_EQ(service->robotServiceSetGlobalMoveEndMaxLineVelc(0.25), 0);
    ASSERT_EQ(service->robotServiceSetGlobalBlendRadius(0.02f), 0);
    // These are standing answers: they serve as many requests as come and survive the simulator's
    // clear command, but not reset_script. A test that sends reset_script has to call configure
    // again, or the moves have no accepted answer.
    sim.setAction(kMoveLine, {{"result", 0}});
    sim.setAction(kMoveJoint, {{"result", 0}});
    sim.setAction(kExecId, {{"result", -1}});
    sim.command({{"cmd", "motion"}, {"q", kCurrent}, {"mode", "arrive"}});
  }

  // The exact texts of the recorded requests of `method` (ids masked).
  std::vector<std::string> texts(const std::string& method) {
    // Request ids change from call to call, so they are masked before texts are compared. The
    // order of the requests is kept, and a method that was never sent gives an empty list.
    std::vector<std::string> out;
    for (auto& r : sim.requests()) {
      if (r["method"] == method) out.push_back(withoutId(r["text"]));
    }
    return out;
  }

  ns::wayPoint_S waypoint() {
    ns::wayPoint_S wp{};
    wp.position = {9, 9, 9};  // ignored by the moves
    // The orientation is ignored as well: a line move takes its whole pose from the forward
    // kinematics of jointAngles. If a move used this quaternion or the position above, the line
    // text would no longer show kPose.
    wp.orientation = {0.5, 0.5, 0.5, 0.5};
    for (int i = 0; i < 6; ++i) wp.jointAngles[i] = kTarget[i];
    return wp;
  }

  // A profile with the given frame type and relative offset.
  ns::MoveProfile_t profile(int type, const ns::MoveRelative& rel) {
    ns::MoveProfile_t p{};
    // The limits differ from those of configure (joint 1 has 10 and 20 here against 3 and 1 there,
    // the line limits are 0.75 and 0.125 against 0.5 and 0.25). A request thus reveals whether it
    // was filled from the profile or from the global settings.
    for (int i = 0; i < 6; ++i) {
      p.jointMaxAcc.values[i] = 10.0 + i;
      p.jointMaxVelc.values[i] = 20.0 + i;
    }
    p.endMaxLineAcc = 0.75;
    p.endMaxLineVelc = 0.125;
    p.blendRadius = 0.02;
    p.relativeMove = rel;
    p.relativeFrame = frameOfType(type);
    ServiceInterface::initToolInEndDescDataType(p.tool);
    return p;
  }

  // Forward kinematics by joints: the taught points of frameOfType (kFrame,
  // or one point thrice: no frame), kTarget -> kPose, kIkJoints -> kIkPose;
  // any other joints answer code 9.
  void fkTable(bool defineFrame = true) {
    // Each case pairs a joint list with its answer, and the simulator picks the answer by the
    // request's "q". The two poses for kTarget and kIkJoints differ, so a line command shows which
    // joints its pose was computed from.
    json cases = json::array();
    for (int i = 0; i < 3; ++i) {
      // With defineFrame false the three points fall on one position. They then span no axis, and
      // the service goes on with the raw offset instead of failing.
      cases.push_back({taughtPoint(i), fkAnswer(defineFrame ? kFramePoints[i] : kFramePoints[0])});
    }
    cases.push_back({Doubles(kTarget, kTarget + 6), fkAnswer(kPose)});
    cases.push_back({kIkJoints, fkAnswer(kIkPose)});
    // The fallback carries a nonzero code so that a request with unexpected joints ends in 10011
    // instead of passing with a plausible pose.
    sim.setByParam(kFk, "q", cases, fkAnswer(Doubles(6, 0.0), 9));
  }
};

const std::string kJointMoveText = R"({"a":1.0,"blend_radius":0.019999999552965164,"duration":0.0,)"
                                   R"("q":[0.1,-0.2,0.3,-0.4,0.5,-0.6],"v":3.0})";
// Same layout as the joint text with "pose" in place of "q". The pose is kPose, the scripted
// forward kinematics answer, and 0.5 and 0.25 are the global line acceleration and velocity of
// configure.
const std::string kLineMoveText = R"({"a":0.5,"blend_radius":0.019999999552965164,"duration":0.0,)"
                                  R"("pose":[0.4,-0.1,0.6,0.1,0.2,0.3],"v":0.25})";

// ---- move commands ------------------------------------------------------------------

TEST_F(ServiceMoves, CommandsCarryTheProfileWithoutOffset) {
  struct Row {
    const char* name;
    std::function<int()> call;
    std::vector<std::string> methods;
    std::string method, text;  // the move command and its exact text
  };
  // The waypoint form and the array form must lead to the same text. The method lists also fix the
  // cost: a joint move without offset is one request, while a line move first asks for the pose of
  // the joints.
  const Row rows[] = {
      {"joint waypoint",
       [&] { return service->robotServiceJointMove(waypoint(), false); },
       {kMoveJoint},
       kMoveJoint,
       kJointMoveText},
      {"joint angles",
       [&] { return service->robotServiceJointMove(kTarget, false); },
       {kMoveJoint},
       kMoveJoint,
       kJointMoveText},
      {"line waypoint",
       [&] { return service->robotServiceLineMove(waypoint(), false); },
       {kFk, kMoveLine},
       kMoveLine,
       kLineMoveText},
      {"line angles",
       [&] { return service->robotServiceLineMove(kTarget, false); },
       {kFk, kMoveLine},
       kMoveLine,
       kLineMoveText},
  };
  sim.setAction(kFk, fkAnswer(kPose));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Clearing drops the recorded requests and leaves the answers in place, so each row is judged
    // on its own requests while the forward kinematics answer set before the loop still holds.
    sim.command({{"cmd", "clear"}});
    EXPECT_EQ(r.call(), 0);
    EXPECT_EQ(methods(), r.methods);
    EXPECT_EQ(texts(r.method), std::vector<std::string>{requestText(r.method, r.text)});
  }
  // The records here are those of the last row, a line move by angles. They show that the pose was
  // asked for the caller's joints, unrounded.
  EXPECT_EQ(params(kFk).at(0), json({{"q", Doubles(kTarget, kTarget + 6)}}));
}

TEST_F(ServiceMoves, FollowModeReturnsTheControllerAnswer) {
  sim.setAction(kFollow, {{"result", 5}});
  // Follow mode hands the 5 through unchanged. The other joint and line moves differ: there a
  // nonzero answer of the controller becomes 10001, as RejectedMoveReturnsAtOnce shows. The
  // request carries the joints alone, without speed or blend values.
  EXPECT_EQ(service->robotServiceFollowModeJointMove(kTarget), 5);
  EXPECT_EQ(texts(kFollow), std::vector<std::string>{
                                requestText(kFollow, R"({"q":[0.1,-0.2,0.3,-0.4,0.5,-0.6]})")});
}

// ---- relative offset of the service ---------------------------------------------------

TEST_F(ServiceMoves, RelativeOffsetComposesByFrameType) {
  const ns::MoveRelative rel = relative(true);
  const Doubles raw = offsetPose(rel.offsetPosition, rel.offsetOrientation);
  namespace rm = kesh::robot_math;
  // An offset given in the user frame is brought into the base frame by going into the frame,
  // applying it and coming back. For a pure shift of 0.1 along the frame's x axis this yields 0.1
  // along base y, since kFrame is turned by a quarter turn. The origin of the frame cancels out
  // unless the offset also rotates.
  const Doubles conjugated = rm::pose_trans(rm::pose_trans(kFrame, raw), rm::pose_inverse(kFrame));
  struct Row {
    int type;
    Doubles expected;
    int fkRequests;
  };
  // The side of the multiplication is the point of the table. A base offset is applied in front of
  // the pose, an end offset behind it, and a user offset in front after the conversion. The user
  // frame needs four forward kinematics requests, three for the taught points and one for the
  // target; the others need only the last.
  const Row rows[] = {
      {ns::BaseFrame, rm::pose_trans(raw, kPose), 1},
      {ns::EndFrame, rm::pose_trans(kPose, raw), 1},
      {ns::UserFrame, rm::pose_trans(conjugated, kPose), 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    sim.command({{"cmd", "clear"}});
    sim.command({{"cmd", "reset_script"}});
    // Resetting the script has removed the accepted moves and the motion model, so they are set
    // again before the offset is stored and the move is called.
    configure();
    ASSERT_EQ(service->robotServiceSetMoveRelativeParam(rel, frameOfType(r.type)), 0);
    fkTable();
    sim.setAction(kIk, {{"result", json::array({kIkJoints, 0})}});
    EXPECT_EQ(service->robotServiceJointMove(kTarget, false), 0);
    ASSERT_EQ(count(kFk), r.fkRequests);
    // The target's pose is asked for last. In the user frame row the three taught points come
    // before it, so looking at the first request would find a taught point instead.
    EXPECT_EQ(params(kFk).back(), json({{"q", Doubles(kTarget, kTarget + 6)}}));
    const auto ik = params(kIk);
    ASSERT_EQ(ik.size(), 1u);
    // The inverse kinematics is started from the joints the robot has now, not from the requested
    // target, and the move then goes to the joints it answers.
    EXPECT_EQ(ik[0]["qnear"], json(kCurrent));
    expectNear(toDoubles(ik[0]["pose"]), r.expected, 1e-9, "ik pose");
    const auto move = params(kMoveJoint);
    ASSERT_EQ(move.size(), 1u);
    EXPECT_EQ(move[0]["q"], json(kIkJoints));
  }
}

TEST_F(ServiceMoves, LineMoveWithUserFrameOffsetRequestOrder) {
  ASSERT_EQ(service->robotServiceSetMoveRelativeParam(relative(true), frameOfType(ns::UserFrame)),
            0);
  fkTable();
  sim.setAction(kIk, {{"result", json::array({kIkJoints, 0})}});
  EXPECT_EQ(service->robotServiceLineMove(waypoint(), false), 0);
  // Three taught points, the target, the current joints, the inverse kinematics, and then one more
  // forward kinematics before the line command. That last request makes the commanded pose the one
  // that the answered joints really reach.
  EXPECT_EQ(methods(),
            (std::vector<std::string>{kFk, kFk, kFk, kFk, kJoints, kIk, kFk, kMoveLine}));
  const auto fk = params(kFk);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(fk[i]["q"], json(taughtPoint(i))) << i;
  EXPECT_EQ(fk[3]["q"], json(Doubles(kTarget, kTarget + 6)));
  EXPECT_EQ(fk[4]["q"], json(kIkJoints));  // the answered joints, not the offset pose
  EXPECT_EQ(params(kMoveLine).at(0)["pose"], json(kIkPose));
}

TEST_F(ServiceMoves, RelativeOffsetFailures) {
  // No frame is passed, and the rows below show a single forward kinematics request: without a
  // user frame there are no taught points to look up.
  ASSERT_EQ(service->robotServiceSetMoveRelativeParam(relative(true)), 0);
  struct Row {
    const char* name;
    json fk, ik;
    int expected;
    std::vector<std::string> methods;
  };
  // Each row breaks one step, and the method list ends at that step. A nonzero forward kinematics
  // code gives 10011 and a nonzero inverse kinematics code 21104. A list of the wrong length, five
  // joints or three pose values, gives 10010 in either step.
  const Row rows[] = {
      {"fk code", fkAnswer(kPose, 3), {{"result", json::array({kIkJoints, 0})}}, 10011, {kFk}},
      {"ik code",
       fkAnswer(kPose),
       {{"result", json::array({kIkJoints, -1})}},
       21104,
       {kFk, kJoints, kIk}},
      {"ik short",
       fkAnswer(kPose),
       {{"result", json::array({Doubles{0.1, 0.2, 0.3, 0.4, 0.5}, 0})}},
       10010,
       {kFk, kJoints, kIk}},
      {"fk short",
       fkAnswer({0.4, -0.1, 0.6}),
       {{"result", json::array({kIkJoints, 0})}},
       10010,
       {kFk}},
  };
  for (const Row& r : rows) {
    for (bool line : {false, true}) {
      SCOPED_TRACE(std::string(r.name) + (line ? " line" : " joint"));
      sim.command({{"cmd", "clear"}});
      sim.setAction(kFk, r.fk);
      sim.setAction(kIk, r.ik);
      std::string err;
      EXPECT_EQ(quietly(
                    [&] {
                      return line ? service->robotServiceLineMove(kTarget, true)
                                  : service->robotServiceJointMove(kTarget, true);
                    },
                    &err),
                r.expected);
      EXPECT_EQ(methods(), r.methods);  // no move, no wait
      // Only the malformed answers write a line to the error stream. A kinematics code is an
      // ordinary answer and is reported through the return value alone.
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), r.expected == 10010 ? 1 : 0) << err;
    }
  }
}

// ---- profile forms --------------------------------------------------------------------

TEST_F(ServiceMoves, ProfileLineMoveAddsTheProfileOffset) {
  ns::MoveRelative zero{};
  ServiceInterface::initMoveRelativeDataType(zero);
  struct Row {
    const char* name;
    ns::MoveRelative rel;
    bool defineFrame;
    Doubles offset;
  };
  const ns::MoveRelative rel = relative(false);  // enable is not consulted
  // The first row has a valid frame but nothing to add. The second has an offset but coinciding
  // points, so no conversion takes place. Both still cost four forward kinematics requests,
  // because the taught points are looked up before it is known whether they define a frame.
  const Row rows[] = {
      {"zero offset in a frame", zero, true, Doubles(6, 0.0)},
      {"no frame: the raw offset", rel, false,
       offsetPose(rel.offsetPosition, rel.offsetOrientation)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    sim.command({{"cmd", "clear"}});
    fkTable(r.defineFrame);
    EXPECT_EQ(service->robotServiceLineMove(profile(ns::EndFrame, r.rel), kTarget, false), 0);
    EXPECT_EQ(methods(), (std::vector<std::string>{kFk, kFk, kFk, kFk, kMoveLine}));
    const auto move = params(kMoveLine);
    ASSERT_EQ(move.size(), 1u);
    Doubles want(6);
    // The offset is added value by value, angles included, and not composed as a transformation
    // the way the service-wide offset is.
    for (int i = 0; i < 6; ++i) want[i] = kPose[i] + r.offset[i];
    expectNear(toDoubles(move[0]["pose"]), want, 1e-12, "pose");
    const std::string text = texts(kMoveLine).at(0);
    // Only the two ends of the text are compared. The pose between them is computed, so it is
    // checked with a tolerance above instead of by its digits.
    EXPECT_NE(text.find(R"({"a":0.75,"blend_radius":0.019999999552965164,"duration":0.0,)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"(,"v":0.125})"), std::string::npos) << text;
  }
  // The line limits and the blend radius stay in the global profile.
  double acc = 0, velc = 0;
  service->robotServiceGetGlobalMoveEndMaxLineAcc(acc);
  service->robotServiceGetGlobalMoveEndMaxLineVelc(velc);
  EXPECT_EQ(acc, 0.75);
  EXPECT_EQ(velc, 0.125);
  EXPECT_EQ(service->robotServiceGetGlobalBlendRadius(), 0.02f);
  ns::JointVelcAccParam jv{};
  service->robotServiceGetGlobalMoveJointMaxVelc(jv);
  EXPECT_EQ(jv.values[0], 1.0);  // not copied by the line form
}

TEST_F(ServiceMoves, ProfileLineMoveWaitsForTheInverseKinematicsJoints) {
  // One answer serves the taught points too, so they coincide and define no frame. The commanded
  // pose then follows from kPose and the raw offset.
  sim.setAction(kFk, fkAnswer(kPose));
  sim.command(
      {{"cmd", "motion"}, {"q", kCurrent}, {"mode", "polls"}, {"polls", 5}, {"line_q", kIkJoints}});
  sim.setAction(kIk, {{"result", json::array({kIkJoints, 2})}});  // 2 counts as success here
  EXPECT_EQ(service->robotServiceLineMove(profile(ns::BaseFrame, relative(false)), kTarget, true),
            0);
  const json state = sim.command({{"cmd", "motion_state"}});
  EXPECT_EQ(state["q"], json(kIkJoints));
  EXPECT_EQ(state["polls"], 5);  // one read before the inverse kinematics, four in the wait
  EXPECT_EQ(count(kIk), 1);
  const auto ik = params(kIk).at(0);
  Doubles firstRead(6);  // the joints one fifth of the way, read after the move began
  // With five reads to the goal the first read finds joint 1 at 0 + 0.11 / 5 = 0.022 and joint 2
  // at -0.1 - 0.11 / 5 = -0.122. A read taken before the move was sent would have given kCurrent.
  for (int i = 0; i < 6; ++i) firstRead[i] = kCurrent[i] + (kIkJoints[i] - kCurrent[i]) / 5;
  expectNear(toDoubles(ik["qnear"]), firstRead, 1e-12, "qnear");
  EXPECT_EQ(ik["pose"], params(kMoveLine).at(0)["pose"]);
}

TEST_F(ServiceMoves, ProfileLineMoveGivesUpAfterTwelveFailedInverseKinematics) {
  sim.setAction(kFk, fkAnswer(kPose));
  // Unlike the joint move, which ends on the first failed inverse kinematics, the waiting line
  // move tries again, reading the joints anew for each attempt. After twelve attempts it returns
  // 10012, although the move itself was accepted.
  sim.setAction(kIk, {{"result", json::array({kIkJoints, -1})}});
  EXPECT_EQ(service->robotServiceLineMove(profile(ns::BaseFrame, relative(false)), kTarget, true),
            10012);
  EXPECT_EQ(count(kIk), 12);
  EXPECT_EQ(count(kJoints), 12);
}

TEST_F(ServiceMoves, ProfileJointMoveUsesThePathOffsetAndTurnsItOff) {
  ns::MoveRelative rel{};
  ServiceInterface::initMoveRelativeDataType(rel);
  rel.offsetPosition[0] = 0.1f;
  rel.offsetPosition[2] = -0.25f;
  sim.setAction(kOffsetEnable, {{"result", 0}});
  sim.setAction(kOffsetSet, {{"result", 0}});
  sim.setAction(kOffsetDisable, {{"result", 0}});
  sim.setAction(kIk, {{"result", json::array({kIkJoints, 0})}});
  sim.setAction(kFk, fkAnswer(kPose));

  EXPECT_EQ(service->robotServiceJointMove(profile(ns::BaseFrame, rel), kTarget, false), 0);
  // The path offset must be on before the move is sent and is turned off after it. The forward
  // kinematics of the taught points comes first because the offset to send depends on the frame.
  EXPECT_EQ(methods(), (std::vector<std::string>{kFk, kFk, kFk, kFk, kOffsetEnable, kOffsetSet,
                                                 kJoints, kIk, kMoveJoint, kOffsetDisable}));
  // The shift shows the float digits of 0.1f. The fifth value is a negative zero left by the
  // conversion from quaternion to angles, and the text comparison tells it from 0.0.
  EXPECT_EQ(
      texts(kOffsetSet),
      std::vector<std::string>{requestText(
          kOffsetSet, R"({"offset":[0.10000000149011612,0.0,-0.25,0.0,-0.0,0.0],"type":1})")});
  EXPECT_EQ(params(kIk).at(0)["pose"], json(kPose));  // the pose stays; the controller offsets
  // The joint limits of the profile: joint 1's velocity as "a", acceleration as "v".
  EXPECT_EQ(texts(kMoveJoint),
            std::vector<std::string>{requestText(
                kMoveJoint, R"({"a":20.0,"blend_radius":0.019999999552965164,"duration":0.0,)"
                            R"("q":[0.11,-0.21,0.31,-0.41,0.51,-0.61],"v":10.0})")});

  // End frame: composed here, no path offset.
  sim.command({{"cmd", "clear"}});
  EXPECT_EQ(service->robotServiceJointMove(profile(ns::EndFrame, rel), kTarget, false), 0);
  EXPECT_EQ(methods(), (std::vector<std::string>{kFk, kFk, kFk, kFk, kJoints, kIk, kMoveJoint}));
  expectNear(
      toDoubles(params(kIk).at(0)["pose"]),
      kesh::robot_math::pose_trans(kPose, offsetPose(rel.offsetPosition, rel.offsetOrientation)),
      1e-12, "end-frame pose");

  // A failed inverse kinematics turns the path offset off too.
  sim.command({{"cmd", "clear"}});
  sim.setAction(kIk, {{"result", json::array({kIkJoints, 1})}});
  // The sequence is the one of the base frame up to the inverse kinematics, with the move missing.
  // The offset is still disabled, since it would otherwise stay active in the controller for later
  // motions.
  EXPECT_EQ(service->robotServiceJointMove(profile(ns::UserFrame, rel), kTarget, false), 21104);
  EXPECT_EQ(methods(), (std::vector<std::string>{kFk, kFk, kFk, kFk, kOffsetEnable, kOffsetSet,
                                                 kJoints, kIk, kOffsetDisable}));
}

// ---- failures ---------------------------------------------------------------------------

TEST_F(ServiceMoves, ForwardKinematicsFailureSendsNoMove) {
  sim.setAction(kFk, fkAnswer(kPose, 3));
  struct Row {
    const char* name;
    std::function<int()> call;
  };
  const Row rows[] = {
      {"line waypoint", [&] { return service->robotServiceLineMove(waypoint(), true); }},
      {"line profile",
       [&] { return service->robotServiceLineMove(profile(0, relative(false)), kTarget, true); }},
      {"joint profile",
       [&] { return service->robotServiceJointMove(profile(0, relative(false)), kTarget, true); }},
      {"joint with offset",
       [&] {
         // The offset stays stored in the service after this call, so this row comes last; placed
         // earlier it would also apply to the waypoint row.
         service->robotServiceSetMoveRelativeParam(relative(true));
         return service->robotServiceJointMove(kTarget, true);
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    sim.command({{"cmd", "clear"}});
    EXPECT_EQ(r.call(), 10011);
    for (const auto& m : methods()) EXPECT_EQ(m, kFk);
  }
}

TEST_F(ServiceMoves, RejectedMoveReturnsAtOnce) {
  sim.setAction(kFk, fkAnswer(kPose));
  sim.setAction(kMoveLine, {{"result", -1}});
  sim.setAction(kMoveJoint, {{"result", 2}});
  // The negative and the positive answer, -1 and 2, both become 10001. The calls ask to wait, yet
  // neither an execution id nor an inverse kinematics request follows, so a refused move never
  // enters the wait.
  EXPECT_EQ(service->robotServiceLineMove(kTarget, true), 10001);
  EXPECT_EQ(service->robotServiceJointMove(kTarget, true), 10001);
  EXPECT_EQ(service->robotServiceLineMove(profile(0, relative(false)), kTarget, true), 10001);
  EXPECT_EQ(count(kExecId), 0);
  EXPECT_EQ(count(kIk), 0);
}

TEST_F(ServiceMoves, RemoteFailuresAreMapped) {
  std::string err;
  // A script entry answers one request and is then used up, after which the standing answer
  // applies again. Code -3 is mapped to 10003, and the doubled dash in the message is the
  // separator followed by the minus sign.
  sim.script(kMoveJoint, {{{"error", {{"code", -3}, {"message", "boom"}}}}});
  EXPECT_EQ(quietly([&] { return service->robotServiceJointMove(kTarget, true); }, &err), 10003);
  EXPECT_EQ(err, "moveJoint--3: boom\n");
  EXPECT_EQ(count(kExecId), 0);

  // Past the service's request timeout of 1000 ms.
  sim.script(kMoveJoint, {{{"result", 0}, {"delay_ms", 1500}}});
  EXPECT_EQ(quietly([&] { return service->robotServiceJointMove(kTarget, true); }, &err), 10007);
  EXPECT_EQ(err, "moveJoint-RPC request timeout.\n");
}

TEST(ServiceMovesUnconnected, AnswersSocketDisconnect) {
  // The service is built without a simulator or login. The waiting and waypoint calls are included
  // because they too need the controller, and each has to end with 10004 and exactly one error
  // line.
  ServiceInterface service;
  ns::MoveProfile_t p{};
  const std::function<int()> calls[] = {
      [&] { return service.robotServiceJointMove(kTarget, false); },
      [&] { return service.robotServiceLineMove(kTarget, false); },
      [&] { return service.robotServiceJointMove(p, kTarget, false); },
      [&] { return service.robotServiceLineMove(p, kTarget, false); },
      [&] { return service.robotServiceFollowModeJointMove(kTarget); },
      [&] { return service.robotServiceAddGlobalWayPoint(kTarget); },
      [&] { return service.waitarrive(); },
  };
  for (const auto& call : calls) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(call(), 10004);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

// ---- arrival waits ----------------------------------------------------------------------

TEST_F(ServiceMoves, WaitArriveExecutionIdScripts) {
  // No motion ever seen: four start polls 50 ms apart, the reference, one read.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(service->robotServiceJointMove(kTarget, true), 0);
  // Four polls with 50 ms after each make about 200 ms; the bound of 190 leaves room for timer
  // inaccuracy. With an answer of -1 throughout, the wait ends as arrived instead of waiting for a
  // motion that may already be over.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
  EXPECT_EQ(count(kExecId), 6);
  EXPECT_EQ(params(kExecId).at(0), nullptr);

  sim.command({{"cmd", "clear"}});
  // The id stays at 7 for four reads and changes on the fifth, and that change is the end of the
  // motion. A wait that overlooked it would go on to the standing 9, and the count would exceed
  // five.
  sim.script(kExecId,
             {{{"result", 7}}, {{"result", 7}}, {{"result", 7}}, {{"result", 7}}, {{"result", 8}}});
  sim.setAction(kExecId, {{"result", 9}});  // read only if the wait misses the 8
  EXPECT_EQ(service->waitarrive(), 0);
  EXPECT_EQ(count(kExecId), 5);
}

TEST_F(ServiceMoves, WaitArriveEndsOnAControllerMessage) {
  // The message is pushed when the first id is asked for.
  sim.script(kExecId, json::array({zudiro_test::afterControllerMessage({{"result", -1}})}));
  // The controller's message takes precedence over the execution id: the wait returns -1 after a
  // single read, without the remaining start polls.
  EXPECT_EQ(service->robotServiceJointMove(kTarget, true), -1);
  EXPECT_EQ(count(kExecId), 1);
}

TEST_F(ServiceMoves, WaitArriveReportsALostConnection) {
  // Two ids are answered normally, so the wait is already under way when the third request meets a
  // closed connection. It ends there with one error line and no further poll.
  sim.script(kExecId, {{{"result", 5}}, {{"result", 5}}, {{"after", "close"}}});
  std::string err;
  // The poll times out (the probe after it finds the connection closed).
  EXPECT_EQ(quietly([&] { return service->robotServiceJointMove(kTarget, true); }, &err), 10007);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(count(kExecId), 3);
}

class ServiceMovesJointWait : public ServiceMoves {
 protected:
  void SetUp() override {
    ServiceMoves::SetUp();
    sim.setAction(kFk, fkAnswer(kPose));
  }
  void TearDown() override {
    // The stall limit is a static member shared by the whole process. It is put back after each
    // test, because a shortened limit would otherwise reach later tests that wait for a motion.
    ServiceInterface::Impl::jointStallLimitMs = ServiceInterface::Impl::kJointStallLimitMs;
  }
  int waitedLineMove() {
    return service->robotServiceLineMove(profile(ns::BaseFrame, relative(false)), kTarget, true);
  }
};

TEST_F(ServiceMovesJointWait, ArrivesAfterPolls) {
  sim.command({{"cmd", "motion"},
               {"q", kCurrent},
               {"mode", "polls"},
               {"polls", 40},
               {"line_q", kIkJoints}});
  sim.setAction(kIk, {{"result", json::array({kIkJoints, 0})}});
  EXPECT_EQ(waitedLineMove(), 0);
  const json state = sim.command({{"cmd", "motion_state"}});
  // The count includes the read made for the inverse kinematics. Exactly 40 means that the wait
  // stopped on the read that showed the goal, neither earlier nor one read later.
  EXPECT_EQ(state["polls"], 40);
  EXPECT_EQ(state["q"], json(kIkJoints));
}

TEST_F(ServiceMovesJointWait, OtherLengthEndsAtOnce) {
  sim.command({{"cmd", "motion"}, {"q", kCurrent}, {"mode", "stall"}, {"line_q", kIkJoints}});
  // The answer has one joint more than the robot, so the two lists can never match. The motion is
  // set to stall, which means that comparing values until arrival would end in 10021; the length
  // check ends the wait with 0 on its first read.
  Doubles seven = kIkJoints;
  seven.push_back(0.0);
  sim.setAction(kIk, {{"result", json::array({seven, 0})}});
  EXPECT_EQ(waitedLineMove(), 0);
  EXPECT_EQ(count(kJoints), 2);  // before the inverse kinematics, then one read
}

TEST_F(ServiceMovesJointWait, StallGivesUp) {
  // The limit is lowered so the test takes a fraction of a second. The joints stop short of the
  // goal, and once they have not arrived for that time the wait returns 10021. The lower time
  // bound shows that it did not give up early.
  ServiceInterface::Impl::jointStallLimitMs = 150;
  sim.command({{"cmd", "motion"}, {"q", kCurrent}, {"mode", "stall"}, {"line_q", kIkJoints}});
  sim.setAction(kIk, {{"result", json::array({kIkJoints, 0})}});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(waitedLineMove(), 10021);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
  const json state = sim.command({{"cmd", "motion_state"}});
  EXPECT_NE(state["q"], json(kIkJoints));
}

// ---- global waypoint from joints ----------------------------------------------------------

TEST_F(ServiceMoves, AddGlobalWayPointFromJoints) {
  sim.setAction(kFk, fkAnswer(kPose, 3));
  // A forward kinematics code is reported as 10001 here, where the moves report 10011. The failed
  // call adds nothing to the list.
  EXPECT_EQ(service->robotServiceAddGlobalWayPoint(kTarget), 10001);
  std::vector<ns::wayPoint_S> list;
  service->robotServiceGetGlobalWayPointVector(list);
  EXPECT_TRUE(list.empty());

  sim.setAction(kFk, fkAnswer(kPose));
  EXPECT_EQ(service->robotServiceAddGlobalWayPoint(kTarget), 0);
  service->robotServiceGetGlobalWayPointVector(list);
  ASSERT_EQ(list.size(), 1u);
  ns::Ori want{};
  // The stored orientation is the quaternion of the pose's last three values. The expected one
  // comes from the same conversion, which is why exact comparison works. The joints kept are those
  // of the caller.
  ServiceInterface::RPYToQuaternion(ns::Rpy{kPose[3], kPose[4], kPose[5]}, want);
  EXPECT_EQ(list[0].position.x, kPose[0]);
  EXPECT_EQ(list[0].position.y, kPose[1]);
  EXPECT_EQ(list[0].position.z, kPose[2]);
  EXPECT_EQ(list[0].orientation.w, want.w);
  EXPECT_EQ(list[0].orientation.x, want.x);
  EXPECT_EQ(list[0].orientation.y, want.y);
  EXPECT_EQ(list[0].orientation.z, want.z);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list[0].jointAngles[i], kTarget[i]);
}

}  // namespace

}  // namespace test_service_moves
