// ServiceInterface: the rotate move about an axis through the tool centre
// point, and its two companions for native callers.

#include <cmath>
#include <vector>

#include "common_interface/math.h"
#include "common_interface/robot_state.h"
#include "robot_service/service_frames.h"
#include "robot_service/service_impl.h"

namespace ns = vorn_robot_namespace;
using kesh::robot_service::requireValues;
using kesh::robot_service::underConvention;

int ServiceInterface::robotServiceGetRotateAxisUserToBase(const ns::Ori& q, const double* axis,
                                                          double* out) {
  if (axis == nullptr || out == nullptr) return ns::ErrCode_ParamError;
  const double n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  const double w = q.w / n, x = q.x / n, y = q.y / n, z = q.z / n;
  const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                          {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                          {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
  const double a[3] = {axis[0], axis[1], axis[2]};  // out may be axis itself
  for (int i = 0; i < 3; ++i) out[i] = r[i][0] * a[0] + r[i][1] * a[1] + r[i][2] * a[2];
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceGetRotateTargetWaypiont(const ns::wayPoint_S& source,
                                                          const double* axis, double angle,
                                                          ns::wayPoint_S& target) {
  if (axis == nullptr) return ns::ErrCode_ParamError;
  const ns::Ori rotation{angle, axis[0], axis[1], axis[2]};  // axis may lie in target
  target = source;
  target.orientation = rotation;
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceRotateMove(const ns::CoordCalibrateByJointAngleAndTool& frame,
                                             const double* axis, double angle, bool wait) {
  Impl& d = *impl_;
  // Later relative offsets apply in this frame, also when the move fails.
  d.relativeFrame = frame;
  if (axis == nullptr) return ns::ErrCode_ParamError;
  return underConvention([&]() -> int {
    double a[3] = {axis[0], axis[1], axis[2]};
    if (frame.coordType == ns::UserFrame) {
      std::vector<double> feature;
      const int rc = kesh::robot_service::calculateFeaturePoseFromJoints(
          d, frame.calibrationMethod, frame.pointJointAngles, feature);
      if (rc != ns::ErrCode_Success) return rc;
      if (feature.empty()) return ns::ErrCode_CoordinateCalibrateError;
      ns::Ori q{};
      RPYToQuaternion(ns::Rpy{feature[3], feature[4], feature[5]}, q);
      robotServiceGetRotateAxisUserToBase(q, a, a);
    }
    const double h = angle * 0.5;
    const ns::Ori rotation{std::cos(h), a[0] * std::sin(h), a[1] * std::sin(h), a[2] * std::sin(h)};
    ns::Rpy rpy{};
    quaternionToRPY(rotation, rpy);
    const std::vector<double> turn = {0.0, 0.0, 0.0, rpy.rx, rpy.ry, rpy.rz};

    const std::vector<double> tcp = d.robot().getRobotState()->getTcpPose();
    requireValues(tcp, 6, "getTcpPose");
    auto math = d.rpcClient->getMath();
    // About the tool's own axes the turn follows the pose; about the base's
    // (or the user frame's, already in base terms) it precedes it.
    std::vector<double> pose =
        frame.coordType == ns::EndFrame ? math->poseTrans(tcp, turn) : math->poseTrans(turn, tcp);
    requireValues(pose, 6, "poseTrans");
    pose.resize(6);
    for (int i = 0; i < 3; ++i) pose[i] = tcp[i];  // the tool centre point stays

    const int answer = d.lineMoveAnswer(pose);
    // A refused move never starts: waiting for it would report success.
    if (answer != 0 || !wait) return answer;
    return d.waitArrival();
  });
}
