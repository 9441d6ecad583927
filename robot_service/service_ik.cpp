// ServiceInterface: inverse kinematics of a flange pose through the
// controller, which solves for the tool-centre point of its active tool.

#include <string>
#include <vector>

#include "common_interface/robot_algorithm.h"
#include "common_interface/robot_config.h"
#include "robot_math/robot_math.h"
#include "robot_service/service_frames.h"

namespace ns = vorn_robot_namespace;
using kesh::common_interface::VornException;

namespace {

// The tool-centre-point pose that the flange pose puts in space. An offset
// that is not six values is refused: pose_trans would turn it into the zero
// pose, and the solve would then be asked for a pose nobody gave.
std::vector<double> targetPose(kesh::common_interface::RobotInterface& robot,
                               const ns::Pos& position, const ns::Ori& orientation) {
  const auto flange = kesh::robot_service::poseOf(position, orientation);
  const auto offset = robot.getRobotConfig()->getTcpOffset();
  if (offset.size() != 6) {
    throw VornException(-7, "getTcpOffset",
                        "answer holds " + std::to_string(offset.size()) + " values, 6 expected");
  }
  return kesh::robot_math::pose_trans(flange, offset);
}

void fill(ns::wayPoint_S& wp, const std::vector<double>& joints, const ns::Pos& position,
          const ns::Ori& orientation) {
  wp.position = position;
  wp.orientation = orientation;
  for (int i = 0; i < 6; ++i) wp.jointAngles[i] = joints[i];
}

// Whether a solution is too short to fill a waypoint. With a failure code
// that code is the answer (the solve failed); with code 0 the answer is
// unreadable: throws VornException(-7), under the convention 10010.
bool shortSolution(const std::vector<double>& joints, int code, const char* method) {
  if (joints.size() >= 6) return false;
  if (code == 0) kesh::robot_service::requireValues(joints, 6, method);  // throws
  return true;
}

}  // namespace

int ServiceInterface::robotServiceRobotIk(const ns::Pos& position, const ns::Ori& orientation,
                                          std::vector<ns::wayPoint_S>& solutions) {
  return kesh::robot_service::underConvention([&]() -> int {
    auto& robot = impl_->robot();
    const auto target = targetPose(robot, position, orientation);
    const auto answer = robot.getRobotAlgorithm()->inverseKinematicsAll(target);
    const auto& rows = std::get<0>(answer);
    const int code = std::get<1>(answer);
    for (const auto& row : rows) {
      if (shortSolution(row, code, "inverseKinematicsAll")) return code;
    }
    solutions.resize(rows.size());  // new elements are value-initialised: zeros
    for (std::size_t i = 0; i < rows.size(); ++i)
      fill(solutions[i], rows[i], position, orientation);
    return code;
  });
}

int ServiceInterface::robotServiceRobotIk(const double* jointAngles, const ns::Pos& position,
                                          const ns::Ori& orientation, ns::wayPoint_S& waypoint) {
  if (jointAngles == nullptr) return ns::ErrCode_ParamError;
  return kesh::robot_service::underConvention([&]() -> int {
    auto& robot = impl_->robot();
    const auto target = targetPose(robot, position, orientation);
    const std::vector<double> qnear(jointAngles, jointAngles + 6);
    const auto answer = robot.getRobotAlgorithm()->inverseKinematics(qnear, target);
    const auto& joints = std::get<0>(answer);
    const int code = std::get<1>(answer);
    if (shortSolution(joints, code, "inverseKinematics")) return code;
    fill(waypoint, joints, position, orientation);
    return code;
  });
}
