// Frame calibration from three points and the tool-centre-point fit.
//
// Reference values were computed with numpy and scipy.spatial.transform
// (Rotation.from_euler('ZYX', [rz, ry, rx]).as_matrix for pose rotations) and
// pasted here with 17 significant digits:
// - the tool-centre-point fit: the problem is linear in (tcp, point),
//   R_i * tcp - point = -t_i, so numpy.linalg.lstsq over the stacked [R_i | -I]
//   gives the least-squares answer and its residual;
// - frames: a Gram-Schmidt frame of the three points (x = unit(p1 - p0),
//   z = unit(x cross unit(p2 - p0)), y = z cross x), columns in type order.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "robot_math/calibration.h"
#include "robot_math/robot_math.h"
#include "robot_math/tool_point_estimator.h"

namespace test_robot_math_calibration {

namespace rm = kesh::robot_math;
using Vec = std::vector<double>;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;

void expectRotationNear(const Vec& pose, const double* row_major, double tol) {
  const Eigen::Matrix3d r = rm::to_matrix(pose).linear();
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(r(i, j), row_major[3 * i + j], tol) << "r" << i << j;
  }
}

Vec withZeroAngles(double x, double y, double z) { return {x, y, z, 0, 0, 0}; }

// ---- Tool-centre-point fit ----

// Tip (0.012, -0.034, 0.157) on (0.45, -0.12, 0.30), orientations drawn over
// roll and pitch in [-0.7, 0.7] and yaw in [-pi, pi], flange positions with
// 1 mm Gaussian noise (numpy default_rng(20240610)).
const std::vector<Vec> kNoisyPoses = {
    {0.457931, -0.207152, 0.164307, 0.1228, 0.3698, 2.3341},
    {0.349222, -0.1728, 0.189163, -0.4649, 0.6802, 0.1469},
    {0.41537, -0.029505, 0.172248, 0.0189, 0.5299, -0.8115},
    {0.433714, -0.090098, 0.143552, -0.2196, -0.3007, 2.1546},
    {0.473462, -0.164531, 0.146363, -0.1226, 0.2389, 2.3456},
    {0.451507, -0.046449, 0.15884, -0.3632, -0.5284, 1.8718},
    {0.354869, -0.179321, 0.183826, -0.078, 0.6747, 0.7422},
    {0.447225, -0.17856, 0.150084, 0.0508, -0.3579, -2.3923},
    {0.459693, -0.047852, 0.157096, 0.2332, 0.0884, -0.4652},
    {0.338639, -0.075452, 0.193278, 0.1936, 0.6843, 0.1723},
    {0.363908, -0.178907, 0.177677, -0.6352, -0.6833, -1.8764},
    {0.533646, -0.153982, 0.167365, 0.0662, 0.4593, -3.0358},
    {0.458877, -0.180218, 0.147095, 0.1011, -0.294, -2.4137},
    {0.404517, -0.178855, 0.157858, 0.1735, 0.2111, 1.8638},
    {0.451136, -0.202596, 0.162959, 0.1293, -0.5034, -2.272},
    {0.372037, -0.071577, 0.167304, 0.391, -0.0771, 0.9864},
    {0.466269, -0.025403, 0.171619, -0.3761, 0.5573, -1.9883},
    {0.401722, -0.175904, 0.15679, 0.0585, -0.4707, -2.915},
    {0.540551, -0.137747, 0.166986, -0.367, 0.5153, 2.6594},
    {0.521364, -0.198452, 0.177662, 0.4755, 0.1322, -2.6762},
};
// numpy.linalg.lstsq of the poses above; error = (residual . residual / 2) / 2.
const Eigen::Vector3d kLstsqTcp(0.012347375110311596, -0.03400853375438895, 0.156597365421592);
const Eigen::Vector3d kLstsqPoint(0.45023438424435946, -0.12011594778233255, 0.29979865012867074);
constexpr double kLstsqError = 1.9618262771967594e-05;

rm::FlangeTransforms transformsOf(const std::vector<Vec>& poses) {
  rm::FlangeTransforms transforms;
  for (const Vec& p : poses) transforms.push_back(rm::to_matrix(p));
  return transforms;
}

