#pragma once

// Building blocks shared by the robot-math sources; not part of the library's
// interface. All are pure functions.

#include <vector>

#include <Eigen/Geometry>

namespace kesh {
namespace robot_math {
namespace detail {

constexpr double kPi = 3.141592653589793;

inline bool isPose(const std::vector<double>& p) { return p.size() == 6; }

// qZ(yaw) * qY(pitch) * qX(roll), multiplied left to right, not normalised.
Eigen::Quaterniond rpyQuaternionRaw(double roll, double pitch, double yaw);

// The same, divided by its norm when its squared norm is above zero.
Eigen::Quaterniond rpyQuaternion(double roll, double pitch, double yaw);

// Normalised orientation quaternion of a six-value pose.
inline Eigen::Quaterniond poseQuaternion(const std::vector<double>& p) {
  return rpyQuaternion(p[3], p[4], p[5]);
}

// Rotation factor of the linear part (Eigen's computeRotationScaling); all NaN
// when the linear part holds NaN or infinity, where the SVD would leave its
// factors unset.
Eigen::Matrix3d rotationFactor(const Eigen::Affine3d& transform);

// Roll, pitch, yaw of a quaternion that is not normalised first.
std::vector<double> rpyOfQuaternion(double w, double x, double y, double z);

// from_matrix of [linear | translation]: the linear part still goes through
// the rotation factor.
std::vector<double> poseOf(const Eigen::Matrix3d& linear, const Eigen::Vector3d& translation);

// Angle-axis vector (angle times unit axis) of a rotation matrix, through
// Ceres' RotationMatrixToQuaternion and QuaternionToAngleAxis.
Eigen::Vector3d angleAxisOf(const Eigen::Matrix3d& rotation);

}  // namespace detail
}  // namespace robot_math
}  // namespace kesh
