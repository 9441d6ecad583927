// The robot service's frame conversions, user frames from taught points,
// user-frame calibration and inverse kinematics: local pose algebra, and
// against the simulator answering forward kinematics by joint configuration.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot_math/calibration.h"
#include "robot_service/service_frames.h"
#include "robot_service/service_interface.h"
#include "tests/support/service_support.h"

namespace test_service_frames {

namespace ns = vorn_robot_namespace;
using nlohmann::json;

namespace {

constexpr double kPi = 3.141592653589793;
const char* const kFk = "rob1.RobotAlgorithm.forwardKinematics";
const char* const kTcp = "rob1.RobotConfig.getTcpOffset";
const char* const kIk = "rob1.RobotAlgorithm.inverseKinematics";
const char* const kIkAll = "rob1.RobotAlgorithm.inverseKinematicsAll";

// Uses the service's own conversion, so expectations built with it depend on RPYToQuaternion being
// right. MatrixToQuaternion below checks against plain numbers instead.
ns::Ori oriOf(double rx, double ry, double rz) {
  ns::Ori o{};
  ServiceInterface::RPYToQuaternion(ns::Rpy{rx, ry, rz}, o);
  return o;
}

// Quaternions q and -q are one rotation.
void expectSameRotation(const ns::Ori& a, const ns::Ori& b, double tol) {
  // A negative dot product means the two quaternions lie on opposite signs, so b is negated before
  // comparing. For (1, 0, 0, 0) and (-1, 0, 0, 0) the product is -1, s is -1 and all four
  // components agree.
  const double s = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z < 0 ? -1.0 : 1.0;
  EXPECT_NEAR(a.w, s * b.w, tol);
  EXPECT_NEAR(a.x, s * b.x, tol);
  EXPECT_NEAR(a.y, s * b.y, tol);
  EXPECT_NEAR(a.z, s * b.z, tol);
}

void expectPos(const ns::Pos& p, double x, double y, double z, double tol) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
  EXPECT_NEAR(p.z, z, tol);
}

// The three taught configurations and the flange poses the simulator answers
// for them: origin (0.1, 0.2, 0.3), x towards +y, the third point on the -x
// side, so the frame is (0.1, 0.2, 0.3, 0, 0, pi/2) for axis order 0.
const double kPoints[3][6] = {{0.1, 0, 0, 0, 0, 0}, {0.2, 0, 0, 0, 0, 0}, {0.3, 0, 0, 0, 0, 0}};
// Entry i is the answer for kPoints[i]. The poses are not real kinematics of those joints; the
// simulator just looks them up. All rotations are zero, so a tool offset shifts the three points
// by the same vector.
const std::vector<std::vector<double>> kFlanges = {
    {0.1, 0.2, 0.3, 0, 0, 0}, {0.1, 1.2, 0.3, 0, 0, 0}, {-0.9, 0.2, 0.3, 0, 0, 0}};

ns::CoordCalibrateByJointAngleAndTool userFrame(int method = 0) {
  ns::CoordCalibrateByJointAngleAndTool f{};
  // Has to run before the fields are set, as it fills in the defaults. The tool stays at its
  // default, which the end-frame test below relies on being the identity.
  ServiceInterface::initCoordCalibrateByJointAngleAndToolDataType(f);
  f.coordType = ns::UserFrame;
  f.calibrationMethod = method;
  std::memcpy(f.pointJointAngles, kPoints, sizeof kPoints);
  return f;
}

ns::ToolInEndDesc toolOf(double x, double y, double z, const ns::Ori& o) {
  return ns::ToolInEndDesc{ns::Pos{x, y, z}, o};
}

// The pointer pair copies the six joints of one row. The simulator compares this array with the
// "q" it receives, so it has to equal what the service sends.
json qOf(int i) { return std::vector<double>(kPoints[i], kPoints[i] + 6); }

class ServiceFrames : public zudiro_test::LoggedInService {
 protected:
  // Forward kinematics answered by "q": the three taught points get `poses`
  // (code 0), any other configuration code 1.
  void answerPoints(const std::vector<std::vector<double>>& poses = kFlanges) {
    // Each case pairs a joint array with the action for it. A result is itself a pair: the pose,
    // then the controller's code, where 0 means success.
    json cases = json::array();
    for (int i = 0; i < 3; ++i) cases.push_back({qOf(i), {{"result", json::array({poses[i], 0})}}});
    // The fallback carries code 1, so a service that sends wrong joints gets a failure and not a
    // plausible pose.
    sim.setByParam(kFk, "q", cases, {{"result", json::array({json::array(), 1})}});
  }
};

// ---- local conversions -------------------------------------------------------

TEST(ServiceFramesLocal, BaseToBaseAdditionalTool) {
  // No login and no simulator: the conversion is pure arithmetic on its arguments.
  ServiceInterface s;
  const ns::Pos flange{1.0, 2.0, 3.0};
  const ns::Ori rx90 = oriOf(kPi / 2, 0, 0);
  ns::Pos p{};
  ns::Ori o{};
  // The identity tool: the flange pose itself.
  ASSERT_EQ(s.baseToBaseAdditionalTool(flange, rx90, toolOf(0, 0, 0, {1, 0, 0, 0}), p, o), 0);
  expectPos(p, 1, 2, 3, 1e-12);
  expectSameRotation(o, rx90, 1e-6);
  // A tool 0.1 along the flange z, which Rx(pi/2) turns to -y; the tool's
  // own rotation about z adds to the flange's.
  ASSERT_EQ(s.baseToBaseAdditionalTool(flange, rx90, toolOf(0, 0, 0.1, oriOf(0, 0, 0.5)), p, o), 0);
  expectPos(p, 1.0, 1.9, 3.0, 1e-6);
  // R_flange * R_tool as a quaternion product.
  const ns::Ori a = rx90, b = oriOf(0, 0, 0.5);
  // The product is written out with w first, flange on the left. The order matters because a turn
  // about x and a turn about z do not commute; the swapped product would be a different rotation.
  const ns::Ori ab{
      a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
      a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
  expectSameRotation(o, ab, 1e-6);
}

TEST(ServiceFramesLocal, ToolAndEndOrientationsAreInverse) {
  ns::Ori toolInFlange = oriOf(0, 0, kPi / 2);
  // A copy of the input, compared byte by byte at the end, since the conversions take the tool
  // orientation and must not normalise or invert it in place.
  const ns::Ori keep = toolInFlange;
  // The identity flange: the tool orientation is the tool-in-flange one.
  ns::Ori tool{};
  ASSERT_EQ(ServiceInterface::endOrientation2ToolOrientation(toolInFlange, {1, 0, 0, 0}, tool), 0);
  expectSameRotation(tool, toolInFlange, 1e-6);

  // A flange turned about all three axes shows a wrong multiplication order, which the identity
  // flange above would hide. Going to the tool and back has to return the same flange rotation.
  const ns::Ori flange = oriOf(0.3, -0.4, 1.1);
  ASSERT_EQ(ServiceInterface::endOrientation2ToolOrientation(toolInFlange, flange, tool), 0);
  ns::Ori back{};
  ASSERT_EQ(ServiceInterface::toolOrientation2EndOrientation(toolInFlange, tool, back), 0);
  expectSameRotation(back, flange, 1e-6);
  // R_flange = R_tool * R_toolInFlange^-1: with R_tool = R_toolInFlange, identity.
  ASSERT_EQ(ServiceInterface::toolOrientation2EndOrientation(toolInFlange, toolInFlange, back), 0);
  expectSameRotation(back, {1, 0, 0, 0}, 1e-6);
  EXPECT_EQ(std::memcmp(&toolInFlange, &keep, sizeof keep), 0);  // only read
}

TEST(ServiceFramesLocal, MatrixToQuaternion) {
  ServiceInterface s;
  // The matrix is read row by row. This one turns +90 degrees about z, so w = cos(45°) and z =
  // sin(45°), both sqrt(0.5). Read by columns it would be the inverse turn and z would be
  // negative.
  const double rz90[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  ns::Ori o{9, 9, 9, 9};
  ASSERT_EQ(s.robotServiceOriMatrixToQuaternion(rz90, o), 0);
  EXPECT_NEAR(o.w, std::sqrt(0.5), 1e-15);
  EXPECT_EQ(o.x, 0.0);
  EXPECT_EQ(o.y, 0.0);
  EXPECT_NEAR(o.z, std::sqrt(0.5), 1e-15);
  // A NaN: result 0, the orientation unchanged.
  double bad[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  bad[4] = std::numeric_limits<double>::quiet_NaN();
  o = ns::Ori{9, 8, 7, 6};
  EXPECT_EQ(s.robotServiceOriMatrixToQuaternion(bad, o), 0);
  EXPECT_EQ(o.w, 9);
  EXPECT_EQ(o.z, 6);
  // A null matrix is refused with 10002, unlike the NaN matrix, which returns 0. In both cases the
  // caller's orientation stays as it was.
  EXPECT_EQ(s.robotServiceOriMatrixToQuaternion(nullptr, o), 10002);
  EXPECT_EQ(o.w, 9);
}

TEST(ServiceFramesLocal, IdentityToolAndMethodTable) {
  using kesh::robot_service::isIdentityTool;
  // The tolerance applies to each component, with w measured from 1 and the others from 0.
  // Deviations of 9e-6 pass and 2e-5 fails, so the limit lies between them.
  EXPECT_TRUE(isIdentityTool(toolOf(9e-6, -9e-6, 0, {1 - 9e-6, 9e-6, 0, -9e-6})));
  EXPECT_FALSE(isIdentityTool(toolOf(2e-5, 0, 0, {1, 0, 0, 0})));
  EXPECT_FALSE(isIdentityTool(toolOf(0, 0, 0, {1 + 2e-5, 0, 0, 0})));
  EXPECT_FALSE(isIdentityTool(toolOf(0, 0, 0, {1, 0, 0, 2e-5})));
  // Comparisons with NaN are false, so a check that only looks for a deviation above the limit
  // would accept NaN as identity. These two lines pin the opposite result.
  EXPECT_FALSE(isIdentityTool(toolOf(std::nan(""), 0, 0, {1, 0, 0, 0})));
  EXPECT_FALSE(isIdentityTool(toolOf(0, 0, 0, {std::nan(""), 0, 0, 0})));
  // Methods 0 to 2 and 3 to 5 both map to types 0 to 2, methods 6 to 8 map to types 3 to 5, and
  // anything outside that range falls back to type 0.
  const int expected[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {4, 1}, {5, 2},
                             {6, 3}, {7, 4}, {8, 5}, {9, 0}, {-1, 0}};
  for (const auto& row : expected) {
    EXPECT_EQ(kesh::robot_service::featureType(row[0]), row[1]) << row[0];
  }
}

// ---- user frames against the simulator -------------------------------------------

TEST_F(ServiceFrames, FeaturePoseOfThreePoints) {
  answerPoints();
  // Starts with two values to show that the call replaces the content and does not append to it.
  std::vector<double> pose{7, 7};
  ASSERT_EQ(service->calculate_Feature_Poses(userFrame(), pose), 0);
  // The origin is the first point. The second lies along (0, 1, 0), which becomes x, and the third
  // along (-1, 0, 0), which becomes y. Their cross product is (0, 0, 1), so the frame is turned
  // pi/2 about z.
  const double want[] = {0.1, 0.2, 0.3, 0, 0, kPi / 2};
  ASSERT_EQ(pose.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(pose[i], want[i], 1e-12) << i;
  auto reqs = sim.requests();
  ASSERT_EQ(reqs.size(), 3u);  // in point order
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(reqs[i]["method"], kFk);
    // Only the joints are sent. The tool is not part of the request, so the service has to apply
    // it to the returned flange poses itself.
    EXPECT_EQ(reqs[i]["json"]["params"], json({{"q", qOf(i)}}));
  }

  // A tool 0.1 along the flange z moves every taught point, so the origin.
  auto framed = userFrame();
  framed.tool = toolOf(0, 0, 0.1, {1, 0, 0, 0});
  ASSERT_EQ(service->calculate_Feature_Poses(framed, pose), 0);
  // Each point rises by 0.1, so the origin's z goes from 0.3 to 0.4. The differences between the
  // points do not change, and neither does the rotation.
  const double shifted[] = {0.1, 0.2, 0.4, 0, 0, kPi / 2};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(pose[i], shifted[i], 1e-12) << i;
}

TEST_F(ServiceFrames, MethodsChooseTheAxisOrder) {
  // Points off every axis, so each axis order gives its own frame.
  const std::vector<std::vector<double>> points = {
      {0.1, 0.2, 0.3, 0, 0, 0}, {0.5, 0.3, 0.2, 0, 0, 0}, {0.2, 0.6, 0.5, 0, 0, 0}};
  answerPoints(points);
  struct Row {
    int method, type;
  };
  const Row rows[] = {{0, 0}, {3, 0}, {9, 0}, {6, 3}, {1, 1}, {8, 5}};
  std::vector<double> type0, type3;
  kesh::robot_math::calibrate_feature(points, 0, type0);
  kesh::robot_math::calibrate_feature(points, 3, type3);
  // Guards the test itself: if types 0 and 3 gave nearly the same frame here, the comparisons
  // below would pass even with a wrong method table.
  ASSERT_GT(std::fabs(type0[5] - type3[5]) + std::fabs(type0[3] - type3[3]), 0.1);
  for (const Row& r : rows) {
    std::vector<double> want, got;
    // calibrate_feature returns 1 for success, whereas the service methods return 0.
    ASSERT_EQ(kesh::robot_math::calibrate_feature(points, r.type, want), 1);
    EXPECT_EQ(service->calculate_Feature_Poses(userFrame(r.method), got), 0) << r.method;
    // Exact equality is intended. With the identity tool the points have to reach the same
    // calibration unchanged, down to the last bit.
    EXPECT_EQ(got, want) << r.method;
  }
}

TEST_F(ServiceFrames, FeaturePoseFailures) {
  std::vector<double> pose{7, 7};
  // Not a user frame: nothing sent.
  auto base = userFrame();
  base.coordType = ns::BaseFrame;
  // The coordinate type is checked before anything is sent, which the empty request list below
  // confirms.
  EXPECT_EQ(service->calculate_Feature_Poses(base, pose), 10002);
  base.coordType = ns::EndFrame;
  EXPECT_EQ(service->calculate_Feature_Poses(base, pose), 10002);
  EXPECT_TRUE(sim.requests().empty());

  // The second answer fails: the third is still asked for.
  const json ok = {{"result", json::array({kFlanges[0], 0})}};
  // Answers are handed out in call order. The second one has a valid pose but code 1, so the code
  // alone has to make the call fail.
  sim.script(kFk, json::array({ok, {{"result", json::array({kFlanges[1], 1})}}, ok}));
  EXPECT_EQ(service->calculate_Feature_Poses(userFrame(), pose), 10011);
  EXPECT_EQ(sim.requests().size(), 3u);

  // Three equal tool points define no frame.
  answerPoints({kFlanges[0], kFlanges[0], kFlanges[0]});
  // All requests succeed here; the failure comes from the calibration and has its own code, 10015.
  EXPECT_EQ(service->calculate_Feature_Poses(userFrame(), pose), 10015);

  // A pose of five values, and a transport failure: one standard-error line.
  answerPoints({kFlanges[0], {0.1, 1.2, 0.3, 0, 0}, kFlanges[2]});
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->calculate_Feature_Poses(userFrame(), pose), 10010);
  EXPECT_EQ(zudiro_test::serviceLines(testing::internal::GetCapturedStderr()), 1);
  sim.setAction(kFk, {{"after", "close"}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->calculate_Feature_Poses(userFrame(), pose), 10007);
  EXPECT_EQ(zudiro_test::serviceLines(testing::internal::GetCapturedStderr()), 1);
  // pose was never reset between the cases, so this one check covers every failure above: each has
  // to leave the caller's vector alone.
  EXPECT_EQ(pose, (std::vector<double>{7, 7}));
}

TEST_F(ServiceFrames, BaseToUserAndBackRoundTrip) {
  answerPoints();
  const ns::ToolInEndDesc tool = toolOf(0.01, -0.02, 0.1, oriOf(0.1, 0.2, 0.3));
  const ns::Pos flange{0.4, -0.1, 0.5};
  const ns::Ori flangeOri = oriOf(0.3, -0.5, 1.0);
  // Type 0 works in the base frame and type 2 in the user frame. The first call adds the tool and
  // enters the frame, the second leaves the frame and removes the tool, so the flange pose has to
  // come back.
  for (int type : {0, 2}) {
    auto frame = userFrame();
    frame.coordType = type;
    ns::Pos up{}, bp{};
    ns::Ori uo{}, bo{};
    ASSERT_EQ(service->baseToUserCoordinate(flange, flangeOri, frame, tool, up, uo), 0) << type;
    ASSERT_EQ(service->userToBaseCoordinate(up, uo, frame, tool, bp, bo), 0) << type;
    expectPos(bp, flange.x, flange.y, flange.z, 1e-6);
    expectSameRotation(bo, flangeOri, 1e-6);
  }
  // Type 2 really goes into the frame: with no tool, the base point
  // (0.1, 1.2, 0.3) is 1 along the frame's x.
  ns::Pos up{};
  ns::Ori uo{};
  ASSERT_EQ(service->baseToUserCoordinate({0.1, 1.2, 0.3}, {1, 0, 0, 0}, userFrame(),
                                          toolOf(0, 0, 0, {1, 0, 0, 0}), up, uo),
            0);
  // Relative to the origin the point is (0, 1, 0), which is exactly the frame's x axis, hence (1,
  // 0, 0). An unrotated flange seen from a frame turned +90 degrees appears turned -90. A round
  // trip alone would not show this, since two calls that ignored the frame would also cancel out.
  expectPos(up, 1, 0, 0, 1e-6);
  expectSameRotation(uo, oriOf(0, 0, -kPi / 2), 1e-6);
  // ... and userToBase of a point of the frame gives the flange (tool 0.1
  // along z removed).
  ns::Pos bp{};
  ns::Ori bo{};
  ASSERT_EQ(service->userToBaseCoordinate({1, 0, 0}, {1, 0, 0, 0}, userFrame(),
                                          toolOf(0, 0, 0.1, {1, 0, 0, 0}), bp, bo),
            0);
  // The frame point (1, 0, 0) is (0.1, 1.2, 0.3) in the base. The flange sits 0.1 below it because
  // the frame's z is the base z, so z = 0.3 - 0.1 = 0.2.
  expectPos(bp, 0.1, 1.2, 0.2, 1e-6);
  expectSameRotation(bo, oriOf(0, 0, kPi / 2), 1e-6);
}

TEST_F(ServiceFrames, EndFrameAndFailuresLeaveOutputs) {
  const ns::ToolInEndDesc given = toolOf(0.5, 0.6, 0.7, {0.5, 0.5, 0.5, 0.5});
  auto end = userFrame();
  end.coordType = ns::EndFrame;
  ns::Pos p{9, 9, 9};
  ns::Ori o{9, 9, 9, 9};
  // The frame's own tool is the identity: the given tool comes back.
  ASSERT_EQ(service->baseToUserCoordinate({1, 2, 3}, {1, 0, 0, 0}, end, given, p, o), 0);
  // The position and quaternion are compared as bytes: the given tool is copied, with no
  // arithmetic that could round it.
  EXPECT_EQ(std::memcmp(&p, &given.position, sizeof p), 0);
  EXPECT_EQ(std::memcmp(&o, &given.orientation, sizeof o), 0);
  // Its tool 2e-5 along x is not: the identity pose.
  end.tool.position.x = 2e-5;
  // 2e-5 is beyond the identity tolerance tested above, so the other branch is taken. Neither the
  // flange pose nor the given tool influences this result.
  ASSERT_EQ(service->baseToUserCoordinate({1, 2, 3}, {1, 0, 0, 0}, end, given, p, o), 0);
  expectPos(p, 0, 0, 0, 0);
  EXPECT_EQ(o.w, 1.0);
  EXPECT_EQ(o.x + o.y + o.z, 0.0);

  p = {9, 9, 9};
  o = {9, 9, 9, 9};
  // The end frame is accepted only in the direction from base to user; the way back refuses it
  // with 10002, as both do for the unknown type 7 tried below in one direction.
  EXPECT_EQ(service->userToBaseCoordinate({1, 2, 3}, {1, 0, 0, 0}, end, given, p, o), 10002);
  end.coordType = 7;
  EXPECT_EQ(service->baseToUserCoordinate({1, 2, 3}, {1, 0, 0, 0}, end, given, p, o), 10002);
  EXPECT_TRUE(sim.requests().empty());
  // A failing frame computation is passed through.
  sim.setAction(kFk, {{"result", json::array({kFlanges[0], 3})}});
  // The controller's code 3 is not handed on: a failed forward kinematics answer turns into 10011.
  // The inverse kinematics calls below differ and return the controller's code itself.
  EXPECT_EQ(service->userToBaseCoordinate({1, 2, 3}, {1, 0, 0, 0}, userFrame(), given, p, o),
            10011);
  EXPECT_EQ(service->baseToUserCoordinate({1, 2, 3}, {1, 0, 0, 0}, userFrame(), given, p, o),
            10011);
  expectPos(p, 9, 9, 9, 0);
  EXPECT_EQ(o.w, 9);
}

TEST_F(ServiceFrames, UserPointToBasePoint) {
  answerPoints();
  ns::Pos out{9, 9, 9};
  auto frame = userFrame();
  ASSERT_EQ(service->userCoordPointToBasePoint({1, 0, 0.5}, frame, out), 0);
  // From the origin (0.1, 0.2, 0.3) the point goes 1 along the frame's x, which is base y, and 0.5
  // along z: (0.1, 1.2, 0.8).
  expectPos(out, 0.1, 1.2, 0.8, 1e-12);
  frame.coordType = ns::BaseFrame;
  ASSERT_EQ(service->userCoordPointToBasePoint({1, 0, 0.5}, frame, out), 0);
  // For the base frame the point is copied unchanged, so the tolerance is zero.
  expectPos(out, 1, 0, 0.5, 0);
  frame.coordType = ns::EndFrame;
  out = {9, 9, 9};
  EXPECT_EQ(service->userCoordPointToBasePoint({1, 0, 0.5}, frame, out), 10002);
  expectPos(out, 9, 9, 9, 0);
}

TEST_F(ServiceFrames, UserFrameCalibration) {
  answerPoints();
  double position[3] = {7, 7, 7}, rotation[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7}, origin[3] = {7, 7, 7};
  auto base = userFrame();
  base.coordType = ns::BaseFrame;
  // The type is refused before any request and before any of the three output arrays is written.
  EXPECT_EQ(service->robotServiceUserCoordinateCalibration(base, position, rotation, origin),
            10002);
  EXPECT_EQ(service->robotServiceCheckUserCoordinate(base), 10002);
  for (double v : position) EXPECT_EQ(v, 7);
  for (double v : rotation) EXPECT_EQ(v, 7);
  for (double v : origin) EXPECT_EQ(v, 7);
  EXPECT_TRUE(sim.requests().empty());

  ASSERT_EQ(service->robotServiceUserCoordinateCalibration(userFrame(), position, rotation, origin),
            0);
  // origin is the frame's origin in the base, but position and rotation describe the inverse, from
  // base to user. The rows of rotation are the frame's axes, and position = -(rotation * origin) =
  // -(0.2, -0.1, 0.3) = (-0.2, 0.1, -0.3).
  const double wantOrigin[] = {0.1, 0.2, 0.3}, wantPosition[] = {-0.2, 0.1, -0.3};
  const double wantRotation[] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(origin[i], wantOrigin[i], 1e-6) << i;
    EXPECT_NEAR(position[i], wantPosition[i], 1e-6) << i;
  }
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(rotation[i], wantRotation[i], 1e-6) << i;
  EXPECT_EQ(service->robotServiceCheckUserCoordinate(userFrame()), 0);

  // The first two points coincide, so there is no direction for the x axis and the check reports
  // 10015, even though the third point differs.
  answerPoints({kFlanges[0], kFlanges[0], kFlanges[2]});
  EXPECT_EQ(service->robotServiceCheckUserCoordinate(userFrame()), 10015);
}

// ---- inverse kinematics ----------------------------------------------------------

ns::wayPoint_S junkWaypoint() {
  ns::wayPoint_S wp;
  // Fills the whole struct, padding included, so that later byte comparisons of complete waypoints
  // are well defined.
  std::memset(&wp, 0x5a, sizeof wp);
  return wp;
}

// A solution waypoint carries the caller's position and orientation bit for bit.
void expectGivenPose(const ns::wayPoint_S& wp, const ns::Pos& pos, const ns::Ori& ori) {
  EXPECT_EQ(std::memcmp(&wp.position, &pos, sizeof pos), 0);
  EXPECT_EQ(std::memcmp(&wp.orientation, &ori, sizeof ori), 0);
}

TEST_F(ServiceFrames, AllSolutionsFillTheList) {
  // The flange turned 90 degrees about z; a tool 0.1 along its x puts the
  // tool point 0.1 along the base y.
  sim.setAction(kTcp, {{"result", {0.1, 0, 0, 0, 0, 0}}});
  const ns::Pos pos{0.4, -0.1, 0.5};
  const ns::Ori ori{std::sqrt(0.5), 0, 0, std::sqrt(0.5)};
  // Two answers are queued, one for each of the first two calls: two solutions with code 0, then
  // none with code -23. The second solution has a seventh value, which must be dropped.
  sim.script(
      kIkAll,
      json::array(
          {{{"result", json::array({json::array({{1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1, 9}}), 0})}},
           {{"result", json::array({json::array(), -23})}}}));
  // Starts longer than the answer, so the size check below proves that the list shrinks to the
  // number of solutions.
  std::vector<ns::wayPoint_S> list(5, junkWaypoint());
  ASSERT_EQ(service->robotServiceRobotIk(pos, ori, list), 0);
  ASSERT_EQ(list.size(), 2u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(list[0].jointAngles[i], i + 1);
    EXPECT_EQ(list[1].jointAngles[i], 6 - i);
  }
  for (const auto& wp : list) expectGivenPose(wp, pos, ori);
  auto reqs = sim.requests();
  // Every solve first reads the TCP offset from the controller and then sends one inverse
  // kinematics request.
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0]["method"], kTcp);
  EXPECT_EQ(reqs[1]["method"], kIkAll);
  const json target = reqs[1]["json"]["params"]["pose"];
  // The caller passes a flange pose, but the request carries the tool pose. The offset of 0.1
  // along the turned x points along base y, so y = -0.1 + 0.1 = 0, and the turn stays pi/2 about
  // z.
  const double want[] = {0.4, 0.0, 0.5, 0, 0, kPi / 2};
  ASSERT_EQ(target.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(target[i].get<double>(), want[i], 1e-6) << i;

  // No solution: an empty list and the controller's code.
  EXPECT_EQ(service->robotServiceRobotIk(pos, ori, list), -23);
  EXPECT_TRUE(list.empty());

  // A list grows with zero-filled elements that are then overwritten.
  sim.setAction(
      kIkAll,
      {{"result",
        json::array(
            {json::array({{1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2}, {3, 3, 3, 3, 3, 3}}), 5})}});
  list.assign(1, junkWaypoint());
  // The code alone does not decide whether the list is valid to read: complete solutions are
  // stored even when the returned code is not 0.
  EXPECT_EQ(service->robotServiceRobotIk(pos, ori, list), 5);  // written also for a failure code
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2].jointAngles[5], 3);
  expectGivenPose(list[2], pos, ori);
}

