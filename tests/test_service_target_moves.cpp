// The robot service's moves to a target position and rotate moves against
// the simulator: the search's requests, the inverse kinematics it asks, the
// moves it hands over to, the rotation's composed pose, and the failures.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot_service/service_impl.h"
#include "robot_service/service_interface.h"
#include "tests/support/rpc_support.h"
#include "tests/support/service_support.h"
#include "tests/support/target_moves_support.h"

namespace test_service_target_moves {

namespace ns = vorn_robot_namespace;
using nlohmann::json;
using Doubles = std::vector<double>;
using zudiro_test::allBytes;
using zudiro_test::expectNear;
using zudiro_test::quietly;
using zudiro_test::requestText;
using zudiro_test::withoutId;
using namespace zudiro_test::target_moves;

namespace {

constexpr double kPi = 3.141592653589793;

// The requests a target search opens with, in this order: the present tool pose, the joints, then
// the pose's angles turned into a quaternion. A bad answer cuts the list short, so a failed tool
// pose leaves just the first entry.
const std::vector<std::string> kSearch = {kTcpPose, kJoints, kRpyToQuat};

Doubles toDoubles(const json& j) { return j.get<Doubles>(); }

// Uses the service's own static conversion and no request, so expected angles go through the same
// arithmetic as the ones the service sends.
ns::Rpy rpyOf(const ns::Ori& o) {
  ns::Rpy r{};
  ServiceInterface::quaternionToRPY(o, r);
  return r;
}

// The orientation the simulator answers for the present pose, with w first.
ns::Ori answeredOri() { return ns::Ori{kQuat[0], kQuat[1], kQuat[2], kQuat[3]}; }

// R(q) * v for a quaternion that need not be unit.
Doubles rotate(const ns::Ori& q, const Doubles& v) {
  // Dividing by the length makes any non-zero quaternion usable. A zero one would divide by zero,
  // so callers must not pass it.
  const double n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  const double w = q.w / n, x = q.x / n, y = q.y / n, z = q.z / n;
  // The three rows of the rotation matrix applied to v. With w = z = sqrt(0.5), a quarter turn
  // about z, (1, 0, 0) gives 1 - 2 * 0.5 = 0, then 2 * 0.5 = 1, then 0, which is (0, 1, 0).
  return {
      (1 - 2 * (y * y + z * z)) * v[0] + 2 * (x * y - w * z) * v[1] + 2 * (x * z + w * y) * v[2],
      2 * (x * y + w * z) * v[0] + (1 - 2 * (x * x + z * z)) * v[1] + 2 * (y * z - w * x) * v[2],
      2 * (x * z - w * y) * v[0] + 2 * (y * z + w * x) * v[1] + (1 - 2 * (x * x + y * y)) * v[2]};
}

// With distinctPoints false the first point's joints are used for all three calibration points,
// which cannot span a frame; the tests use that for the "no frame" failures.
ns::CoordCalibrateByJointAngleAndTool frameOfType(int type, bool distinctPoints = true) {
  ns::CoordCalibrateByJointAngleAndTool f{};
  // The initialiser comes first because it sets the members this helper does not touch; the type
  // and the points are then written over its defaults.
  ServiceInterface::initCoordCalibrateByJointAngleAndToolDataType(f);
  f.coordType = type;
  for (int p = 0; p < 3; ++p) {
    for (int j = 0; j < 6; ++j) f.pointJointAngles[p][j] = kPoints[distinctPoints ? p : 0][j];
  }
  return f;
}

// A tool offset along the flange's z alone. With 0 the position offset vanishes, so the flange
// target equals the tool target.
ns::ToolInEndDesc toolAlongZ(double z) {
  ns::ToolInEndDesc t{};
  ServiceInterface::initToolInEndDescDataType(t);
  t.position.z = z;
  return t;
}

const ns::Pos kTarget{0.4, 0.1, 0.3};

class ServiceTargetMoves : public zudiro_test::LoggedInService {
 protected:
  void SetUp() override {
    LoggedInService::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function. Without this check
    // configure() would run on a service that may not be ready.
    if (HasFatalFailure()) return;
    configure();
  }

