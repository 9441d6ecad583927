// Pose algebra and interpolation on top of the pose conversions. Every pose
// result goes through from_matrix, so its angles are always normalised.
#include <cmath>

#include <ceres/rotation.h>

#include "robot_math/pose_detail.h"
#include "robot_math/robot_math.h"

namespace kesh {
namespace robot_math {

namespace {

// Also the identity pose, so a caller cannot tell a wrongly sized argument from a genuine identity
// result.
std::vector<double> zeroPose() { return std::vector<double>(6, 0.0); }

// Reads three elements unchecked; callers test isPose first.
Eigen::Vector3d translation(const std::vector<double>& p) { return {p[0], p[1], p[2]}; }

// Single-precision 0.99995 widened to double: above it slerp_interp blends
// linearly.
constexpr double kSlerpLinearAbove = 0.9999499917030334;

}  // namespace

namespace detail {

// The result is the unit axis scaled by the angle in radians, so its norm is the angle: a quarter
// turn about z gives about (0, 0, 1.571).
Eigen::Vector3d angleAxisOf(const Eigen::Matrix3d& rotation) {
  double q[4];
  Eigen::Vector3d angle_axis;
  // Eigen storage is column-major, as Ceres reads it.
  ceres::RotationMatrixToQuaternion(rotation.data(), q);
  ceres::QuaternionToAngleAxis(q, angle_axis.data());
  return angle_axis;
}

}  // namespace detail

// Composes the transforms, so b is read in a's frame and the order matters. With a at (1, 0, 0)
// turned a quarter about z and b at (1, 0, 0) unturned, the position is (1, 1, 0).
std::vector<double> pose_trans(const std::vector<double>& a, const std::vector<double>& b) {
  if (!detail::isPose(a) || !detail::isPose(b)) return zeroPose();
  return from_matrix(to_matrix(a) * to_matrix(b));
}

std::vector<double> pose_inverse(const std::vector<double>& p) {
  if (!detail::isPose(p)) return zeroPose();
  // Eigen's affine inverse: closed-form 3x3 inverse, translation -R^-1 t.
  return from_matrix(to_matrix(p).inverse(Eigen::Affine));
}

// Unlike pose_trans, the positions are summed without turning b's by a's rotation; only the
// orientations are composed.
std::vector<double> pose_add(const std::vector<double>& a, const std::vector<double>& b) {
  if (!detail::isPose(a) || !detail::isPose(b)) return zeroPose();
  const Eigen::Quaterniond q = detail::poseQuaternion(a) * detail::poseQuaternion(b);
  return detail::poseOf(q.toRotationMatrix(), translation(a) + translation(b));
}

// Undoes pose_add on the right: pose_add(pose_sub(a, b), b) gives a back up to rounding, since qa
// * qb^-1 * qb = qa.
std::vector<double> pose_sub(const std::vector<double>& a, const std::vector<double>& b) {
  if (!detail::isPose(a) || !detail::isPose(b)) return zeroPose();
  // Eigen's inverse: conjugate over squared norm, zero for a zero quaternion.
  const Eigen::Quaterniond q = detail::poseQuaternion(a) * detail::poseQuaternion(b).inverse();
  return detail::poseOf(q.toRotationMatrix(), translation(a) - translation(b));
}

bool pose_equal(const std::vector<double>& a, const std::vector<double>& b, double eps) {
  if (!detail::isPose(a) || !detail::isPose(b)) return false;
  // isApprox is relative: the difference is compared with eps times the smaller norm. An eps of
  // 0.001 allows 1 mm at 1 m from the origin but 0.1 mm at 0.1 m, and a position at exactly zero
  // matches only another zero.
  if (!translation(a).isApprox(translation(b), eps)) return false;
  const Eigen::Vector4d qa = detail::poseQuaternion(a).coeffs();
  const Eigen::Vector4d qb = detail::poseQuaternion(b).coeffs();
  // q and -q describe the same rotation, so either sign counts as equal.
  return qa.isApprox(qb, eps) || qa.isApprox(-qb, eps);
}

double pose_distance(const std::vector<double>& a, const std::vector<double>& b) {
  if (!detail::isPose(a) || !detail::isPose(b)) return 0.0;
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Angle of the single rotation that leads from a's orientation to b's, at most pi; positions play
// no part.
double pose_angle_distance(const std::vector<double>& a, const std::vector<double>& b) {
  if (!detail::isPose(a) || !detail::isPose(b)) return 0.0;
  const Eigen::Matrix3d ra = detail::rpyQuaternionRaw(a[3], a[4], a[5]).toRotationMatrix();
  const Eigen::Matrix3d rb = detail::rpyQuaternionRaw(b[3], b[4], b[5]).toRotationMatrix();
  Eigen::Affine3d relative = Eigen::Affine3d::Identity();
  relative.linear() = ra.inverse() * rb;
  const Eigen::Vector3d aa = detail::angleAxisOf(detail::rotationFactor(relative));
  return std::sqrt(aa[0] * aa[0] + aa[1] * aa[1] + aa[2] * aa[2]);
}

std::vector<double> interpolate_pose(const std::vector<double>& a, const std::vector<double>& b,
                                     double alpha) {
  // Fails with an empty list, not the zero pose the algebra functions above return.
  if (!detail::isPose(a) || !detail::isPose(b)) return {};
  // Outside 0..1 the end pose is returned as given, without the angle normalisation that poseOf
  // applies to results within the range.
  if (alpha < 0) return a;
  if (alpha > 1) return b;
  Eigen::Vector3d p;
  for (int i = 0; i < 3; ++i) p[i] = a[i] + alpha * (b[i] - a[i]);
  const Eigen::Quaterniond q = detail::poseQuaternion(a).slerp(alpha, detail::poseQuaternion(b));
  return detail::poseOf(q.toRotationMatrix(), p);
}

// Both quaternions need four elements, which is not tested, and t is not clamped. Neither argument
// is modified despite the non-const references.
std::vector<double> slerp_interp(std::vector<double>& q1, std::vector<double>& q2, double t) {
  double d = q1[0] * q2[0] + q1[1] * q2[1] + q1[2] * q2[2] + q1[3] * q2[3];
  double other[4] = {q2[0], q2[1], q2[2], q2[3]};
  if (d < 0) {
    // The shorter arc; the caller's q2 stays as it is.
    for (double& c : other) c = -c;
    d = -d;
  }
  double k1, k2;
  // Here theta is below about 0.01 rad and sin_theta nears zero, so the division below would lose
  // accuracy. A d above 1 from inputs not quite of unit length also lands here, which keeps the
  // square root below real.
  if (d > kSlerpLinearAbove) {
    k1 = 1 - t;
    k2 = t;
  } else {
    const double sin_theta = std::sqrt(1 - d * d);
    const double theta = std::atan2(sin_theta, d);
    // The weights run from (1, 0) at t = 0 to (0, 1) at t = 1. For d = 0 and t = 0.5, theta is pi
    // / 2 and both are about 0.707.
    k1 = std::sin((1 - t) * theta) / sin_theta;
    k2 = std::sin(t * theta) / sin_theta;
  }
  std::vector<double> r(4);
  for (int i = 0; i < 4; ++i) r[i] = k1 * q1[i] + k2 * other[i];
  const double n2 = r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3];
  // The linear blend falls slightly short of unit length, hence the rescaling; a zero result is
  // left as it is.
  if (n2 > 0) {
    const double n = std::sqrt(n2);
    for (double& c : r) c /= n;
  }
  return r;
}

std::vector<double> cross(const std::vector<double>& a, const std::vector<double>& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Like the other vector helpers here, reads only the first three elements, so whole poses can be
// passed to get the difference of their positions.
std::vector<double> sub(const std::vector<double>& a, const std::vector<double>& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// A zero x gives infinities or NaN, so callers test the length before or the result after.
std::vector<double> div_num(const std::vector<double>& a, double x) {
  return {a[0] / x, a[1] / x, a[2] / x};
}

double dot(const std::vector<double>& a, const std::vector<double>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double norm(const std::vector<double>& a) { return std::sqrt(dot(a, a)); }

}  // namespace robot_math
}  // namespace kesh
