// ServiceInterface: track moves over the global waypoints (line segments,
// joint spline, arc, full circle), the circle's fourth point and the small
// vector helpers they use.

#include <cmath>
#include <cstddef>
#include <iostream>
#include <mutex>
#include <vector>

#include "common_interface/math.h"
#include "common_interface/motion_control.h"
#include "common_interface/robot_state.h"
#include "robot_math/geometry.h"
#include "robot_math/robot_math.h"
#include "robot_service/service_impl.h"

namespace ns = vorn_robot_namespace;
using kesh::robot_service::kUnsupported;
using kesh::robot_service::requireValues;
using kesh::robot_service::underConvention;

namespace {

// The robot does not stand where the track starts (no text of its own).
constexpr int kNotAtTrackStart = 21007;
// How far (joint-space distance) the robot may stand from the start.
constexpr double kSplineStartTolerance = 0.0001;
constexpr double kCircleStartTolerance = 0.0002;

using Doubles = std::vector<double>;

Doubles position(const ns::wayPoint_S& wp) { return {wp.position.x, wp.position.y, wp.position.z}; }

// One track run over the waypoint list; the caller holds waypointMutex and
// has checked the waypoint count of the kind. Every step throws the
// VornException of its requests.
class Track {
 public:
  Track(ServiceInterface& service, ServiceInterface::Impl& d)
      : service_(service),
        d_(d),
        waypoints_(d.globalWaypoints),
        motion_(*d.robot().getMotionControl()),
        a_(d.profileEndMaxLineAcc),
        v_(d.profileEndMaxLineVelc),
        blend_(static_cast<double>(d.profileBlendRadius)) {}

  // Each reached waypoint of a waited track is solved and its motion waited
  // for; the wait's answer does not stop the track.
  int lineSegments(bool wait) {
    for (const ns::wayPoint_S& wp : waypoints_) {
      const Doubles pose = poseOf(wp);
      const int rc = motion_.moveLine(pose, a_, v_, 0.0, 0.0);
      if (rc != 0) return rc;
      if (!wait) continue;
      Doubles solution;
      if (!d_.solveNearCurrent(pose, solution)) return ns::ErrCode_IkFailed;
      d_.waitArrival();
    }
    return ns::ErrCode_Success;
  }

  int jointSpline() {
    int rc = ns::ErrCode_Success;
    for (std::size_t i = 0; i < waypoints_.size(); ++i) {
      const ns::wayPoint_S& wp = waypoints_[i];
      const Doubles pose = poseOf(wp);
      if (i == 0) {
        rc = checkStart(pose, kSplineStartTolerance);
        if (rc != ns::ErrCode_Success) return rc;
      }
      rc = motion_.moveSpline(Doubles(wp.jointAngles, wp.jointAngles + 6), a_, v_, 0.0);
      if (rc != 0) return rc;
    }
    rc = motion_.moveSpline({}, a_, v_, 0.0);
    std::cout << "end spline " << std::endl;
    return rc;
  }

  int arc() {
    const int rc = checkStart(poseOf(waypoints_[0]), kCircleStartTolerance);
    if (rc != ns::ErrCode_Success) return rc;
    const Doubles via = poseOf(waypoints_[1]);
    const Doubles end = poseOf(waypoints_[2]);
    return motion_.moveCircle(via, end, a_, v_, blend_, 0.0);
  }

  int circle() {
    const Doubles first = poseOf(waypoints_[0]);
    int rc = checkStart(first, kCircleStartTolerance);
    if (rc != ns::ErrCode_Success) return rc;
    const Doubles via = poseOf(waypoints_[1]);
    const Doubles end = poseOf(waypoints_[2]);
    Doubles fourth;
    if (service_.circleFourthPoint(position(waypoints_[0]), position(waypoints_[1]),
                                   position(waypoints_[2]), fourth) == 0) {
      return ns::ErrCode_ParamError;
    }
    fourth.insert(fourth.end(), end.begin() + 3, end.end());
    // The second half only follows an accepted first: alone it would move
    // the robot along an arc it never started.
    rc = motion_.moveCircle(via, end, a_, v_, blend_, 0.0);
    if (rc != 0) return rc;
    return motion_.moveCircle(fourth, first, a_, v_, blend_, 0.0);
  }

 private:
  // Position and the controller's roll, pitch and yaw of the orientation.
  Doubles poseOf(const ns::wayPoint_S& wp) {
    const ns::Ori& o = wp.orientation;
    const Doubles rpy = d_.rpcClient->getMath()->quaternionToRpy({o.w, o.x, o.y, o.z});
    requireValues(rpy, 3, "quaternionToRpy");
    return {wp.position.x, wp.position.y, wp.position.z, rpy[0], rpy[1], rpy[2]};
  }

