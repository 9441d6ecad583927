#pragma once

/// \file
/// Local pose maths shared by the robot service and the geometry and
/// calibration functions: pose conventions, rotation conversions, pose algebra
/// and interpolation.
///
/// Conventions:
/// - Pose: six doubles (x, y, z, rx, ry, rz), position in metres, orientation
///   as roll, pitch, yaw in radians; the rotation is Rz(rz) * Ry(ry) * Rx(rx).
/// - Quaternion: four doubles in the order w, x, y, z; products are Hamilton
///   products.
/// - Roll-pitch-yaw: three doubles, the rx, ry, rz of a pose.
/// - Transform: an Eigen affine transform [R | t] over (0, 0, 0, 1).
/// - Raw 3x3 rotation arrays are row-major.
///
/// Every function is a free function without state: reentrant and safe to call
/// from any thread at any time. None throws, except std::bad_alloc when memory
/// is exhausted. A pose argument that does not hold exactly six values gives
/// the fixed neutral result stated per function; that test comes before any
/// other work. Non-finite inputs propagate as IEEE arithmetic does.

#include <vector>

#include <Eigen/Geometry>

#include "common_interface/export.h"

namespace kesh {
/// Local robot math, without the controller: pose algebra, rotation
/// conversions, interpolation and path sampling, circle, plane and box
/// geometry, frame and tool-centre-point calibration, payload combination.
namespace robot_math {

// ---- Pose conventions and rotation conversions ----

/// The rigid transform of a pose (metres, radians).
/// The orientation goes through the normalised quaternion
/// qZ(rz) * qY(ry) * qX(rx). A pose of another size than six gives
/// the identity transform.
ZUDIRO_API Eigen::Affine3d to_matrix(const std::vector<double>& pose);

/// The pose (metres, radians) of a rigid transform.
/// Its translation, and the roll-pitch-yaw of the rotation
/// factor of its linear part (Eigen's computeRotationScaling), so a scaled or
/// reflected linear part still yields a proper rotation. Roll and yaw lie in
/// [-pi, pi], pitch in [-pi/2, pi/2]. A linear part holding NaN or infinity
/// gives NaN angles.
ZUDIRO_API std::vector<double> from_matrix(const Eigen::Affine3d& transform);

/// The quaternion of roll, pitch, yaw (radians).
/// Normalised quaternion (w, x, y, z) of (roll, pitch, yaw); four zeros when
/// rpy does not hold exactly three values.
ZUDIRO_API std::vector<double> rpy_to_quaternion(const std::vector<double>& rpy);

/// Roll, pitch, yaw (radians) of a quaternion.
/// The quaternion (w, x, y, z) is not normalised first; pitch is clamped to +-pi/2 when 2(wy - xz)
/// reaches +-1. Three zeros when q does not hold exactly four values.
ZUDIRO_API std::vector<double> quaternion_to_rpy(const std::vector<double>& q);

/// Appends the quaternion of a row-major rotation matrix to q.
/// Appends to q the unit quaternion (w, x, y, z) of the row-major rotation
/// matrix m[0..8]; q is not cleared. The largest component is positive; ties
/// go to w, then x, y, z. Appends nothing when a component is NaN. Returns 0.
ZUDIRO_API int MatrixToQuaternion(const double* m, std::vector<double>& q);

/// The row-major rotation matrix of roll, pitch, yaw (radians).
/// Fills the row-major R = Rz(yaw) * Ry(pitch) * Rx(roll) from
/// rpy[0..2] = (roll, pitch, yaw).
ZUDIRO_API void eulerToRotation(const double* rpy, double R[3][3]);

/// The sign of x as 1.0 or -1.0.
/// 1.0 for x >= 0 (also -0.0), -1.0 otherwise (also NaN).
ZUDIRO_API double SIGN(double x);

/// The length of the 4-vector (a, b, c, d).
/// sqrt(a^2 + b^2 + c^2 + d^2).
ZUDIRO_API double NORM(double a, double b, double c, double d);

// ---- Pose algebra and interpolation ----
// Pose results are from_matrix of the computed transform, so their angles are
// always normalised.

/// Composes two poses: b given in the frame of a, in the frame of a's parent.
/// Pose b expressed in the frame a: T(a) * T(b). Six zeros on a wrong size.
ZUDIRO_API std::vector<double> pose_trans(const std::vector<double>& a,
                                          const std::vector<double>& b);

/// The inverse of a pose.
/// Pose of T(p)^-1, the rotation inverted in closed form (adjugate over
/// determinant). Six zeros on a wrong size.
ZUDIRO_API std::vector<double> pose_inverse(const std::vector<double>& p);

/// Adds two poses: positions summed, rotations composed.
/// Position a + b (not rotated), rotation q(a) * q(b). Six zeros on a wrong size.
ZUDIRO_API std::vector<double> pose_add(const std::vector<double>& a, const std::vector<double>& b);

/// Subtracts pose b from a: positions subtracted, b's rotation undone.
/// Position a - b (not rotated), rotation q(a) * q(b)^-1. Six zeros on a wrong
/// size.
ZUDIRO_API std::vector<double> pose_sub(const std::vector<double>& a, const std::vector<double>& b);

/// Whether two poses are equal within the relative tolerance eps.
/// True when the positions and the orientation quaternions (q or -q) are equal
/// under Eigen's relative test |u - v|^2 <= eps^2 * min(|u|^2, |v|^2). A zero
/// position equals only a zero position. False on a wrong size.
ZUDIRO_API bool pose_equal(const std::vector<double>& a, const std::vector<double>& b, double eps);

/// Distance of two poses' positions, in metres.
/// Euclidean distance of the positions; 0.0 on a wrong size.
ZUDIRO_API double pose_distance(const std::vector<double>& a, const std::vector<double>& b);

/// Angle between two poses' orientations, in radians.
/// Angle of the rotation from a to b, in [0, pi]; 0.0 on a wrong size.
ZUDIRO_API double pose_angle_distance(const std::vector<double>& a, const std::vector<double>& b);

/// The pose at the fraction alpha of the way from a to b.
/// Pose between a and b at alpha: positions linearly, orientations by Eigen's
/// slerp. alpha < 0 returns a and alpha > 1 returns b exactly as given. An
/// empty vector on a wrong size.
ZUDIRO_API std::vector<double> interpolate_pose(const std::vector<double>& a,
                                                const std::vector<double>& b, double alpha);

/// Spherical interpolation of two quaternions at t.
/// Unit quaternion between q1 and q2 (w, x, y, z) at t, along the shorter arc.
/// Neither argument is modified. Requires four elements in each (not checked).
ZUDIRO_API std::vector<double> slerp_interp(std::vector<double>& q1, std::vector<double>& q2,
                                            double t);

// 3-vector helpers on elements 0..2; each argument must hold at least three
// elements (not checked). Results hold exactly three values.
/// The cross product a x b of two 3-vectors.
ZUDIRO_API std::vector<double> cross(const std::vector<double>& a, const std::vector<double>& b);
/// The difference a - b of two 3-vectors.
ZUDIRO_API std::vector<double> sub(const std::vector<double>& a, const std::vector<double>& b);
/// The 3-vector a divided by x.
/// Divides without testing x: x = 0 gives infinities or NaN.
ZUDIRO_API std::vector<double> div_num(const std::vector<double>& a, double x);
/// The dot product of two 3-vectors.
ZUDIRO_API double dot(const std::vector<double>& a, const std::vector<double>& b);
/// The length of a 3-vector.
ZUDIRO_API double norm(const std::vector<double>& a);

}  // namespace robot_math
}  // namespace kesh