// Flange poses that put the tip (flange frame) exactly onto point, for
// orientations about all three axes.
std::vector<Vec> exactPoses(const Eigen::Vector3d& tip, const Eigen::Vector3d& point) {
  const Vec orientations[] = {{0, 0, 0},        {0.4, 0, 0},       {0, 0.4, 0},
                              {0.2, -0.3, 0.9}, {-0.5, 0.1, -1.7}, {0.3, 0.5, 2.8}};
  std::vector<Vec> poses;
  for (const Vec& rpy : orientations) {
    const Eigen::Vector3d flange =
        point - rm::to_matrix({0, 0, 0, rpy[0], rpy[1], rpy[2]}).linear() * tip;
    poses.push_back({flange.x(), flange.y(), flange.z(), rpy[0], rpy[1], rpy[2]});
  }
  return poses;
}

TEST(RobotMathCalibration, NoisyToolFitAgreesWithLinearLeastSquares) {
  const rm::TcpCalibrationResult r =
      rm::calibrateTcp(transformsOf(kNoisyPoses), Eigen::Vector3d::Zero(), Eigen::Vector3d::Zero());
  EXPECT_TRUE(r.converged);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(r.tcp[i], kLstsqTcp[i], 1e-6) << i;
    EXPECT_NEAR(r.point[i], kLstsqPoint[i], 1e-6) << i;
  }
  EXPECT_NEAR(r.error, kLstsqError, 1e-6 * kLstsqError);

  Vec tcp = {9, 9, 9, 9, 9};
  EXPECT_EQ(rm::calibrate_tcp(kNoisyPoses, tcp), 1);
  ASSERT_EQ(tcp.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(tcp[i], kLstsqTcp[i], 1e-6) << i;
}

TEST(RobotMathCalibration, ExactObservationsGiveTheTipWithoutError) {
  const Eigen::Vector3d tip(0, 0, 0.1);
  const Eigen::Vector3d point(0.4, 0.1, 0.2);
  const std::vector<Vec> poses = exactPoses(tip, point);

  Vec tcp;
  EXPECT_EQ(rm::calibrate_tcp(poses, tcp), 1);
  ASSERT_EQ(tcp.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(tcp[i], tip[i], 1e-6) << i;

  const rm::TcpCalibrationResult r =
      rm::calibrateTcp(transformsOf(poses), Eigen::Vector3d(0.01, 0.01, 0.01), point * 0.5);
  EXPECT_TRUE(r.converged);
  EXPECT_LT(r.error, 1e-12);
  EXPECT_LT((r.tcp - tip).norm(), 1e-6);
  EXPECT_LT((r.point - point).norm(), 1e-6);
}

// A scaled reflection R * diag(-3, 2, 1) is read as R: its SVD has U = R *
// diag(-1, 1, 1), V = I, and the flip goes to the first singular direction
// (flipping the last, as the pose conversion does, would give R * diag(-1, 1,
// -1) and spoil the fit).
TEST(RobotMathCalibration, ReflectedFlangeTransformFlipsTheFirstSingularDirection) {
  const Eigen::Vector3d tip(0.02, -0.01, 0.12);
  const Eigen::Vector3d point(0.3, -0.2, 0.25);
  rm::FlangeTransforms transforms = transformsOf(exactPoses(tip, point));
  Eigen::Affine3d reflected = rm::to_matrix({0, 0, 0, 0.7, -0.2, 0.4});
  reflected.translation() = point - reflected.linear() * tip;
  reflected.linear() = reflected.linear() * Eigen::Vector3d(-3, 2, 1).asDiagonal();
  transforms.push_back(reflected);

  const rm::TcpCalibrationResult r =
      rm::calibrateTcp(transforms, Eigen::Vector3d::Zero(), Eigen::Vector3d::Zero());
  EXPECT_TRUE(r.converged);
  EXPECT_LT(r.error, 1e-12);
  EXPECT_LT((r.tcp - tip).norm(), 1e-6);
}

TEST(RobotMathCalibration, NoObservationsReturnTheStartUnsolved) {
  const Eigen::Vector3d tcp0(0.1, 0.2, 0.3), point0(-1, -2, -3);
  const rm::TcpCalibrationResult r = rm::calibrateTcp({}, tcp0, point0);
  EXPECT_EQ(r.tcp, tcp0);
  EXPECT_EQ(r.point, point0);
  EXPECT_EQ(r.error, 0.0);
  EXPECT_FALSE(r.converged);

  Vec tcp = {5, 6};
  EXPECT_EQ(rm::calibrate_tcp({}, tcp), 1);
  EXPECT_EQ(tcp, Vec({0, 0, 0}));
}

TEST(RobotMathCalibration, NonFiniteInputIsNotSolved) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const rm::FlangeTransforms good = transformsOf(exactPoses({0, 0, 0.1}, {0.4, 0.1, 0.2}));
  const Eigen::Vector3d tcp0(0.1, 0.2, 0.3), point0(1, 2, 3);
  rm::FlangeTransforms nan_rotation = good;
  nan_rotation[2].linear()(1, 1) = kNaN;
  rm::FlangeTransforms inf_translation = good;
  inf_translation[0].translation().y() = kInf;
  for (const auto& transforms : {nan_rotation, inf_translation}) {
    const rm::TcpCalibrationResult r = rm::calibrateTcp(transforms, tcp0, point0);
    EXPECT_FALSE(r.converged);
    EXPECT_TRUE(std::isnan(r.error));
    EXPECT_EQ(r.tcp, tcp0);
    EXPECT_EQ(r.point, point0);
  }
  const rm::TcpCalibrationResult r = rm::calibrateTcp(good, Eigen::Vector3d(kNaN, 0, 0), point0);
  EXPECT_FALSE(r.converged);
  EXPECT_TRUE(std::isnan(r.error));
}