TEST_F(ServiceFrames, NearestSolutionRequestsAndAnswer) {
  sim.setAction(kTcp, {{"result", {0, 0, 0, 0, 0, 0}}});
  // Seven joint values and code 2. The six joints that fit are stored, and the code is returned
  // without turning it into an error of the service.
  sim.setAction(kIk, {{"result", json::array({{0.5, 0.4, 0.3, 0.2, 0.1, 0.0, 7}, 2})}});
  const double qnear[6] = {0.1, -0.2, 0.3, -0.4, 0.5, -0.6};
  const ns::Pos pos{0.4, -0.1, 0.5};
  const ns::Ori ori = oriOf(0.1, 0.2, 0.3);
  ns::wayPoint_S wp = junkWaypoint();
  EXPECT_EQ(service->robotServiceRobotIk(qnear, pos, ori, wp), 2);  // the code as it came
  const double joints[] = {0.5, 0.4, 0.3, 0.2, 0.1, 0.0};
  EXPECT_EQ(std::memcmp(wp.jointAngles, joints, sizeof joints), 0);
  expectGivenPose(wp, pos, ori);

  auto reqs = sim.requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0]["method"], kTcp);
  EXPECT_EQ(reqs[1]["method"], kIk);
  const std::string text = reqs[1]["text"];
  // The raw text is checked because the parsed object no longer shows the order of the keys. pose
  // has to come before qnear, and the numbers have to be printed in short form, 0.4 and not a long
  // expansion.
  EXPECT_NE(text.find(R"("params":{"pose":[0.4,-0.1,0.5,)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"(],"qnear":[0.1,-0.2,0.3,-0.4,0.5,-0.6]})"), std::string::npos) << text;
  const json target = reqs[1]["json"]["params"]["pose"];
  const double want[] = {0.4, -0.1, 0.5, 0.1, 0.2, 0.3};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(target[i].get<double>(), want[i], 1e-6) << i;

  // The nearest solution needs a starting configuration, so a null one is refused with 10002.
  EXPECT_EQ(service->robotServiceRobotIk(nullptr, pos, ori, wp), 10002);
}

