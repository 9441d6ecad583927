// ServiceInterface: relative moves. The offset goes to the controller's path
// offset, which the controller applies to a move to the current pose.

#include <exception>
#include <tuple>
#include <utility>
#include <vector>

#include "common_interface/motion_control.h"
#include "common_interface/robot_algorithm.h"
#include "common_interface/robot_state.h"
#include "robot_service/service_impl.h"

namespace ns = vorn_robot_namespace;
using kesh::common_interface::VornException;
using kesh::robot_service::requireValues;
using kesh::robot_service::underConvention;

namespace {

using Doubles = std::vector<double>;

// The path offset as the controller's "type" 1.
constexpr int kPathOffsetType = 1;

// The offset in the base frame, for every frame type.
Doubles baseOffset(ServiceInterface::Impl& d, const ns::CoordCalibrateByJointAngleAndTool& frame,
                   const ns::MoveRelative& offset) {
  const double position[3] = {offset.offsetPosition[0], offset.offsetPosition[1],
                              offset.offsetPosition[2]};
  return d.userOffsetToBaseOffset(position, offset.offsetOrientation, frame.calibrationMethod,
                                  frame.pointJointAngles);
}

// The robot's current tool pose (six values).
Doubles currentPose(ServiceInterface::Impl& d) {
  Doubles pose = d.robot().getRobotState()->getTcpPose();
  requireValues(pose, 6, "getTcpPose");
  pose.resize(6);
  return pose;
}

// Best effort on a path that already failed: an offset left enabled would
// displace every later move. Its own answer or failure changes nothing.
void switchOffQuietly(kesh::common_interface::MotionControl& motion) noexcept {
  try {
    motion.pathOffsetDisable();
  } catch (const VornException&) {
  } catch (const std::exception&) {
  }
}

// Enables the path offset, sets it, runs `move` (0 or its failure code) and
// switches the offset off: 0, 10001 for a refused offset request, or the
// move's code. Once enabled, every failure (also an exception, which then
// passes on) still switches it off.
template <typename Move>
int withPathOffset(ServiceInterface::Impl& d, const Doubles& offset, Move&& move) {
  auto& motion = *d.robot().getMotionControl();
  if (motion.pathOffsetEnable() != 0) return ns::ErrCode_Failed;
  int rc;
  try {
    rc = motion.pathOffsetSet(offset, kPathOffsetType) != 0 ? ns::ErrCode_Failed : move();
  } catch (...) {
    switchOffQuietly(motion);
    throw;
  }
  if (rc != ns::ErrCode_Success) {
    switchOffQuietly(motion);
    return rc;
  }
  return motion.pathOffsetDisable() != 0 ? ns::ErrCode_Failed : ns::ErrCode_Success;
}

// A refused move command of the relative moves.
int moveCode(int sendResult) {
  return sendResult != ns::ErrCode_Success ? ns::ErrCode_MotionRequestFailed : ns::ErrCode_Success;
}

// The order both relative moves share, under the convention: the offset in
// the base frame, the current pose T, `move`(T) inside the path offset, then
// with `wait` `arrive`(T), which also runs after a refused step and answers
// for the operation when it gives up.
template <typename Move, typename Arrive>
int moveByPathOffset(ServiceInterface::Impl& d, const ns::CoordCalibrateByJointAngleAndTool& frame,
                     const ns::MoveRelative& offset, bool wait, Move&& move, Arrive&& arrive) {
  return underConvention([&]() -> int {
    const Doubles base = baseOffset(d, frame, offset);
    const Doubles pose = currentPose(d);
    const int rc = withPathOffset(d, base, [&]() -> int { return move(pose); });
    if (wait) {
      const int waited = arrive(pose);
      if (waited != ns::ErrCode_Success) return waited;
    }
    return rc;
  });
}

}  // namespace

int ServiceInterface::robotMoveJointToTargetPositionByRelative(
    const ns::CoordCalibrateByJointAngleAndTool& frame, const ns::MoveRelative& offset, bool wait) {
  Impl& d = *impl_;
  Doubles target;  // stays empty without a solution: the wait then ends at its first read
  return moveByPathOffset(
      d, frame, offset, wait,
      [&](const Doubles& pose) -> int {
        auto& r = d.robot();
        const Doubles current = r.getRobotState()->getJointPositions();
        auto ik = r.getRobotAlgorithm()->inverseKinematics(current, pose);
        // No solution: a move without joints would be the controller's guess.
        if (std::get<1>(ik) < 0) return Impl::kRelativeIkFailed;
        target = std::move(std::get<0>(ik));
        return moveCode(d.sendJointMove(target));
      },
      [&](const Doubles&) { return d.waitUntilJointsReached(target); });
}

int ServiceInterface::robotMoveLineToTargetPositionByRelative(
    const ns::CoordCalibrateByJointAngleAndTool& frame, const ns::MoveRelative& offset, bool wait) {
  Impl& d = *impl_;
  return moveByPathOffset(
      d, frame, offset, wait, [&](const Doubles& pose) { return moveCode(d.sendLineMove(pose)); },
      [&](const Doubles& pose) { return d.inverseKinematicsArrival(pose); });
}