  // The robot must stand at the solution of the track's first pose. A joint
  // answer of another length than the solution passes (distance -1).
  int checkStart(const Doubles& pose, double tolerance) {
    Doubles solution;
    if (!d_.solveNearCurrent(pose, solution)) return ns::ErrCode_IkFailed;
    const Doubles current = d_.robot().getRobotState()->getJointPositions();
    const double distance = ServiceInterface::vectorDistance(current, solution);
    return distance < tolerance ? ns::ErrCode_Success : kNotAtTrackStart;
  }

  ServiceInterface& service_;
  ServiceInterface::Impl& d_;
  const std::vector<ns::wayPoint_S>& waypoints_;
  kesh::common_interface::MotionControl& motion_;
  const double a_;
  const double v_;
  const double blend_;
};

}  // namespace

int ServiceInterface::robotServiceTrackMove(ns::move_track kind, bool wait) {
  if (kind != ns::TrackLineSegments && kind != ns::TrackJointSpline && kind != ns::TrackArc &&
      kind != ns::TrackCircle) {
    return kUnsupported;
  }
  Impl& d = *impl_;
  return underConvention([&]() -> int {
    int rc;
    {
      std::lock_guard<std::mutex> lock(d.waypointMutex);
      const std::size_t count = d.globalWaypoints.size();
      if (kind == ns::TrackLineSegments && count == 0) return ns::ErrCode_Success;
      if (kind == ns::TrackJointSpline && count == 0) return kUnsupported;
      if ((kind == ns::TrackArc || kind == ns::TrackCircle) && count != 3) {
        return ns::ErrCode_ParamError;
      }
      Track track(*this, d);
      switch (kind) {
        case ns::TrackLineSegments:
          return track.lineSegments(wait);
        case ns::TrackJointSpline:
          rc = track.jointSpline();
          break;
        case ns::TrackArc:
          rc = track.arc();
          break;
        default:
          rc = track.circle();
          break;
      }
    }
    if (rc == ns::ErrCode_Success && wait) rc = d.waitArrival();
    return rc;
  });
}

double ServiceInterface::vectorDistance(const std::vector<double>& a,
                                        const std::vector<double>& b) {
  if (a.size() != b.size()) return -1.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(sum);
}

std::vector<double> ServiceInterface::crossProduct3(const std::vector<double>& a,
                                                    const std::vector<double>& b) {
  return kesh::robot_math::cross(a, b);
}

int ServiceInterface::circleFourthPoint(const std::vector<double>& p1,
                                        const std::vector<double>& p2,
                                        const std::vector<double>& p3, std::vector<double>& out) {
  if (p1.size() < 3 || p2.size() < 3 || p3.size() < 3) return 0;
  namespace rm = kesh::robot_math;
  // Collinear points have no circle; coincident ones neither (they would
  // only give a point of NaNs).
  Doubles centre;
  double r = 0.0;
  if (!rm::circleCenter(p1, p2, p3, centre, r)) return 0;

  // The circle frame: x towards p1, z the normal of the travel p1 -> p2 -> p3,
  // its angles by the service's own (single-precision) conversion.
  const Doubles fx = rm::div_num(rm::sub(p1, centre), r);
  const Doubles normal = crossProduct3(rm::sub(p2, p1), rm::sub(p3, p2));
  const Doubles fz = rm::div_num(normal, rm::norm(normal));
  const Doubles fy = crossProduct3(fz, fx);
  const double matrix[9] = {fx[0], fy[0], fz[0], fx[1], fy[1], fz[1], fx[2], fy[2], fz[2]};
  ns::Ori q{1.0, 0.0, 0.0, 0.0};
  robotServiceOriMatrixToQuaternion(matrix, q);
  ns::Rpy rpy{};
  quaternionToRPY(q, rpy);
  const Doubles frame = {centre[0], centre[1], centre[2], rpy.rx, rpy.ry, rpy.rz};

  // Angles of p2 and p3 about the normal, from p1 (angle 0).
  const Doubles toFrame = rm::pose_inverse(frame);
  const auto angleOf = [&](const Doubles& p) {
    const Doubles local = rm::pose_trans(toFrame, {p[0], p[1], p[2], 0.0, 0.0, 0.0});
    const double a = std::atan2(local[1], local[0]);
    return local[1] < 0.0 ? a + 6.283185307179586 : a;
  };
  const double a2 = angleOf(p2);
  const double a3 = angleOf(p3);
  const double a4 = a2 > a3 ? a3 / 2.0 : a3 / 2.0 + 3.141592653589793;
  const Doubles fourth =
      rm::pose_trans(frame, {r * std::cos(a4), r * std::sin(a4), 0.0, 0.0, 0.0, 0.0});
  // Nearly collinear points can still round to a frame without a normal:
  // no point rather than NaNs.
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(fourth[i])) return 0;
  }
  out.insert(out.end(), fourth.begin(), fourth.begin() + 3);
  return 1;
}