TEST(RobotMathCalibration, EstimatorResidualIsPointMinusCarriedTip) {
  const double angle_axis[3] = {0, 0, kHalfPi};
  const double translation[3] = {1, 2, 3};
  const rm::ToolPointEstimator estimator(angle_axis, translation);
  const double tcp[3] = {1, 0, 0};  // rotated onto (0, 1, 0), carried to (1, 3, 3)
  const double point[3] = {1, 3, 3.5};
  double residual[3] = {7, 7, 7};
  EXPECT_TRUE(estimator(tcp, point, residual));
  EXPECT_NEAR(residual[0], 0, 1e-15);
  EXPECT_NEAR(residual[1], 0, 1e-15);
  EXPECT_NEAR(residual[2], 0.5, 1e-15);
}

// ---- Frame from three points ----

struct FrameCase {
  Vec p0, p1, p2;
  int type;
  double r[9];  // Gram-Schmidt frame, columns in type order, row-major
};

const FrameCase kProperFrames[] = {
    {{0.8063, -0.8646, 0.3455},
     {-0.0549, 0.3549, -0.9207},
     {-0.8976, -0.6469, 0.9573},
     0,
     {-0.4399315852763495, -0.8474460175859588, 0.297145498962944, 0.6229639668422066,
      -0.049664819674822475, 0.7806723395272114, -0.646819987548669, 0.528553358672865,
      0.5497774556519879}},
    {{0.8063, -0.8646, 0.3455},
     {-0.0549, 0.3549, -0.9207},
     {-0.8976, -0.6469, 0.9573},
     2,
     {-0.8474460175859588, 0.297145498962944, -0.4399315852763495, -0.049664819674822475,
      0.7806723395272114, 0.6229639668422066, 0.528553358672865, 0.5497774556519879,
      -0.646819987548669}},
    {{0.8063, -0.8646, 0.3455},
     {-0.0549, 0.3549, -0.9207},
     {-0.8976, -0.6469, 0.9573},
     4,
     {0.297145498962944, -0.4399315852763495, -0.8474460175859588, 0.7806723395272114,
      0.6229639668422066, -0.049664819674822475, 0.5497774556519879, -0.646819987548669,
      0.528553358672865}},
    {{-0.3957, 0.1806, 0.9677},
     {0.4102, -0.5799, -0.1512},
     {-0.7925, -0.4303, -0.3955},
     0,
     {0.5117705093629359, -0.8356444624989221, 0.19947249946117568, -0.48294015680669156,
      -0.0877956238867959, 0.871240915803348, -0.7105348342551049, -0.542208687426913,
      -0.44849747891025515}},
    {{-0.3957, 0.1806, 0.9677},
     {0.4102, -0.5799, -0.1512},
     {-0.7925, -0.4303, -0.3955},
     4,
     {0.19947249946117568, 0.5117705093629359, -0.8356444624989221, 0.871240915803348,
      -0.48294015680669156, -0.0877956238867959, -0.44849747891025515, -0.7105348342551049,
      -0.542208687426913}},
};

