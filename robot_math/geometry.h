#pragma once

/// \file
/// Circles through three points, sampled straight and circular paths, planes,
/// oriented boxes and the combination of two rigid loads.
///
/// Conventions as in robot_math.h: poses are six doubles (x, y, z, roll, pitch,
/// yaw), positions are read from the first three elements, raw rotation arrays
/// are row-major. A sampled path is a list of positions of exactly three values.
///
/// Every function is a free function without state: reentrant and safe to call
/// from any thread at any time. None throws, except std::bad_alloc when memory
/// is exhausted.

#include <array>
#include <vector>

#include <Eigen/Core>

#include "common_interface/export.h"

namespace kesh {
namespace robot_math {

// ---- Circles and paths ----

/// Centre and radius of the circle through three points.
/// p1, p2, p3 hold at least three elements each (not checked).
/// On success centre is resized to exactly three values and set, radius is
/// |centre - p1| and the result is true. False, with centre and radius left as
/// they were, when the points are collinear (the cross product of the unit
/// chords p2 - p1 and p3 - p1 is exactly zero), when p2 or p3 coincides with
/// p1, or when the result would not be finite (non-finite input).
ZUDIRO_API bool circleCenter(const std::vector<double>& p1, const std::vector<double>& p2,
                             const std::vector<double>& p3, std::vector<double>& centre,
                             double& radius);

/// A fourth point on the circle through three poses, appended to out.
/// The point is the middle of the arc from p3 back to p1 that does not hold p2. Its x, y, z are
/// appended to out (out is never cleared), then its orientation:
/// - mode 0: p1's orientation carried along the circle to the new point;
/// - mode 1: the orientation half way between p1's and p3's (slerp).
/// Returns 1 for modes 0 and 1. Any other mode appends only the position and
/// returns 0. Returns 0 with out untouched when a pose does not hold exactly six
/// values or circleCenter fails.
ZUDIRO_API int circleFourthPoint(const std::vector<double>& p1, const std::vector<double>& p2,
                                 const std::vector<double>& p3, int mode, std::vector<double>& out);

/// The most positions pathMovel and pathMovec return.
/// A bound on the memory a bad step can ask for (about 80 MB), far above any path a robot can
/// follow.
constexpr double kMaxPathPoints = 1e6;

/// Positions sampled every step metres along the straight line from p1 to p2.
/// Positions on the straight line from p1 to p2 (poses) at the distances
/// start, start + step, ... while below |p2 - p1| - endCut, then always the
/// position at |p2 - p1| - endCut (also when start lies beyond it). Returns the
/// single position of p1 when p2 coincides with it.
/// An empty list when a pose does not hold exactly six values, when step is not
/// greater than 0 (NaN included), when step is too small to advance the
/// distance (start + k * step == start + (k - 1) * step before the end), or when
/// |p2 - p1| - endCut is not finite, or when the path would hold more than
/// kMaxPathPoints positions (a step far too small for the distance).
ZUDIRO_API std::vector<std::vector<double>> pathMovel(const std::vector<double>& p1, double start,
                                                      const std::vector<double>& p2, double endCut,
                                                      double step);

/// Positions sampled every step radians along the arc from p1 through p2 towards p3.
/// Positions on the arc from p1 through p2 towards p3 (poses), at the angles 0,
/// step, 2 * step, ... (radians) below the angle of p3, which is never included;
/// start and endCut have no effect there. When p2 or p3 lies within 1e-4 of p1
/// (but not both) or the three points are (nearly) collinear, the result is
/// pathMovel(p1, start, p3, endCut, step) with step a length. An empty list when
/// both lie within 1e-4 of p1, a pose does not hold exactly six values, step is
/// not greater than 0 (NaN included), too small to advance the angle, or so
/// small that the arc would hold more than kMaxPathPoints positions.
ZUDIRO_API std::vector<std::vector<double>> pathMovec(const std::vector<double>& p1, double start,
                                                      const std::vector<double>& p2,
                                                      const std::vector<double>& p3, double endCut,
                                                      double step);

// ---- Planes and boxes ----
// A plane is (a, b, c, d) for a*x + b*y + c*z + d = 0. A box is six planes:
// rows 0, 1, 2 the faces on the negative side of the box's x, y, z axes, rows
// 3, 4, 5 those on the positive side, every normal pointing outwards.

/// The point at the distance a + b from the origin along n.
/// The point at distance a + b from the origin along n: n * (a + b) / |n|, from
/// the first three elements of n. A zero n gives non-finite values; an n of
/// fewer than three elements gives an empty vector.
ZUDIRO_API std::vector<double> getPlanePose(const std::vector<double>& n, double a, double b);

/// The plane parallel to a pose's x-y plane at the distance offset.
/// Plane parallel to the x-y plane of pose at the distance offset along the
/// pose's z axis z, with the normal along -z: (-z.x, -z.y, -z.z, z . p + offset),
/// p the pose's position. A pose of another size than six has no rotation
/// (identity); one of fewer than three elements gives an empty vector.
ZUDIRO_API std::vector<double> calculatePlaneFromPose(const std::vector<double>& pose,
                                                      double offset);

/// The plane distance of a point: positive on the side the normal points to.
/// a*x + b*y + c*z + d of point[0..2] for plane[0..3]; not divided by the
/// normal's length.
ZUDIRO_API double getPlaneDistance(const double* plane, const double* point);

/// The six face planes of a box centred at a pose.
/// Faces of the box centred at pose[0..5] with full edge lengths size[0..2]
/// along the pose's axes. The fourth element of rows 0 to 2 is read first: a
/// value k there moves that pair of faces by k along the axis (0 for a centred
/// box). Everything else in box is overwritten.
ZUDIRO_API void getCubic(const double* pose, const double* size, double box[6][4]);

/// Whether a point lies in a box of six planes: 1 inside, -1 outside.
/// 1 when no plane distance of point[0..2] to the rows of box is positive (a
/// point on a face is inside), else -1.
ZUDIRO_API int isIncludeCubic(double box[6][4], const double* point);

// ---- Payload combination ----
// Masses in kg, centres of mass in m in one common frame, inertia tensors in
// kg*m^2 about each part's own centre of mass (axes parallel to the common
// frame), stored column by column.

/// The centre of mass (metres) of two masses (kg).
/// (m1 * c1 + m2 * c2) / (m1 + m2) when m1 + m2 > 0, else (0, 0, 0).
ZUDIRO_API std::array<double, 3> combineCenterOfMass(double m1, const std::array<double, 3>& c1,
                                                     double m2, const std::array<double, 3>& c2);

/// The cross-product matrix of v.
/// S(v) with S(v) * w = v x w.
ZUDIRO_API Eigen::Matrix3d skewSymmetricMatrixFromVector(const std::array<double, 3>& v);

/// The inertia tensor (kg*m^2) of two parts about the point C.
/// Tensor of both parts about C (normally combineCenterOfMass) with mass M
/// (normally m1 + m2): (I1 - m1 S(c1)^2) + (I2 - m2 S(c2)^2) + M S(C)^2. A part
/// whose mass is exactly 0 contributes nothing, whatever its tensor; M exactly
/// 0 gives nine zeros.
ZUDIRO_API std::array<double, 9> combineInertiaTensor(double m1, const std::array<double, 3>& c1,
                                                      const std::array<double, 9>& I1, double m2,
                                                      const std::array<double, 3>& c2,
                                                      const std::array<double, 9>& I2, double M,
                                                      const std::array<double, 3>& C);

}  // namespace robot_math
}  // namespace kesh