TEST_F(ServiceFrames, SolveFailuresLeaveOutputs) {
  const double qnear[6] = {0, 0, 0, 0, 0, 0};
  const ns::Pos pos{0.4, -0.1, 0.5};
  const ns::Ori ori{1, 0, 0, 0};
  const ns::wayPoint_S junk = junkWaypoint();
  ns::wayPoint_S wp = junk;
  std::vector<ns::wayPoint_S> list(5, junk);
  // Checks the size before touching list[4]. The ASSERT leaves only this lambda, not the test, so
  // the remaining rows still run.
  auto untouched = [&] {
    EXPECT_EQ(std::memcmp(&wp, &junk, sizeof wp), 0);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(std::memcmp(&list[4], &junk, sizeof junk), 0);
  };
  struct Row {
    const char* what;
    json tcp, ik, ikAll;
    int nearest, all;
    // Expected requests for one call; the loop makes two calls per row and therefore compares with
    // twice this number.
    size_t requests;  // per call
  };
  const json zero = {0, 0, 0, 0, 0, 0};
  // With code 0 a short solution is an unreadable answer, 10010, and one short entry spoils the
  // whole list even if the first is complete. With code -5 the controller's code takes precedence
  // over the bad shape. A TCP offset of five values stops the call before the solve, so only one
  // request is sent.
  const Row rows[] = {
      {"short answers", zero, json::array({{1, 2, 3, 4}, 0}),
       json::array({json::array({{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4}}), 0}), 10010, 10010, 2},
      {"short answers with a failure code", zero, json::array({json::array(), -5}),
       json::array({json::array({{1, 2, 3, 4}}), -5}), -5, -5, 2},
      {"a five-value TCP offset",
       {0, 0, 0, 0, 0},
       json::array({zero, 0}),
       json::array({json::array({zero}), 0}),
       10010,
       10010,
       1},
  };
  for (const Row& r : rows) {
    sim.command({{"cmd", "clear"}});
    sim.setAction(kTcp, {{"result", r.tcp}});
    sim.setAction(kIk, {{"result", r.ik}});
    sim.setAction(kIkAll, {{"result", r.ikAll}});
    EXPECT_EQ(service->robotServiceRobotIk(qnear, pos, ori, wp), r.nearest) << r.what;
    EXPECT_EQ(service->robotServiceRobotIk(pos, ori, list), r.all) << r.what;
    EXPECT_EQ(sim.requests().size(), 2 * r.requests) << r.what;
    untouched();
  }
  // A transport failure during the solve.
  sim.setAction(kTcp, {{"result", zero}});
  // The TCP offset still answers, so the connection is lost during the solve itself and not in the
  // query before it.
  sim.setAction(kIk, {{"after", "close"}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceRobotIk(qnear, pos, ori, wp), 10007);
  EXPECT_EQ(zudiro_test::serviceLines(testing::internal::GetCapturedStderr()), 1);
  untouched();
}

// The service has a simulator but no login, so each call has to fail on its own check for the
// session.
class ServiceFramesOffline : public zudiro_test::ServiceSim {};

TEST_F(ServiceFramesOffline, NotLoggedInAnswers10004) {
  ns::wayPoint_S wp = junkWaypoint();
  std::vector<ns::wayPoint_S> list;
  std::vector<double> pose;
  const double q[6] = {};
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceRobotIk(q, {0, 0, 0}, {1, 0, 0, 0}, wp), 10004);
  EXPECT_EQ(service->robotServiceRobotIk({0, 0, 0}, {1, 0, 0, 0}, list), 10004);
  // userFrame() passes the coordinate type check, so the result is the missing login and not
  // 10002.
  EXPECT_EQ(service->calculate_Feature_Poses(userFrame(), pose), 10004);
  EXPECT_EQ(zudiro_test::serviceLines(testing::internal::GetCapturedStderr()), 3);
  EXPECT_TRUE(pose.empty());
}