TEST(RobotMathCalibration, ProperFrameTypesAgreeWithGramSchmidt) {
  for (const FrameCase& c : kProperFrames) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " p0 " << c.p0[0]);
    // Orientations of the taught poses play no part.
    const std::vector<Vec> poses = {{c.p0[0], c.p0[1], c.p0[2], 0.3, -1, 2},
                                    {c.p1[0], c.p1[1], c.p1[2], 0, 0, 0},
                                    {c.p2[0], c.p2[1], c.p2[2], -2, 1, 0.1}};
    Vec out = {1, 2, 3};
    ASSERT_EQ(rm::calibrate_feature(poses, c.type, out), 1);
    ASSERT_EQ(out.size(), 6u);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(out[i], c.p0[i]);
    expectRotationNear(out, c.r, 1e-12);
  }
}

// For the base axes the reflection types (1, 3, 5) come out as the proper
// rotations of the SVD rotation factor; type 4 sits at pitch -pi/2.
TEST(RobotMathCalibration, UnitPointFramesForEveryType) {
  const std::vector<Vec> poses = {withZeroAngles(0, 0, 0), withZeroAngles(1, 0, 0),
                                  withZeroAngles(0, 1, 0)};
  const double expected[6][9] = {
      {1, 0, 0, 0, 1, 0, 0, 0, 1},    // x, y, z
      {1, 0, 0, 0, 1, 0, 0, 0, 1},    // x, z, y
      {0, 0, 1, 1, 0, 0, 0, 1, 0},    // y, z, x
      {-1, 0, 0, 0, -1, 0, 0, 0, 1},  // y, x, z
      {0, 1, 0, 0, 0, 1, 1, 0, 0},    // z, x, y
      {1, 0, 0, 0, 1, 0, 0, 0, 1},    // z, y, x
  };
  for (int type = 0; type < 6; ++type) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    Vec out;
    ASSERT_EQ(rm::calibrate_feature(poses, type, out), 1);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0], 0.0);
    expectRotationNear(out, expected[type], 1e-12);
  }
  Vec type0;
  rm::calibrate_feature(poses, 0, type0);
  for (double v : type0) EXPECT_EQ(v, 0.0);
  Vec type4;
  rm::calibrate_feature(poses, 4, type4);
  EXPECT_NEAR(type4[4], -kHalfPi, 1e-12);
  Vec type3;
  rm::calibrate_feature(poses, 3, type3);
  EXPECT_NEAR(std::abs(type3[5]), kPi, 1e-12);
}

TEST(RobotMathCalibration, DegenerateFrameInputsLeaveOutUntouched) {
  const Vec a = withZeroAngles(0, 0, 0), b = withZeroAngles(1, 0, 0), c = withZeroAngles(0, 1, 0);
  struct Case {
    const char* name;
    std::vector<Vec> poses;
    int type;
  };
  const Case cases[] = {
      {"p1 equal to p0", {a, a, c}, 0},
      {"p2 equal to p0", {a, b, a}, 0},
      {"p1 1e-13 from p0", {a, withZeroAngles(1e-13, 0, 0), c}, 0},
      {"p2 1e-13 from p0", {a, b, withZeroAngles(0, 0, 1e-13)}, 0},
      {"exactly collinear", {a, b, withZeroAngles(-2, 0, 0)}, 0},
      // The cross product of the unit chords is about 1e-17 here.
      {"collinear up to rounding",
       {a, withZeroAngles(0.1, 0.2, 0.3), withZeroAngles(0.3, 0.6, 0.9)},
       0},
      {"two poses", {a, b}, 0},
      {"four poses", {a, b, c, c}, 0},
      {"pose of five values", {a, {1, 0, 0, 0, 0}, c}, 0},
      {"type 6", {a, b, c}, 6},
      {"type -1", {a, b, c}, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Vec out = {7, 7, 7};
    EXPECT_EQ(rm::calibrate_feature(k.poses, k.type, out), 0);
    EXPECT_EQ(out, Vec({7, 7, 7}));
  }
}

}  // namespace

}  // namespace test_robot_math_calibration
