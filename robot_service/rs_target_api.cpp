// The rs_ functions of the moves to a target position and the rotate moves.

#include "robot_service/rs_target_api.h"

#include "robot_service/rs_boundary.h"

namespace ns = vorn_robot_namespace;
using kesh::robot_service::rsCall;
using kesh::robot_service::RsFrame;

extern "C" {

int rs_move_joint_to(uint16_t handle, const ns::Pos* target, const ns::ToolInEndDesc* tool,
                     bool wait) {
  // The lambda takes a second parameter: the boundary supplies the frame, which is not an argument
  // of this function. Only target and tool come from the caller, so only they are listed for the
  // null check.
  return rsCall(
      handle,
      [&](ServiceInterface& s, const RsFrame& frame) {
        return s.robotMoveJointToTargetPosition(frame, *target, *tool, wait);
      },
      target, tool);
}

int rs_move_line_to(uint16_t handle, const ns::Pos* target, const ns::ToolInEndDesc* tool,
                    bool wait) {
  return rsCall(
      handle,
      [&](ServiceInterface& s, const RsFrame& frame) {
        // Takes the frame from the boundary just as rs_move_joint_to does; the two differ only in
        // the service move they call.
        return s.robotMoveLineToTargetPosition(frame, *target, *tool, wait);
      },
      target, tool);
}

int rs_get_target_waypoint_by_position(uint16_t handle, const ns::wayPoint_S* start,
                                       const RsFrame* frame, const ns::Pos* target,
                                       const ns::ToolInEndDesc* tool, ns::wayPoint_S* result) {
  // Here the caller passes the frame, so the lambda has the one-parameter form and the frame joins
  // the pointers checked for null. All five are dereferenced below.
  return rsCall(
      handle,
      [&](ServiceInterface& s) {
        return s.getTargetWaypointByPosition(*start, *frame, *target, *tool, *result);
      },
      start, frame, target, tool, result);
}

int rs_move_rotate(uint16_t handle, const RsFrame* frame, const double* axis, double angle,
                   bool wait) {
  // The axis reaches the service as a raw pointer. It is checked for null, but its length is not.
  return rsCall(
      handle,
      [&](ServiceInterface& s) { return s.robotServiceRotateMove(*frame, axis, angle, wait); },
      frame, axis);
}

int rs_get_rotate_target_waypiont(uint16_t handle, const ns::wayPoint_S* source, const double* axis,
                                  double angle, ns::wayPoint_S* target) {
  return rsCall(
      handle,
      [&](ServiceInterface& s) {
        // The result goes straight into the caller's record, with no local copy in between.
        return s.robotServiceGetRotateTargetWaypiont(*source, axis, angle, *target);
      },
      source, axis, target);
}

int rs_move_rotate_to_waypoint(uint16_t handle, const ns::wayPoint_S* waypoint, bool wait) {
  return rsCall(
      handle,
      [&](ServiceInterface& s) { return s.robotServiceRotateMoveToWaypoint(*waypoint, wait); },
      waypoint);
}

int rs_get_rotateaxis_user_to_Base(uint16_t handle, const ns::Ori* q, const double* axis,
                                   double* out) {
  // Both axis and out are bare arrays whose sizes the caller must get right; only null is caught
  // here.
  return rsCall(
      handle,
      [&](ServiceInterface& s) { return s.robotServiceGetRotateAxisUserToBase(*q, axis, out); }, q,
      axis, out);
}

}  // extern "C"
