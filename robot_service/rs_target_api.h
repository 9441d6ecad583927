#ifndef ZUDIRO_ROBOT_SERVICE_RS_TARGET_API_H
#define ZUDIRO_ROBOT_SERVICE_RS_TARGET_API_H

/* rs_ functions of the moves to a target position and the rotate moves.
 * Conventions of rs_api.h: 1002 for a handle that names no context, 1003 for
 * a null pointer (before any request), otherwise the service operation's
 * result (service_interface.h). Valid C11 and C++17. */

#include "robot_service/rs_context_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* robotMoveJointToTargetPosition / robotMoveLineToTargetPosition with the
 * context's user frame (rs_set_user_coord, rs_set_base_coord), copied when
 * the handle is looked up: the position in that frame, the tool's present
 * orientation kept. */
ZUDIRO_API int rs_move_joint_to(uint16_t handle, const ZUDIRO_RS_T(Pos) * target,
                                const ZUDIRO_RS_T(ToolInEndDesc) * tool, bool wait);
ZUDIRO_API int rs_move_line_to(uint16_t handle, const ZUDIRO_RS_T(Pos) * target,
                               const ZUDIRO_RS_T(ToolInEndDesc) * tool, bool wait);
/* getTargetWaypointByPosition: the joints that put the flange at the
 * position of the frame with the start waypoint's orientation, into result. */
ZUDIRO_API int rs_get_target_waypoint_by_position(
    uint16_t handle, const ZUDIRO_RS_T(wayPoint_S) * start,
    const ZUDIRO_RS_T(CoordCalibrateByJointAngleAndTool) * frame, const ZUDIRO_RS_T(Pos) * target,
    const ZUDIRO_RS_T(ToolInEndDesc) * tool, ZUDIRO_RS_T(wayPoint_S) * result);
/* robotServiceRotateMove: turns the tool by angle (radians) about the axis
 * (three doubles) of the frame's type; the controller's move answer,
 * waitarrive's result, 10011, 10015 or a mapped code. */
ZUDIRO_API int rs_move_rotate(uint16_t handle,
                              const ZUDIRO_RS_T(CoordCalibrateByJointAngleAndTool) * frame,
                              const double* axis, double angle, bool wait);
/* robotServiceGetRotateTargetWaypiont: target = source with orientation
 * (angle, axis). 0. */
ZUDIRO_API int rs_get_rotate_target_waypiont(uint16_t handle,
                                             const ZUDIRO_RS_T(wayPoint_S) * source,
                                             const double* axis, double angle,
                                             ZUDIRO_RS_T(wayPoint_S) * target);
/* robotServiceRotateMoveToWaypoint: a line move to the waypoint's joints. */
ZUDIRO_API int rs_move_rotate_to_waypoint(uint16_t handle, const ZUDIRO_RS_T(wayPoint_S) * waypoint,
                                          bool wait);
/* robotServiceGetRotateAxisUserToBase: out (three doubles) = R(q) * axis,
 * q normalised. 0. */
ZUDIRO_API int rs_get_rotateaxis_user_to_Base(uint16_t handle, const ZUDIRO_RS_T(Ori) * q,
                                              const double* axis, double* out);

#ifdef __cplusplus
}
#endif

#endif /* ZUDIRO_ROBOT_SERVICE_RS_TARGET_API_H */
