// ServiceInterface: tool calibration, identified by the controller from
// taught flange poses.

#include <cstddef>
#include <mutex>
#include <tuple>
#include <vector>

#include "common_interface/math.h"
#include "robot_service/service_impl.h"

namespace ns = vorn_robot_namespace;

namespace {

// Pose slots of the two calibrations.
constexpr std::size_t kOrientationSlots = 6;
constexpr std::size_t kPointSlots = 24;

// Entry i of `slots` poses: position i with the controller's angles of
// orientation i (the lists are equally long), the other entries empty; then
// the identification and the tool. Throws VornException.
int identifyTool(ServiceInterface::Impl& impl, const std::vector<ns::Pos>& positions,
                 const std::vector<ns::Ori>& orientations, std::size_t slots,
                 ns::ToolInEndDesc& tool) {
  using kesh::robot_service::requireValues;
  auto math = impl.rpcClient->getMath();
  std::vector<std::vector<double>> poses(slots);
  for (std::size_t i = 0; i < orientations.size(); ++i) {
    const ns::Ori& o = orientations[i];
    const auto rpy = math->quaternionToRpy({o.w, o.x, o.y, o.z});
    requireValues(rpy, 3, "quaternionToRpy");
    const ns::Pos& p = positions[i];
    poses[i] = {p.x, p.y, p.z, rpy[0], rpy[1], rpy[2]};
  }
  const auto identified = math->tcpOffsetIdentify(poses);
  const auto& offset = std::get<0>(identified);
  requireValues(offset, 6, "tcpOffsetIdentify");
  tool.position = ns::Pos{offset[0], offset[1], offset[2]};
  const auto quat = math->rpyToQuaternion({offset[3], offset[4], offset[5]});
  requireValues(quat, 4, "rpyToQuaternion");
  tool.orientation = ns::Ori{quat[0], quat[1], quat[2], quat[3]};
  return std::get<1>(identified);
}

std::vector<ns::Pos> positionsOf(const std::vector<ns::wayPoint_S>& points, std::size_t n) {
  std::vector<ns::Pos> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(points[i].position);
  return out;
}

}  // namespace

int ServiceInterface::robotServiceToolCalibration(
    const std::vector<ns::wayPoint_S>& positionPoints,
    const std::vector<ns::wayPoint_S>& orientationPoints,
    ns::ToolKinematicsOriCalibrateMathod /*method*/, ns::ToolInEndDesc& tool) {
  const std::size_t n = orientationPoints.size();
  if (n > kOrientationSlots || positionPoints.size() < n) return ns::ErrCode_ParamError;
  std::vector<ns::Ori> orientations;
  orientations.reserve(n);
  for (const auto& wp : orientationPoints) orientations.push_back(wp.orientation);
  return kesh::robot_service::underConvention([&] {
    return identifyTool(*impl_, positionsOf(positionPoints, n), orientations, kOrientationSlots,
                        tool);
  });
}

int ServiceInterface::robotServiceToolCalibration(const std::vector<ns::wayPoint_S>& points,
                                                  char /*method*/, ns::ToolInEndDesc& tool) {
  const std::size_t n = points.size();
  if (n > kPointSlots) return ns::ErrCode_ParamError;
  std::vector<ns::Ori> orientations;
  {
    // Copied under one hold of the lock, released before the remote calls.
    std::lock_guard<std::mutex> lock(impl_->waypointMutex);
    if (impl_->globalWaypoints.size() < n) return ns::ErrCode_ParamError;
    orientations.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
      orientations.push_back(impl_->globalWaypoints[i].orientation);
  }
  return kesh::robot_service::underConvention([&] {
    return identifyTool(*impl_, positionsOf(points, n), orientations, kPointSlots, tool);
  });
}
