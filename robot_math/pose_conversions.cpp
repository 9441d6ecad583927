// Pose conventions and rotation conversions. Callers (frame conversions,
// calibrations, path sampling) depend on the exact order of operations here,
// so the library's own conversions are called rather than re-derived.
#include <cmath>
#include <limits>

#include "robot_math/pose_detail.h"
#include "robot_math/robot_math.h"

namespace kesh {
namespace robot_math {

namespace {

using detail::kPi;
constexpr double kHalfPi = 1.5707963267948966;

// |2(wy - xz)| from here on means |pitch| within about 0.0014 of pi/2, where
// the usual yaw formula takes atan2 of two rounding-level numbers.
constexpr double kPoleSine = 0.999999;

double wrapToPi(double angle) {
  // Callers pass values within [-3pi, 3pi], so this ends after two steps.
  while (angle > kPi) angle -= 2 * kPi;
  while (angle <= -kPi) angle += 2 * kPi;
  return angle;
}

}  // namespace

namespace detail {

Eigen::Quaterniond rpyQuaternionRaw(double roll, double pitch, double yaw) {
  const Eigen::Quaterniond zy =
      Eigen::Quaterniond(Eigen::AngleAxisd(yaw, Eigen::Vector3d::UnitZ())) *
      Eigen::Quaterniond(Eigen::AngleAxisd(pitch, Eigen::Vector3d::UnitY()));
  return zy * Eigen::Quaterniond(Eigen::AngleAxisd(roll, Eigen::Vector3d::UnitX()));
}

Eigen::Quaterniond rpyQuaternion(double roll, double pitch, double yaw) {
  Eigen::Quaterniond q = rpyQuaternionRaw(roll, pitch, yaw);
  q.normalize();  // divides only when the squared norm is above zero
  return q;
}

Eigen::Matrix3d rotationFactor(const Eigen::Affine3d& transform) {
  // Eigen's SVD gives up on non-finite input and leaves U and V unset.
  if (!transform.linear().allFinite()) {
    return Eigen::Matrix3d::Constant(std::numeric_limits<double>::quiet_NaN());
  }
  Eigen::Matrix3d rotation;
  transform.computeRotationScaling(&rotation, static_cast<Eigen::Matrix3d*>(nullptr));
  return rotation;
}

std::vector<double> rpyOfQuaternion(double w, double x, double y, double z) {
  const double roll = std::atan2(2 * (w * x + y * z), 1 - 2 * (x * x + y * y));
  const double s = 2 * (w * y - x * z);
  // Written as |s| >= 1 so that a NaN s reaches asin and stays NaN.
  const double pitch = std::abs(s) >= 1 ? std::copysign(kHalfPi, s) : std::asin(s);
  double yaw;
  if (s >= kPoleSine) {
    // Near the pole only yaw - roll is determined; keep the rotation exact.
    yaw = wrapToPi(roll - 2 * std::atan2(x - z, w + y));
  } else if (s <= -kPoleSine) {
    // Likewise yaw + roll.
    yaw = wrapToPi(2 * std::atan2(x + z, w - y) - roll);
  } else {
    yaw = std::atan2(2 * (x * y + w * z), 1 - 2 * (y * y + z * z));
  }
  return {roll, pitch, yaw};
}

std::vector<double> poseOf(const Eigen::Matrix3d& linear, const Eigen::Vector3d& translation) {
  Eigen::Affine3d t = Eigen::Affine3d::Identity();
  t.linear() = linear;
  t.translation() = translation;
  return from_matrix(t);
}

}  // namespace detail

Eigen::Affine3d to_matrix(const std::vector<double>& pose) {
  Eigen::Affine3d t = Eigen::Affine3d::Identity();
  if (!detail::isPose(pose)) return t;
  t.linear() = detail::poseQuaternion(pose).toRotationMatrix();
  t.translation() = Eigen::Vector3d(pose[0], pose[1], pose[2]);
  return t;
}

std::vector<double> from_matrix(const Eigen::Affine3d& transform) {
  const Eigen::Quaterniond q(detail::rotationFactor(transform));  // not renormalised
  const std::vector<double> rpy = detail::rpyOfQuaternion(q.w(), q.x(), q.y(), q.z());
  const Eigen::Vector3d t = transform.translation();
  return {t.x(), t.y(), t.z(), rpy[0], rpy[1], rpy[2]};
}

std::vector<double> rpy_to_quaternion(const std::vector<double>& rpy) {
  if (rpy.size() != 3) return std::vector<double>(4, 0.0);
  const Eigen::Quaterniond q = detail::rpyQuaternion(rpy[0], rpy[1], rpy[2]);
  return {q.w(), q.x(), q.y(), q.z()};
}

std::vector<double> quaternion_to_rpy(const std::vector<double>& q) {
  if (q.size() != 4) return std::vector<double>(3, 0.0);
  return detail::rpyOfQuaternion(q[0], q[1], q[2], q[3]);
}

int MatrixToQuaternion(const double* m, std::vector<double>& q) {
  const double r00 = m[0], r01 = m[1], r02 = m[2];
  const double r10 = m[3], r11 = m[4], r12 = m[5];
  const double r20 = m[6], r21 = m[7], r22 = m[8];
  auto magnitude = [](double square) { return std::sqrt(square < 0 ? 0.0 : square); };
  const double W = magnitude((r00 + r11 + r22 + 1) / 4);
  const double X = magnitude((r00 - r11 - r22 + 1) / 4);
  const double Y = magnitude((-r00 + r11 - r22 + 1) / 4);
  const double Z = magnitude((-r00 - r11 + r22 + 1) / 4);

  // The largest component stays positive; ties go to the earlier case.
  double w, x, y, z;
  if (W >= X && W >= Y && W >= Z) {
    w = W;
    x = X * SIGN(r21 - r12);
    y = Y * SIGN(r02 - r20);
    z = Z * SIGN(r10 - r01);
  } else if (X >= W && X >= Y && X >= Z) {
    w = W * SIGN(r21 - r12);
    x = X;
    y = Y * SIGN(r10 + r01);
    z = Z * SIGN(r02 + r20);
  } else if (Y >= W && Y >= X && Y >= Z) {
    w = W * SIGN(r02 - r20);
    x = X * SIGN(r10 + r01);
    y = Y;
    z = Z * SIGN(r21 + r12);
  } else if (Z >= W && Z >= X && Z >= Y) {
    w = W * SIGN(r10 - r01);
    x = X * SIGN(r20 + r02);
    y = Y * SIGN(r21 + r12);
    z = Z;
  } else {
    return 0;  // a NaN magnitude: no component can be chosen
  }
  const double n = NORM(w, x, y, z);
  q.reserve(q.size() + 4);  // all four values or none
  q.push_back(w / n);
  q.push_back(x / n);
  q.push_back(y / n);
  q.push_back(z / n);
  return 0;
}

void eulerToRotation(const double* rpy, double R[3][3]) {
  const double sr = std::sin(rpy[0]), cr = std::cos(rpy[0]);
  const double sp = std::sin(rpy[1]), cp = std::cos(rpy[1]);
  const double sy = std::sin(rpy[2]), cy = std::cos(rpy[2]);
  R[0][0] = cp * cy;
  R[0][1] = sp * cy * sr - sy * cr;
  R[0][2] = sp * cy * cr + sr * sy;
  R[1][0] = sy * cp;
  R[1][1] = cr * cy + sy * sp * sr;
  R[1][2] = sy * sp * cr - cy * sr;
  R[2][0] = -sp;
  R[2][1] = sr * cp;
  R[2][2] = cr * cp;
}

double SIGN(double x) { return x >= 0 ? 1.0 : -1.0; }

double NORM(double a, double b, double c, double d) {
  return std::sqrt(a * a + b * b + c * c + d * d);
}

}  // namespace robot_math
}  // namespace kesh