  // Kept apart from SetUp because tests call it again after a reset_script to restore the default
  // answers. The limits show up in the line move as "a", "v" and "blend_radius".
  void configure() {
    ASSERT_EQ(service->robotServiceSetGlobalMoveEndMaxLineAcc(0.5), 0);
    ASSERT_EQ(service->robotServiceSetGlobalMoveEndMaxLineVelc(0.25), 0);
    ASSERT_EQ(service->robotServiceSetGlobalBlendRadius(0.02f), 0);
    answerTargetMoves(sim);
  }

  // Empties the request log but keeps the scripted answers, so it may follow a test's own
  // setAction calls.
  void clear() { sim.command({{"cmd", "clear"}}); }

  // Joins two request lists. The first is taken by value, so shared lists such as kSearch stay
  // unchanged.
  std::vector<std::string> after(std::vector<std::string> head,
                                 const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  }

  // Looks into the service's internals, as the tests compare the stored frame directly. The
  // reference stays bound to the live member, so each use sees its present value.
  const ns::CoordCalibrateByJointAngleAndTool& relativeFrame() {
    return ServiceInterface::Impl::of(*service).relativeFrame;
  }
};

// ---- moves to a target position ---------------------------------------------------------

TEST_F(ServiceTargetMoves, BaseFrameSearchAndMoves) {
  // The orientation each solve should ask for: the present one, as the service's conversion gives
  // it from the simulator's quaternion.
  const ns::Rpy o = rpyOf(answeredOri());
  struct Row {
    const char* name;
    std::function<int()> call;
    std::vector<std::string> moves;
  };
  const ns::ToolInEndDesc none = toolAlongZ(0.0);
  // The joint move takes the solved joints directly. The line move needs a pose, so it first asks
  // the forward kinematics for the pose of those joints.
  const Row rows[] = {
      {"joint move",
       [&] {
         return service->robotMoveJointToTargetPosition(frameOfType(0), kTarget, none, false);
       },
       {kMoveJoint}},
      {"line move",
       [&] { return service->robotMoveLineToTargetPosition(frameOfType(0), kTarget, none, false); },
       {kFk, kMoveLine}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    clear();
    EXPECT_EQ(r.call(), 0);
    EXPECT_EQ(methods(), after(after(kSearch, {kTcpOffset, kIk}), r.moves));
    EXPECT_EQ(withoutId(sim.requests()[2]["text"]),
              requestText(kRpyToQuat, R"({"rpy":[0.1,-0.2,0.3]})"));
    // The present joints go along as the starting point of the solve, and the pose is the target
    // position with the present orientation.
    const json ik = params(kIk).at(0);
    EXPECT_EQ(ik["qnear"], json(kCurrent));
    expectNear(toDoubles(ik["pose"]), {kTarget.x, kTarget.y, kTarget.z, o.rx, o.ry, o.rz}, 1e-9,
               "ik pose");
  }
  // Each row clears the log first, so after the loop it holds the line move's requests only.
  EXPECT_EQ(params(kFk).at(0)["q"], json(kIkJoints));
  EXPECT_EQ(params(kMoveLine).at(0)["pose"], json(kIkPose));
  // The joint move has to run once more, since its request was dropped when the second row cleared
  // the log.
  clear();
  ASSERT_EQ(service->robotMoveJointToTargetPosition(frameOfType(0), kTarget, none, false), 0);
  EXPECT_EQ(params(kMoveJoint).at(0)["q"], json(kIkJoints));

  // A tool 0.1 along the flange z: the flange stands that far back along the
  // present orientation's z; the solve still gets the start's orientation.
  clear();
  ns::wayPoint_S found{};
  ASSERT_EQ(service->getJointAngleByTargetPositionKeepCurrentOri(frameOfType(0), kTarget,
                                                                 toolAlongZ(0.1), found),
            0);
  // The tool's offset turned into the base frame. Subtracting it from the target gives the flange
  // position.
  const Doubles back = rotate(answeredOri(), {0.0, 0.0, 0.1});
  expectNear(toDoubles(params(kIk).at(0)["pose"]),
             {kTarget.x - back[0], kTarget.y - back[1], kTarget.z - back[2], o.rx, o.ry, o.rz},
             1e-7, "ik pose with tool");
  // The waypoint takes the solver's joints bit for bit, which is why a byte comparison is possible
  // here.
  EXPECT_EQ(std::memcmp(found.jointAngles, kIkJoints.data(), sizeof found.jointAngles), 0);
  // The position in the waypoint is the flange's and not the target itself, although the caller
  // asked for the tool tip to be there.
  EXPECT_NEAR(found.position.x, kTarget.x - back[0], 1e-7);
  // The orientation is the quaternion as the controller answered it; a trip through the angles and
  // back would not keep it to the last bit.
  EXPECT_EQ(std::memcmp(&found.orientation, kQuat.data(), sizeof found.orientation), 0);
}

TEST_F(ServiceTargetMoves, UserFrameTargetIsPlacedInTheFrame) {
  // Two frame computations (to the frame and back), then the solve: the
  // position F * target, the start's own base orientation.
  const ns::Rpy o = rpyOf(answeredOri());
  // The frame is turned a quarter about base z, which takes (0.1, 0.2, 0) to (-0.2, 0.1, 0).
  // Adding the frame's origin (0.1, 0.2, 0.3) gives the expected (-0.1, 0.3, 0.3).
  const ns::Pos target{0.1, 0.2, 0.0};
  ASSERT_EQ(service->robotMoveJointToTargetPosition(frameOfType(ns::UserFrame), target,
                                                    toolAlongZ(0.0), false),
            0);
  // Six forward kinematics requests are two frame computations of three calibration points each.
  EXPECT_EQ(methods(), after(kSearch, {kFk, kFk, kFk, kFk, kFk, kFk, kTcpOffset, kIk, kMoveJoint}));
  expectNear(toDoubles(params(kIk).at(0)["pose"]), {-0.1, 0.3, 0.3, o.rx, o.ry, o.rz}, 1e-7,
             "ik pose");

  // Directly from a start waypoint: the frame's failures pass through.
  ns::wayPoint_S start{};
  start.position = {0.3, 0.2, 0.1};
  start.orientation = {1, 0, 0, 0};
  // With the start waypoint handed in, the three search requests fall away and the frame is the
  // first thing asked for.
  for (int i = 0; i < 6; ++i) start.jointAngles[i] = kCurrent[i];
  struct Row {
    const char* name;
    ns::CoordCalibrateByJointAngleAndTool frame;
    json secondFk;
    int expected;
    int fkRequests;
  };
  // A failed second point does not cut the frame short: all three points are asked for before
  // 10011 is returned. Coinciding points are noticed after the three answers as well, while an end
  // frame is refused without a request.
  const Row rows[] = {
      {"second point fails", frameOfType(ns::UserFrame), fkAnswer(kFlanges[1], 1), 10011, 3},
      {"no frame", frameOfType(ns::UserFrame, false), fkAnswer(kFlanges[0]), 10015, 3},
      {"end frame", frameOfType(ns::EndFrame), fkAnswer(kFlanges[1]), 10002, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    clear();
    // Scripts the first two forward kinematics answers; the row decides what the second point
    // gets.
    sim.script(kFk, {fkAnswer(kFlanges[0]), r.secondFk});
    ns::wayPoint_S out;
    // The pattern shows whether the output was written: on failure each of its bytes must still be
    // 0x5A.
    std::memset(&out, 0x5A, sizeof out);
    EXPECT_EQ(service->getTargetWaypointByPosition(start, r.frame, target, toolAlongZ(0.0), out),
              r.expected);
    EXPECT_EQ(count(kFk), r.fkRequests);
    EXPECT_EQ(count(kIk), 0);
    EXPECT_TRUE(allBytes(out, 0x5A));
    sim.command({{"cmd", "reset_script"}});
    // reset_script takes the default answers away too, so they are set again for the next row.
    configure();
  }
}

TEST_F(ServiceTargetMoves, SearchFailuresSendNoMove) {
  struct Row {
    const char* name;
    std::function<void()> arrange;
    ns::CoordCalibrateByJointAngleAndTool frame;
    int expected;
    std::vector<std::string> methods;
    int errLines;
  };
  // An end frame is refused only after the three search requests. Where the solver is asked, its
  // answer is the joints and a code, and a non-zero code of either sign is returned unchanged
  // without a printed line. Short answers and refused requests print one line instead.
  const Row rows[] = {
      {"end frame", [] {}, frameOfType(ns::EndFrame), 10002, kSearch, 0},
      {"solve fails",
       [&] {
         sim.setAction(kIk, {{"result", json::array({kIkJoints, -5})}});
       },
       frameOfType(0), -5, after(kSearch, {kTcpOffset, kIk}), 0},
      {"solve answers a positive code",
       [&] {
         sim.setAction(kIk, {{"result", json::array({kIkJoints, 2})}});
       },
       frameOfType(0), 2, after(kSearch, {kTcpOffset, kIk}), 0},
      {"short tool pose",
       [&] {
         // Five numbers where a pose has six; the search stops at this first request.
         sim.setAction(kTcpPose, {{"result", Doubles(5, 0.1)}});
       },
       frameOfType(0),
       10010,
       {kTcpPose},
       1},
      {"short quaternion",
       [&] {
         sim.setAction(kRpyToQuat, {{"result", Doubles(3, 0.1)}});
       },
       frameOfType(0), 10010, kSearch, 1},
      {"quaternion refused",
       [&] {
         // Code -3 becomes 10003.
         sim.setAction(kRpyToQuat, {{"error", {{"code", -3}, {"message", "no"}}}});
       },
       frameOfType(0), 10003, kSearch, 1},
  };
  for (const Row& r : rows) {
    // Each failure is tried through the joint move, the line move and the plain search. All three
    // have to give the same answer and requests, which shows that neither move is sent.
    for (int form = 0; form < 3; ++form) {
      SCOPED_TRACE(std::string(r.name) + " form " + std::to_string(form));
      // The order matters: reset, defaults, the row's own answers, then an empty log. Arranging
      // before configure() would let the defaults overwrite the failure.
      sim.command({{"cmd", "reset_script"}});
      configure();
      r.arrange();
      clear();
      double angles[6];
      // 7.5 marks angles nobody wrote; form 2 is the one that gets the array, and it must leave it
      // alone on failure.
      std::fill(angles, angles + 6, 7.5);
      std::string err;
      const int rc = quietly(
          [&] {
            const ns::ToolInEndDesc tool = toolAlongZ(0.0);
            switch (form) {
              case 0:
                return service->robotMoveJointToTargetPosition(r.frame, kTarget, tool, true);
              case 1:
                return service->robotMoveLineToTargetPosition(r.frame, kTarget, tool, true);
              default:
                return service->getJointAngleByTargetPositionKeepCurrentOri(r.frame, kTarget, tool,
                                                                            angles);
            }
          },
          &err);
      EXPECT_EQ(rc, r.expected);
      EXPECT_EQ(methods(), r.methods);
      // Each printed line ends in a newline, so counting those counts the lines.
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), r.errLines) << err;
      for (double a : angles) EXPECT_EQ(a, 7.5);
    }
  }
  // The joint-angle form writes the six angles on success.
  sim.command({{"cmd", "reset_script"}});
  configure();
  double angles[6] = {};
  EXPECT_EQ(service->getJointAngleByTargetPositionKeepCurrentOri(frameOfType(0), kTarget,
                                                                 toolAlongZ(0.0), angles),
            0);
  EXPECT_EQ(Doubles(angles, angles + 6), kIkJoints);
  // The cast selects the overload that writes six angles; a null array is refused with 10002.
  EXPECT_EQ(service->getJointAngleByTargetPositionKeepCurrentOri(
                frameOfType(0), kTarget, toolAlongZ(0.0), static_cast<double*>(nullptr)),
            10002);
}

TEST_F(ServiceTargetMoves, RotateMoveToWaypointMovesToTheJointsPose) {
  ns::wayPoint_S wp{};
  // The position and orientation do not belong to the joints. Using them for the move would give
  // another pose than kIkPose below.
  wp.position = {9, 9, 9};
  wp.orientation = {0.5, 0.5, 0.5, 0.5};
  for (int i = 0; i < 6; ++i) wp.jointAngles[i] = kIkJoints[i];
  const ns::wayPoint_S keep = wp;
  EXPECT_EQ(service->robotServiceRotateMoveToWaypoint(wp, true), 0);
  // The pose of the joints is asked for first, then the line move is sent. The six kExecId
  // requests after it are the wait the second argument asks for.
  EXPECT_EQ(methods(), (std::vector<std::string>{kFk, kMoveLine, kExecId, kExecId, kExecId, kExecId,
                                                 kExecId, kExecId}));
  EXPECT_EQ(params(kFk).at(0)["q"], json(kIkJoints));
  EXPECT_EQ(params(kMoveLine).at(0)["pose"], json(kIkPose));
  // The caller's waypoint stays as it was; the pose found on the way is not written back into it.
  EXPECT_EQ(std::memcmp(&wp, &keep, sizeof wp), 0);
}

// ---- rotate moves ----------------------------------------------------------------------

TEST_F(ServiceTargetMoves, RotateMoveComposesTheTurnWithThePose) {
  // z2 has length 2 to show that the axis is used unscaled. With half angle pi/6 the quaternion is
  // (0.866, 0, 0, 1), and the expected yaw is atan2(1.732, 0.5) = 1.29 instead of pi/3 = 1.05.
  const double z1[3] = {0, 0, 1}, z2[3] = {0, 0, 2};
  struct Row {
    const char* name;
    int type;
    const double* axis;
    double angle;
    Doubles turn;  // V, within single precision
    bool turnFirst;
  };
  // turnFirst tells which side of the composition the turn stands on: in front of the present pose
  // for a turn in the base frame, behind it for one in the tool's frame. Type 7 shows that an
  // unknown type is treated as the base.
  const Row rows[] = {
      {"base z quarter", ns::BaseFrame, z1, kPi / 2, {0, 0, 0, 0, 0, kPi / 2}, true},
      {"tool z quarter", ns::EndFrame, z1, kPi / 2, {0, 0, 0, 0, 0, kPi / 2}, false},
      {"any other type is the base", 7, z1, kPi / 2, {0, 0, 0, 0, 0, kPi / 2}, true},
      {"no turn", ns::BaseFrame, z1, 0.0, {0, 0, 0, 0, 0, 0}, true},
      // (cos h, 0, 0, 2 sin h) is not normalised: the yaw is not pi/3.
      {"long axis",
       ns::BaseFrame,
       z2,
       kPi / 3,
       {0, 0, 0, 0, 0, std::atan2(std::sqrt(3.0), 0.5)},
       true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    clear();
    EXPECT_EQ(service->robotServiceRotateMove(frameOfType(r.type), r.axis, r.angle, false), 0);
    EXPECT_EQ(methods(), (std::vector<std::string>{kTcpPose, kPoseTrans, kMoveLine}));
    const json p = params(kPoseTrans).at(0);
    ASSERT_EQ(p.size(), 2u);
    const json turn = r.turnFirst ? p["pose_from"] : p["pose_from_to"];
    // The other side must be the tool pose exactly as the controller gave it, with no conversion
    // in between.
    EXPECT_EQ(r.turnFirst ? p["pose_from_to"] : p["pose_from"], json(kTcp));
    // A loose check against hand-made values; the exact comparison below uses the service's own
    // conversion and could not show an error in that by itself.
    expectNear(toDoubles(turn), r.turn, 1e-6, "turn");
    // The angles of the local conversion, single-precision steps and all.
    const double h = r.angle / 2;
    // The half angle goes into the quaternion: its cosine is w, its sine scales the axis.
    const ns::Rpy rpy = rpyOf(ns::Ori{std::cos(h), r.axis[0] * std::sin(h), r.axis[1] * std::sin(h),
                                      r.axis[2] * std::sin(h)});
    EXPECT_EQ(turn, json(Doubles{0, 0, 0, rpy.rx, rpy.ry, rpy.rz}));
    // The move takes the composition's answer as it is. The simulator gives the same pose in each
    // row, whatever the turn.
    EXPECT_EQ(params(kMoveLine).at(0)["pose"], json(Doubles{0.3, -0.2, 0.5, 0.4, 0.5, 0.6}));
  }
  const std::string line = withoutId(sim.requests().back()["text"]);
  // The blend radius was set as the float 0.02f; widened to double it reads 0.019999999552965164,
  // and that is what travels.
  EXPECT_EQ(line, requestText(kMoveLine,
                              R"({"a":0.5,"blend_radius":0.019999999552965164,)"
                              R"("duration":0.0,"pose":[0.3,-0.2,0.5,0.4,0.5,0.6],"v":0.25})"));
}

TEST_F(ServiceTargetMoves, RotateMoveInAUserFrame) {
  const double x[3] = {1, 0, 0};
  // The frame turned a quarter about base z: its x axis is base y, so the
  // turn is a pitch.
  ASSERT_EQ(service->robotServiceRotateMove(frameOfType(ns::UserFrame), x, 0.5, false), 0);
  // One frame computation of three points is enough here, where a target position in a user frame
  // needs two. It comes before the tool pose is read.
  EXPECT_EQ(methods(), (std::vector<std::string>{kFk, kFk, kFk, kTcpPose, kPoseTrans, kMoveLine}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(params(kFk)[i]["q"], json(kPoints[i])) << i;
  // The turn stands in pose_from, as for the base frame: the axis has been carried over into base
  // coordinates before the composition.
  expectNear(toDoubles(params(kPoseTrans).at(0)["pose_from"]), {0, 0, 0, 0, 0.5, 0}, 1e-6, "turn");

  struct Row {
    const char* name;
    ns::CoordCalibrateByJointAngleAndTool frame;
    json secondFk;
    int expected;
  };
  // The first two rows fail with the codes the target search gives for the same frames; a pose of
  // two numbers is the short answer 10010.
  const Row rows[] = {
      {"second point fails", frameOfType(ns::UserFrame), fkAnswer(kFlanges[1], 1), 10011},
      {"no frame", frameOfType(ns::UserFrame, false), fkAnswer(kFlanges[0]), 10015},
      {"short pose", frameOfType(ns::UserFrame), fkAnswer({0.1, 0.2}), 10010},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    clear();
    sim.script(kFk, {fkAnswer(kFlanges[0]), r.secondFk, fkAnswer(kFlanges[0])});
    EXPECT_EQ(service->robotServiceRotateMove(r.frame, x, 0.5, true), r.expected);
    EXPECT_EQ(methods(), (std::vector<std::string>{kFk, kFk, kFk}));
    // The frame is stored although the move failed, so a later relative offset is composed in it.
    EXPECT_EQ(std::memcmp(&relativeFrame(), &r.frame, sizeof r.frame), 0);
  }
}

TEST_F(ServiceTargetMoves, RotateMoveFrameBecomesTheRelativeOffsetFrame) {
  // A later waypoint move with an enabled offset composes it in the frame the
  // rotate move was given (here the tool's: pose_trans(T, offset)), also after
  // a failed rotate move.
  ns::MoveRelative rel{};
  ServiceInterface::initMoveRelativeDataType(rel);
  rel.enable = true;
  // 0.25 is held exactly by a float, so the offset adds no rounding error to the comparison below.
  rel.offsetPosition[2] = 0.25f;
  ASSERT_EQ(service->robotServiceSetMoveRelativeParam(rel), 0);  // base frame
  // Makes the rotate move fail at its tool pose request, at a point where the frame has already
  // been taken.
  sim.setAction(kTcpPose, {{"error", {{"code", -3}, {"message", "no"}}}});
  const double z[3] = {0, 0, 1};
  const auto frame = frameOfType(ns::EndFrame);
  EXPECT_EQ(quietly([&] { return service->robotServiceRotateMove(frame, z, 0.1, false); }), 10003);
  EXPECT_EQ(std::memcmp(&relativeFrame(), &frame, sizeof frame), 0);
  clear();
  ns::wayPoint_S wp{};
  for (int i = 0; i < 6; ++i) wp.jointAngles[i] = kIkJoints[i];
  // This move does not name a frame itself; the offset set above is composed in the frame left
  // behind by the failed rotate move.
  ASSERT_EQ(service->robotServiceJointMove(wp, false), 0);
  // Along the tool's z: kIkPose turned by its own angles, not base z + 0.25.
  const Doubles along = rotate(
      [] {
        ns::Ori o{};
        ServiceInterface::RPYToQuaternion({0.11, 0.21, 0.31}, o);
        return o;
      }(),
      {0, 0, 0.25});
  const Doubles pose = toDoubles(params(kIk).at(0)["pose"]);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(pose[i], kIkPose[i] + along[i], 1e-6) << i;
  // A null axis is refused after the frame was taken.
  const auto base = frameOfType(ns::BaseFrame);
  // Taking the frame comes before the check of the axis, so even this refused call replaces the
  // tool frame with the base frame.
  EXPECT_EQ(service->robotServiceRotateMove(base, nullptr, 0.1, false), 10002);
  EXPECT_EQ(std::memcmp(&relativeFrame(), &base, sizeof base), 0);
}

TEST_F(ServiceTargetMoves, RotateMoveAnswersAndWaits) {
  const double z[3] = {0, 0, 1};
  const auto frame = frameOfType(0);
  struct Row {
    const char* name;
    std::function<void()> arrange;
    bool wait;
    int expected;
    int execIds;
    int errLines;
  };
  // A move that the controller refuses is reported with its own code and is not waited for. The
  // accepted one asks for the execution id six times, and the failures before the move map to
  // 10010 or 10003 with one line.
  const Row rows[] = {
      {"refused, no wait: the answer as it is",
       [&] {
         sim.setAction(kMoveLine, {{"result", 5}});
       },
       false, 5, 0, 0},
      {"refused with wait: no wait at all",
       [&] {
         sim.setAction(kMoveLine, {{"result", 5}});
       },
       true, 5, 0, 0},
      {"accepted with wait", [] {}, true, 0, 6, 0},
      {"short tool pose",
       [&] {
         sim.setAction(kTcpPose, {{"result", Doubles(4, 0.0)}});
       },
       true, 10010, 0, 1},
      {"short composition",
       [&] {
         // Five numbers where a pose has six: the composition is checked before it is handed to
         // the line move.
         sim.setAction(kPoseTrans, {{"result", Doubles(5, 0.0)}});
       },
       true, 10010, 0, 1},
      {"composition refused",
       [&] {
         sim.setAction(kPoseTrans, {{"error", {{"code", -3}, {"message", "no"}}}});
       },
       true, 10003, 0, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    sim.command({{"cmd", "reset_script"}});
    configure();
    r.arrange();
    // The log is emptied last, so the counts below belong to the rotate move alone.
    clear();
    std::string err;
    EXPECT_EQ(quietly([&] { return service->robotServiceRotateMove(frame, z, 0.3, r.wait); }, &err),
              r.expected);
    EXPECT_EQ(count(kExecId), r.execIds);
    // 10010 and 10003 arise before the line move is sent; in the other rows exactly one goes out,
    // even when it is refused.
    EXPECT_EQ(count(kMoveLine), r.expected == 10010 || r.expected == 10003 ? 0 : 1);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), r.errLines) << err;
  }
}

// ---- companions (no request) -------------------------------------------------------------

TEST(ServiceTargetMovesLocal, RotateAxisAndTargetWaypoint) {
  ServiceInterface s;
  // Cosine and sine of 45 degrees, so {h, 0, 0, h} is a quarter turn about z and takes the x axis
  // to the y axis.
  const double h = std::sqrt(0.5);
  const double x[3] = {1, 0, 0}, odd[3] = {0.3, -0.4, 0.5};
  double out[3];
  ASSERT_EQ(s.robotServiceGetRotateAxisUserToBase({h, 0, 0, h}, x, out), 0);
  expectNear(Doubles(out, out + 3), {0, 1, 0}, 1e-12, "quarter about z");
  // A quaternion of length 2 without a vector part is still no turn. Without normalising, the axis
  // would come back scaled.
  ASSERT_EQ(s.robotServiceGetRotateAxisUserToBase({2, 0, 0, 0}, odd, out), 0);
  EXPECT_EQ(Doubles(out, out + 3), Doubles(odd, odd + 3));  // normalised first
  // A zero quaternion cannot be normalised: the call still answers 0, and the caller gets NaN in
  // all three components.
  ASSERT_EQ(s.robotServiceGetRotateAxisUserToBase({0, 0, 0, 0}, x, out), 0);
  EXPECT_TRUE(std::isnan(out[0]) && std::isnan(out[1]) && std::isnan(out[2]));
  // Input and output may be the same array, so all three components have to be worked out before
  // the first is written.
  double inPlace[3] = {1, 0, 0};
  ASSERT_EQ(s.robotServiceGetRotateAxisUserToBase({h, 0, 0, h}, inPlace, inPlace), 0);
  expectNear(Doubles(inPlace, inPlace + 3), {0, 1, 0}, 1e-12, "in place");
  // A null pointer on either side is refused with 10002.
  EXPECT_EQ(s.robotServiceGetRotateAxisUserToBase({1, 0, 0, 0}, nullptr, out), 10002);
  EXPECT_EQ(s.robotServiceGetRotateAxisUserToBase({1, 0, 0, 0}, x, nullptr), 10002);

  ns::wayPoint_S source{};
  source.position = {0.1, 0.2, 0.3};
  source.orientation = {0.7, 0.1, 0.1, 0.7};
  for (int i = 0; i < 6; ++i) source.jointAngles[i] = 0.5 * i;
  const double z[3] = {0, 0, 1};
  ns::wayPoint_S target;
  std::memset(&target, 0x5A, sizeof target);
  ASSERT_EQ(s.robotServiceGetRotateTargetWaypiont(source, z, 0.5, target), 0);
  EXPECT_EQ(target.orientation.w, 0.5);
  EXPECT_EQ(target.orientation.x, 0.0);
  EXPECT_EQ(target.orientation.y, 0.0);
  EXPECT_EQ(target.orientation.z, 1.0);
  // Position and joints are copied from the source unchanged, so the joints in the result are
  // still those of the source waypoint.
  EXPECT_EQ(std::memcmp(&target.position, &source.position, sizeof source.position), 0);
  EXPECT_EQ(std::memcmp(target.jointAngles, source.jointAngles, sizeof source.jointAngles), 0);
  // Filled again, so that the refused call with a null axis can be seen to leave the target
  // untouched.
  std::memset(&target, 0x5A, sizeof target);
  EXPECT_EQ(s.robotServiceGetRotateTargetWaypiont(source, nullptr, 0.5, target), 10002);
  EXPECT_TRUE(allBytes(target, 0x5A));
}

// Without a connection each operation stops at its first request, whichever that is for its frame
// type: 10004 and a single line, with no follow-up attempts.
TEST(ServiceTargetMovesUnconnected, AnswersSocketDisconnect) {
  ServiceInterface s;
  const auto base = frameOfType(0);
  const ns::ToolInEndDesc tool = toolAlongZ(0.0);
  ns::wayPoint_S wp{};
  wp.orientation = {1, 0, 0, 0};
  double angles[6] = {};
  const double z[3] = {0, 0, 1};
  const std::function<int()> calls[] = {
      [&] { return s.getTargetWaypointByPosition(wp, base, kTarget, tool, wp); },
      [&] {
        return s.getTargetWaypointByPosition(wp, frameOfType(ns::UserFrame), kTarget, tool, wp);
      },
      [&] { return s.getJointAngleByTargetPositionKeepCurrentOri(base, kTarget, tool, wp); },
      [&] { return s.getJointAngleByTargetPositionKeepCurrentOri(base, kTarget, tool, angles); },
      [&] { return s.robotMoveJointToTargetPosition(base, kTarget, tool, true); },
      [&] { return s.robotMoveLineToTargetPosition(base, kTarget, tool, true); },
      [&] { return s.robotServiceRotateMoveToWaypoint(wp, true); },
      [&] { return s.robotServiceRotateMove(base, z, 0.1, true); },
      [&] { return s.robotServiceRotateMove(frameOfType(ns::UserFrame), z, 0.1, true); },
  };
  for (const auto& call : calls) {
    // A capture for each call, so the one expected line cannot come from another.
    testing::internal::CaptureStderr();
    EXPECT_EQ(call(), 10004);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

}  // namespace

}  // namespace test_service_target_moves