// ---- the frame computation of the moves --------------------------------------------

// A robot interface on a plain simulator, as the service holds after login.
class ServiceFramesFromJoints : public ::testing::Test {
 protected:
  // The interface is fetched only after a successful login. The final clear discards the requests
  // made on the way, so the tests count from zero.
  void SetUp() override {
    ASSERT_EQ(impl.rpcClient->connect("127.0.0.1", sim.rpcPort()), 0);
    impl.rpcClient->setRequestTimeout(2000);
    ASSERT_EQ(impl.rpcClient->login("u", "p"), 0);
    impl.robotInterface = impl.rpcClient->getRobotInterface("rob1");
    sim.command({{"cmd", "clear"}});
  }
  // The entry at index failing keeps its valid pose and only gets code 1, so the failure has to be
  // detected from the code. With the default -1 all three succeed.
  void answer(const std::vector<std::vector<double>>& poses, int failing = -1) {
    json cases = json::array();
    for (int i = 0; i < 3; ++i) {
      cases.push_back({qOf(i), {{"result", json::array({poses[i], i == failing ? 1 : 0})}}});
    }
    sim.setByParam(kFk, "q", cases, {{"result", json::array({json::array(), 1})}});
  }
  // Declared before impl, so it is constructed first and destroyed last; the client inside impl
  // goes away while the simulator still exists.
  zudiro_test::SimProcess sim;
  ServiceInterface::Impl impl;
};

