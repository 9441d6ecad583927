// Circles through three points and sampled line and arc paths, written with
// the library's 3-vector helpers so that the rounding matches the other pose
// functions.
#include <cmath>
#include <cstddef>

#include <Eigen/LU>

#include "robot_math/geometry.h"
#include "robot_math/pose_detail.h"
#include "robot_math/robot_math.h"

namespace kesh {
namespace robot_math {

namespace {

using Vec = std::vector<double>;
using Path = std::vector<Vec>;

using detail::kPi;
constexpr double kTwoPi = 6.283185307179586;
// Chords shorter than this do not define an arc.
constexpr double kShortChord = 1e-4;
// Unit chords whose cross product has a smaller component magnitude sum are
// treated as collinear by the arc sampler.
constexpr double kNearlyCollinear = 1e-5;

Vec position(const Vec& p) { return {p[0], p[1], p[2]}; }

bool isZero(const Vec& v) { return v[0] == 0 && v[1] == 0 && v[2] == 0; }

bool isFinite(const Vec& v) {
  for (double c : v) {
    if (!std::isfinite(c)) return false;
  }
  return true;
}

struct Circle {
  Vec centre;
  double radius;
};

// Circle through p1 and the chord ends p1 + d12, p1 + d13, with u12 the unit
// of d12 as its in-plane x axis.
Circle circleOfChords(const Vec& p1, const Vec& d12, const Vec& d13, const Vec& u12) {
  const Vec& ex = u12;
  const Vec normal = cross(d13, d12);
  const Vec ez = div_num(normal, norm(normal));
  const Vec ey = cross(ez, ex);
  const double b = dot(d12, ex);
  const double cx = dot(d13, ex);
  const double cy = dot(d13, ey);
  const double h = b / 2;
  const double k = ((cx - h) * (cx - h) + cy * cy - h * h) / (2 * cy);
  Vec centre(3);
  for (int i = 0; i < 3; ++i) centre[i] = ex[i] * h + p1[i] + ey[i] * k;
  return {centre, norm(sub(centre, p1))};
}

// Axes of the circle frame: x towards p1, z the normal along which p1, p2, p3
// run counter-clockwise.
struct CircleAxes {
  Vec ex, ey, n;
};

CircleAxes circleAxes(const Vec& p1, const Vec& p2, const Vec& p3, const Circle& circle) {
  const Vec normal = cross(sub(p2, p1), sub(p3, p2));
  const Vec n = div_num(normal, norm(normal));
  const Vec ex = div_num(sub(p1, circle.centre), circle.radius);
  return {ex, cross(n, ex), n};
}

// Angle of a local point about z in [0, 2pi).
double turn(double x, double y) {
  const double a = std::atan2(y, x);
  return y < 0 ? a + kTwoPi : a;
}

// Row-major rotation with the given columns.
void rowMajor(const Vec& c0, const Vec& c1, const Vec& c2, double m[9]) {
  for (std::size_t r = 0; r < 3; ++r) {
    m[3 * r] = c0[r];
    m[3 * r + 1] = c1[r];
    m[3 * r + 2] = c2[r];
  }
}

Vec rpyOfColumns(const Vec& c0, const Vec& c1, const Vec& c2) {
  double m[9];
  rowMajor(c0, c1, c2, m);
  Vec q;
  MatrixToQuaternion(m, q);
  return quaternion_to_rpy(q);
}

Vec withAngles(const Vec& xyz, const Vec& rpy) {
  return {xyz[0], xyz[1], xyz[2], rpy[0], rpy[1], rpy[2]};
}

}  // namespace

bool circleCenter(const Vec& p1, const Vec& p2, const Vec& p3, Vec& centre, double& radius) {
  const Vec d12 = sub(p2, p1);
  const Vec d13 = sub(p3, p1);
  const double l12 = norm(d12);
  const double l13 = norm(d13);
  // A coincident point would divide by zero below and end in a NaN centre.
  if (l12 == 0 || l13 == 0) return false;
  const Vec u12 = div_num(d12, l12);
  const Vec u13 = div_num(d13, l13);
  if (isZero(cross(u12, u13))) return false;
  const Circle circle = circleOfChords(p1, d12, d13, u12);
  if (!isFinite(circle.centre) || !std::isfinite(circle.radius)) return false;
  centre = circle.centre;
  radius = circle.radius;
  return true;
}

int circleFourthPoint(const Vec& p1, const Vec& p2, const Vec& p3, int mode, Vec& out) {
  if (!detail::isPose(p1) || !detail::isPose(p2) || !detail::isPose(p3)) return 0;
  Circle circle;
  if (!circleCenter(p1, p2, p3, circle.centre, circle.radius)) return 0;
  const double r = circle.radius;
  const CircleAxes axes = circleAxes(p1, p2, p3, circle);
  // Nearly collinear points can pass the centre test yet leave no normal.
  if (!isFinite(axes.n)) return 0;
  const Vec frame = withAngles(circle.centre, rpyOfColumns(axes.ex, axes.ey, axes.n));

  const Vec frame_inverse = pose_inverse(frame);
  const auto local = [&](const Vec& p) {
    return pose_trans(frame_inverse, {p[0], p[1], p[2], 0, 0, 0});
  };
  const Vec p1_local = local(p1);
  const Vec p2_local = local(p2);
  const Vec p3_local = local(p3);
  const double a2 = turn(p2_local[0], p2_local[1]);
  const double a3 = turn(p3_local[0], p3_local[1]);
  // Middle of the arc from p3 back to p1, the one without p2.
  const double a4 = a2 > a3 ? a3 / 2 : a3 / 2 + kPi;

  const Vec p4_local = {r * std::cos(a4), r * std::sin(a4), 0};
  const Vec p4 = pose_trans(frame, withAngles(p4_local, {0, 0, 0}));
  out.insert(out.end(), p4.begin(), p4.begin() + 3);

  if (mode == 1) {
    Vec q1 = rpy_to_quaternion({p1[3], p1[4], p1[5]});
    Vec q3 = rpy_to_quaternion({p3[3], p3[4], p3[5]});
    const Vec rpy = quaternion_to_rpy(slerp_interp(q1, q3, 0.5));
    out.insert(out.end(), rpy.begin(), rpy.end());
    return 1;
  }
  if (mode == 0) {
    // R(p1) * R(F)^-1 * Rz(a4) * R(F): p1's orientation turned along the circle.
    const Vec p1_flat = withAngles(p1_local, {0, 0, 0});
    const Vec h = pose_trans(p1, pose_inverse(pose_trans(p1_flat, frame)));
    const Vec u4 = div_num(p4_local, r);
    const Vec z = {0, 0, 1};
    const Vec a4_rpy = rpyOfColumns(u4, cross(z, u4), z);
    const Vec k = pose_trans(withAngles(p4_local, a4_rpy), frame);
    const Vec oriented = pose_trans(h, k);
    out.insert(out.end(), oriented.begin() + 3, oriented.end());
    return 1;
  }
  return 0;
}

Path pathMovel(const Vec& p1, double start, const Vec& p2, double endCut, double step) {
  if (!detail::isPose(p1) || !detail::isPose(p2)) return {};
  // Otherwise the sampling loop never ends.
  if (!(step > 0)) return {};
  const Vec d = sub(p2, p1);
  const double length = norm(d);
  if (length == 0) return {position(p1)};
  const double end = length - endCut;
  if (!std::isfinite(end)) return {};

  const auto at = [&](double s) {
    const double f = s / length;
    return Vec{p1[0] + d[0] * f, p1[1] + d[1] * f, p1[2] + d[2] * f};
  };
  if ((end - start) / step > kMaxPathPoints) return {};
  Path path;
  for (double s = start; end > s;) {
    path.push_back(at(s));
    const double next = s + step;
    if (next == s) return {};  // the step is lost in rounding: no progress
    s = next;
  }
  path.push_back(at(end));
  return path;
}

Path pathMovec(const Vec& p1, double start, const Vec& p2, const Vec& p3, double endCut,
               double step) {
  if (!detail::isPose(p1) || !detail::isPose(p2) || !detail::isPose(p3)) return {};
  if (!(step > 0)) return {};
  const Vec d12 = sub(p2, p1);
  const Vec d13 = sub(p3, p1);
  const double m12 = norm(d12);
  const double m13 = norm(d13);
  const bool short12 = m12 < kShortChord;
  const bool short13 = m13 < kShortChord;
  if (short12 && short13) return {};
  if (short12 || short13) return pathMovel(p1, start, p3, endCut, step);

  const Vec u12 = div_num(d12, m12);
  const Vec u13 = div_num(d13, m13);
  const Vec c = cross(u12, u13);
  if (isZero(c) || std::abs(c[0]) + std::abs(c[1]) + std::abs(c[2]) < kNearlyCollinear) {
    return pathMovel(p1, start, p3, endCut, step);
  }

  const Circle circle = circleOfChords(p1, d12, d13, u12);
  const CircleAxes axes = circleAxes(p1, p2, p3, circle);
  Eigen::Matrix4d frame = Eigen::Matrix4d::Identity();
  for (int i = 0; i < 3; ++i) {
    frame(i, 0) = axes.ex[i];
    frame(i, 1) = axes.ey[i];
    frame(i, 2) = axes.n[i];
    frame(i, 3) = circle.centre[i];
  }
  const Eigen::Vector4d p3_local = frame.inverse() * Eigen::Vector4d(p3[0], p3[1], p3[2], 1.0);
  const double end = turn(p3_local.x(), p3_local.y());

  Path path;
  if (!(end > 0)) return path;
  if (end / step > kMaxPathPoints) return {};
  const double r = circle.radius;
  const Vec& cen = circle.centre;
  for (double phi = 0; phi < end;) {
    const double rc = r * std::cos(phi);
    const double rs = r * std::sin(phi);
    path.push_back({cen[0] + rc * axes.ex[0] + rs * axes.ey[0],
                    cen[1] + rc * axes.ex[1] + rs * axes.ey[1],
                    cen[2] + rc * axes.ex[2] + rs * axes.ey[2]});
    const double next = phi + step;
    if (next == phi) return {};  // the step is lost in rounding: no progress
    phi = next;
  }
  return path;
}

}  // namespace robot_math
}  // namespace kesh
