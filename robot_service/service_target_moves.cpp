// ServiceInterface: joint angles for a position in a frame with the tool's
// present orientation, and the joint and line moves there.

#include <vector>

#include "common_interface/math.h"
#include "common_interface/robot_state.h"
#include "robot_service/service_impl.h"

namespace ns = vorn_robot_namespace;
using kesh::robot_service::requireValues;
using kesh::robot_service::underConvention;

// Works in three steps: bring the start orientation into the frame, convert position and
// orientation together to the base, then solve for joints. The first step that fails ends the call
// with its code.
int ServiceInterface::getTargetWaypointByPosition(
    const ns::wayPoint_S& start, const ns::CoordCalibrateByJointAngleAndTool& frame,
    const ns::Pos& position, const ns::ToolInEndDesc& tool, ns::wayPoint_S& result) {
  // In the base frame this orientation already fits the conversion below and is used unchanged.
  ns::Ori orientation = start.orientation;
  if (frame.coordType == ns::UserFrame) {
    // userToBaseCoordinate takes position and orientation in the same frame, so the base-frame
    // orientation has to be expressed in the user frame first. The position that comes with it is
    // not needed.
    ns::Pos unused{};
    const int rc =
        baseToUserCoordinate(start.position, start.orientation, frame, tool, unused, orientation);
    if (rc != ns::ErrCode_Success) return rc;
  } else if (frame.coordType != ns::BaseFrame) {
    // Frames other than base and user, the end frame among them, are refused before any
    // conversion.
    return ns::ErrCode_ParamError;
  }
  // Only the converted position is used further. The orientation output exists because the call
  // requires one.
  ns::Pos base{};
  ns::Ori unused{};
  const int rc = userToBaseCoordinate(position, orientation, frame, tool, base, unused);
  if (rc != ns::ErrCode_Success) return rc;
  // The solve keeps the start's own base-frame orientation: o only placed
  // the flange.
  return robotServiceRobotIk(start.jointAngles, base, start.orientation, result);
}

// Takes the robot's present state as the start: the tool pose supplies the orientation to keep,
// and the joints go to the solver as its reference. The two move functions and the array overload
// all get their solution here.
int ServiceInterface::getJointAngleByTargetPositionKeepCurrentOri(
    const ns::CoordCalibrateByJointAngleAndTool& frame, const ns::Pos& position,
    const ns::ToolInEndDesc& tool, ns::wayPoint_S& result) {
  return underConvention([&]() -> int {
    auto& state = *impl_->robot().getRobotState();
    const std::vector<double> pose = state.getTcpPose();
    requireValues(pose, 6, "getTcpPose");
    const std::vector<double> joints = state.getJointPositions();
    requireValues(joints, 6, "getJointPositions");
    // The last three pose values are roll, pitch and yaw, while a waypoint holds a quaternion,
    // filled below in the order w, x, y, z.
    const std::vector<double> quaternion =
        impl_->rpcClient->getMath()->rpyToQuaternion({pose[3], pose[4], pose[5]});
    requireValues(quaternion, 4, "rpyToQuaternion");
    ns::wayPoint_S start{};
    start.position = ns::Pos{pose[0], pose[1], pose[2]};
    start.orientation = ns::Ori{quaternion[0], quaternion[1], quaternion[2], quaternion[3]};
    for (int i = 0; i < 6; ++i) start.jointAngles[i] = joints[i];
    return getTargetWaypointByPosition(start, frame, position, tool, result);
  });
}

// The array must have room for six values. It is written only on success, so after a failure the
// caller's old angles are still there.
int ServiceInterface::getJointAngleByTargetPositionKeepCurrentOri(
    const ns::CoordCalibrateByJointAngleAndTool& frame, const ns::Pos& position,
    const ns::ToolInEndDesc& tool, double* jointAngles) {
  if (jointAngles == nullptr) return ns::ErrCode_ParamError;
  ns::wayPoint_S found{};
  // Passing a waypoint instead of a pointer selects the other overload, so this is no recursion.
  const int rc = getJointAngleByTargetPositionKeepCurrentOri(frame, position, tool, found);
  if (rc == ns::ErrCode_Success) {
    for (int i = 0; i < 6; ++i) jointAngles[i] = found.jointAngles[i];
  }
  return rc;
}

// The solution comes first: without one the code is returned and no move is requested.
int ServiceInterface::robotMoveJointToTargetPosition(
    const ns::CoordCalibrateByJointAngleAndTool& frame, const ns::Pos& position,
    const ns::ToolInEndDesc& tool, bool wait) {
  ns::wayPoint_S found{};
  const int rc = getJointAngleByTargetPositionKeepCurrentOri(frame, position, tool, found);
  if (rc != ns::ErrCode_Success) return rc;
  return robotServiceJointMove(found, wait);
}

// Reaches the same solved waypoint as the joint move, but hands it to the line move.
int ServiceInterface::robotMoveLineToTargetPosition(
    const ns::CoordCalibrateByJointAngleAndTool& frame, const ns::Pos& position,
    const ns::ToolInEndDesc& tool, bool wait) {
  ns::wayPoint_S found{};
  const int rc = getJointAngleByTargetPositionKeepCurrentOri(frame, position, tool, found);
  if (rc != ns::ErrCode_Success) return rc;
  return robotServiceLineMove(found, wait);
}

// The move works on its own copy, so a change to the caller's waypoint during a waited move cannot
// affect it.
int ServiceInterface::robotServiceRotateMoveToWaypoint(const ns::wayPoint_S& waypoint, bool wait) {
  const ns::wayPoint_S copy = waypoint;
  return robotServiceLineMove(copy, wait);
}