TEST_F(ServiceFramesFromJoints, NoToolNoReportedCalibrationFailure) {
  using kesh::robot_service::calculateFeaturePoseFromJoints;
  std::vector<double> pose{7, 7};
  answer(kFlanges);
  // Takes the joints directly and has no tool argument, so the frame is built from the flange
  // points as they are answered.
  ASSERT_EQ(calculateFeaturePoseFromJoints(impl, 9, kPoints, pose), 0);  // method 9: type 0
  const double want[] = {0.1, 0.2, 0.3, 0, 0, kPi / 2};
  ASSERT_EQ(pose.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(pose[i], want[i], 1e-12) << i;
  EXPECT_EQ(sim.requests().size(), 3u);

  // Collinear points: 0, the pose as it was.
  pose = {7, 7};
  // All three points lie on the line x = 0.1, z = 0.3, so no plane is defined. The return value
  // does not show this; a caller can notice it only by the pose keeping its earlier content.
  answer({kFlanges[0], kFlanges[1], {0.1, 2.2, 0.3, 0, 0, 0}});
  EXPECT_EQ(calculateFeaturePoseFromJoints(impl, 0, kPoints, pose), 0);
  EXPECT_EQ(pose, (std::vector<double>{7, 7}));

  // A failing first answer: all three asked, 10011; a short pose: 10010.
  sim.command({{"cmd", "clear"}});
  answer(kFlanges, 0);
  EXPECT_EQ(calculateFeaturePoseFromJoints(impl, 0, kPoints, pose), 10011);
  EXPECT_EQ(sim.requests().size(), 3u);
  answer({kFlanges[0], kFlanges[1], {1, 2, 3}});
  // The third pose has three values with code 0, so the shape of the answer is what fails here,
  // not the controller's code.
  EXPECT_EQ(calculateFeaturePoseFromJoints(impl, 0, kPoints, pose), 10010);
  EXPECT_EQ(pose, (std::vector<double>{7, 7}));

  // No handler of its own: the transport failure reaches the caller.
  sim.setAction(kFk, {{"after", "close"}});
  // calculate_Feature_Poses turns the same failure into 10007 and one line on standard error. Code
  // that calls this function directly has to catch the exception itself.
  EXPECT_THROW(calculateFeaturePoseFromJoints(impl, 0, kPoints, pose),
               kesh::common_interface::VornException);
}

}  // namespace

}  // namespace test_service_frames
