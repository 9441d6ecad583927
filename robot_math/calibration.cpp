// Frame calibration from three points and the tool-centre-point fit.
#include "robot_math/calibration.h"

#include <limits>

#include <ceres/autodiff_cost_function.h>
#include <ceres/problem.h>
#include <ceres/solver.h>

#include "robot_math/pose_detail.h"
#include "robot_math/robot_math.h"
#include "robot_math/tool_point_estimator.h"

namespace kesh {
namespace robot_math {

namespace {

constexpr double kVanishing = 1e-12;

// Tested before normalising: a rounding-level vector must not be blown up into
// an arbitrary unit axis.
bool vanishes(const Eigen::Vector3d& v) { return (v.array().abs() <= kVanishing).all(); }

void normaliseIfNonZero(Eigen::Vector3d& v) {
  if (v.squaredNorm() > 0) v /= v.norm();
}

// Columns of the frame rotation per type, as indices into (x, y, z).
constexpr int kAxisOrder[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};

// Rotation of a flange transform: SVD of the linear part with the first
// singular direction flipped when U * V^T is a reflection.
Eigen::Matrix3d flangeRotation(const Eigen::Matrix3d& linear) {
  const Eigen::JacobiSVD<Eigen::Matrix3d> svd(linear, Eigen::ComputeFullU | Eigen::ComputeFullV);
  Eigen::Matrix3d u = svd.matrixU();
  const double d = (u * svd.matrixV().transpose()).determinant();
  u.col(0) /= d;
  return u * svd.matrixV().transpose();
}

}  // namespace

int calibrate_feature(const std::vector<std::vector<double>>& poses, int type,
                      std::vector<double>& out) {
  if (poses.size() != 3) return 0;
  for (const auto& p : poses) {
    if (!detail::isPose(p)) return 0;
  }
  if (type < 0 || type > 5) return 0;
  const Eigen::Vector3d p0(poses[0][0], poses[0][1], poses[0][2]);
  const Eigen::Vector3d p1(poses[1][0], poses[1][1], poses[1][2]);
  const Eigen::Vector3d p2(poses[2][0], poses[2][1], poses[2][2]);

  Eigen::Vector3d x = p1 - p0;
  if (vanishes(x)) return 0;
  normaliseIfNonZero(x);
  Eigen::Vector3d v = p2 - p0;
  if (vanishes(v)) return 0;
  normaliseIfNonZero(v);
  Eigen::Vector3d z = x.cross(v);
  if (vanishes(z)) return 0;  // collinear
  normaliseIfNonZero(z);
  const Eigen::Vector3d y = z.cross(x);

  const Eigen::Vector3d axes[3] = {x, y, z};
  Eigen::Matrix3d m;
  for (int c = 0; c < 3; ++c) m.col(c) = axes[kAxisOrder[type][c]];
  out = detail::poseOf(m, p0);
  return 1;
}

TcpCalibrationResult calibrateTcp(const FlangeTransforms& transforms, const Eigen::Vector3d& tcp0,
                                  const Eigen::Vector3d& point0) {
  // Without observations the solver would report convergence of an empty
  // problem and the error would be 0 / 0.
  if (transforms.empty()) return {tcp0, point0, 0.0, false};
  // Non-finite values would only make the solver fail, after it has logged
  // the evaluation error; Eigen's SVD would also leave its factors unset.
  bool finite = tcp0.allFinite() && point0.allFinite();
  for (const Eigen::Affine3d& t : transforms) finite = finite && t.matrix().allFinite();
  if (!finite) return {tcp0, point0, std::numeric_limits<double>::quiet_NaN(), false};

  double tcp[3] = {tcp0.x(), tcp0.y(), tcp0.z()};
  double point[3] = {point0.x(), point0.y(), point0.z()};
  ceres::Problem problem;
  for (const Eigen::Affine3d& t : transforms) {
    const Eigen::Vector3d angle_axis = detail::angleAxisOf(flangeRotation(t.linear()));
    const Eigen::Vector3d translation = t.translation();
    auto* cost = new ceres::AutoDiffCostFunction<ToolPointEstimator, 3, 3, 3>(
        new ToolPointEstimator(angle_axis.data(), translation.data()));
    problem.AddResidualBlock(cost, nullptr, tcp, point);
  }

  ceres::Solver::Options options;
  ceres::Solver::Summary summary;
  ceres::Solve(options, &problem, &summary);

  return {Eigen::Vector3d(tcp[0], tcp[1], tcp[2]), Eigen::Vector3d(point[0], point[1], point[2]),
          summary.final_cost / summary.num_parameter_blocks,
          summary.termination_type == ceres::CONVERGENCE};
}

int calibrate_tcp(const std::vector<std::vector<double>>& poses, std::vector<double>& tcp) {
  FlangeTransforms transforms;
  transforms.reserve(poses.size());
  for (const auto& p : poses) transforms.push_back(to_matrix(p));
  const TcpCalibrationResult result =
      calibrateTcp(transforms, Eigen::Vector3d::Zero(), Eigen::Vector3d::Zero());
  tcp.assign(result.tcp.data(), result.tcp.data() + 3);
  return 1;
}

}  // namespace robot_math
}  // namespace kesh
