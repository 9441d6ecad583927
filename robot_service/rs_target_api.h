#ifndef ZUDIRO_ROBOT_SERVICE_RS_TARGET_API_H
#define ZUDIRO_ROBOT_SERVICE_RS_TARGET_API_H

/// \file
/// rs_ functions of the moves to a target position and the rotate moves.
/// Conventions of rs_api.h: 1002 for a handle that names no context, 1003 for
/// a null pointer (before any request), otherwise the service operation's
/// result (service_interface.h). Valid C11 and C++17.

#include "robot_service/rs_context_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The moves to a target position use the context's user frame (rs_set_user_coord,
 * rs_set_base_coord), copied when the handle is looked up. */
/// Moves the joints so that the tool reaches target (metres) in the context's user frame.
/// The robot's present orientation is kept (robotMoveJointToTargetPosition). With wait,
/// waits for the move to end: no time limit once the motion runs. The service's code,
/// 1002 for an unknown handle, 1003 for a null pointer.
ZUDIRO_API int rs_move_joint_to(uint16_t handle, const ZUDIRO_RS_T(Pos) * target,
                                const ZUDIRO_RS_T(ToolInEndDesc) * tool, bool wait);
/// Moves the tool in a straight line to target (metres) in the context's user frame.
/// The robot's present orientation is kept (robotMoveLineToTargetPosition). With wait,
/// waits for the move to end: no time limit once the motion runs. The service's code,
/// 1002 for an unknown handle, 1003 for a null pointer.
ZUDIRO_API int rs_move_line_to(uint16_t handle, const ZUDIRO_RS_T(Pos) * target,
                               const ZUDIRO_RS_T(ToolInEndDesc) * tool, bool wait);
/// Finds the joints that put the tool at target in frame, with start's orientation.
/// Writes them into result (getTargetWaypointByPosition) on the service of the context
/// handle. The service's code (inverse kinematics, 10002 for a frame type other than 0
/// and 2), 1002, 1003.
ZUDIRO_API int rs_get_target_waypoint_by_position(
    uint16_t handle, const ZUDIRO_RS_T(wayPoint_S) * start,
    const ZUDIRO_RS_T(CoordCalibrateByJointAngleAndTool) * frame, const ZUDIRO_RS_T(Pos) * target,
    const ZUDIRO_RS_T(ToolInEndDesc) * tool, ZUDIRO_RS_T(wayPoint_S) * result);
/// Turns the tool by angle (radians) about axis (three doubles) of the frame's type.
/// The tool centre point stays (robotServiceRotateMove on the context handle's service).
/// The controller's move answer, waitarrive's result (no time limit once the motion
/// runs), 10011, 10015 or a mapped code; 1002, 1003.
ZUDIRO_API int rs_move_rotate(uint16_t handle,
                              const ZUDIRO_RS_T(CoordCalibrateByJointAngleAndTool) * frame,
                              const double* axis, double angle, bool wait);
/// Copies source into target with w = angle and x, y, z = axis in its orientation.
/// robotServiceGetRotateTargetWaypiont: not a quaternion, nothing normalised; no
/// request. 0; 1002 for an unknown handle; 1003 for a null pointer.
ZUDIRO_API int rs_get_rotate_target_waypiont(uint16_t handle,
                                             const ZUDIRO_RS_T(wayPoint_S) * source,
                                             const double* axis, double angle,
                                             ZUDIRO_RS_T(wayPoint_S) * target);
/// Moves in a straight line to the waypoint's joint angles (robotServiceRotateMoveToWaypoint).
/// With wait, waits for the move to end: no time limit once the motion runs. The
/// service's code, 1002 for an unknown handle, 1003 for a null pointer.
ZUDIRO_API int rs_move_rotate_to_waypoint(uint16_t handle, const ZUDIRO_RS_T(wayPoint_S) * waypoint,
                                          bool wait);
/// Turns an axis (three doubles) of a frame of orientation q into the base frame.
/// out (three doubles) = R(q) * axis, q normalised; no request. 0; 1002 for an unknown
/// handle; 1003 for a null pointer.
ZUDIRO_API int rs_get_rotateaxis_user_to_Base(uint16_t handle, const ZUDIRO_RS_T(Ori) * q,
                                              const double* axis, double* out);

#ifdef __cplusplus
}
#endif

#endif /* ZUDIRO_ROBOT_SERVICE_RS_TARGET_API_H */
