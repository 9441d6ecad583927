#ifndef ZUDIRO_ROBOT_SERVICE_RS_KIN_API_H
#define ZUDIRO_ROBOT_SERVICE_RS_KIN_API_H

/* rs_ functions of the offline track, position streaming, the identification
 * placeholders, kinematics, frames and calibrations, and the result texts.
 *
 * Valid C11 and C++17; conventions of rs_api.h: the handle is looked up
 * first (1002 when no context has it, nothing done), then a null required
 * pointer answers 1003 without a request; otherwise the answer of the
 * service operation named below (see service_interface.h). Every pointer is
 * required unless its comment says otherwise. No exception leaves. */

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#include "robot_service/rs_context_api.h"

#ifdef __cplusplus
#include <vector>
#endif

/* The output of rs_inverse_kin_closed_form: the first eight solutions and
 * how many the controller found (count may exceed 8). */
typedef struct rs_ik_solution_set {
  ZUDIRO_RS_T(wayPoint_S) solutions[8];
  int count;
} rs_ik_solution_set;

/* The input of rs_tool_calibration: the first positionPointCount (0 to 4)
 * position points and the first orientationPointCount (0 to 3) orientation
 * points are used; method holds a ToolKinematicsOriCalibrateMathod. */
typedef struct rs_tool_calibration_points {
  int positionPointCount;
  ZUDIRO_RS_T(wayPoint_S) positionPoints[4];
  int orientationPointCount;
  ZUDIRO_RS_T(wayPoint_S) orientationPoints[3];
  int method;
} rs_tool_calibration_points;

/* The most rows rs_append_offline_track_waypoint takes at once. */
enum { RS_OFFLINE_TRACK_MAX_ROWS = 3000 };

#ifdef __cplusplus
extern "C" {
#endif

/* ---- offline track, position streaming, identification -------------------- */

/* Appends one waypoint per row (its forward kinematics through
 * rs_forward_kin) to the context's offline track. 1003 without a request for
 * a count above 3000 or below 0; rows may be null for a count of 0 (an empty
 * append). A row whose kinematics fails ends the call with that row's code
 * and nothing appended. */
ZUDIRO_API int rs_append_offline_track_waypoint(uint16_t handle, const double (*rows)[6],
                                                int count);
/* Appends the track file at path (robotServiceOfflineTrackWaypointAppend). */
ZUDIRO_API int rs_append_offline_track_file(uint16_t handle, const char* path);
/* Empties the track and frees the controller's path buffer. */
ZUDIRO_API int rs_clear_offline_track(uint16_t handle);
/* Plays the track through the controller's path buffer; blocks until the
 * buffer is valid (at most about 60 s). */
ZUDIRO_API int rs_startup_offline_track(uint16_t handle);
/* Stops the motion (robotMoveStop); 0. */
ZUDIRO_API int rs_stop_offline_track(uint16_t handle);
/* Streams the joint angles of the rows as servo targets, in order. Each row
 * first goes through forward kinematics; a row whose kinematics fails ends
 * the call with its code before anything is streamed. rows may be null for a
 * count of 0 or below (nothing streamed, 0). */
ZUDIRO_API int rs_set_waypoints_to_canbus(uint16_t handle, const double (*rows)[6], int count);
/* One servo target of six joint angles; a null pointer is passed on (the
 * service answers -1 without a request). */
ZUDIRO_API int rs_set_waypoint_to_canbus(uint16_t handle, double* jointAngles);
/* Switch the streaming of rs_set_waypoints_to_canbus on and off. 0. */
ZUDIRO_API int rs_enter_tcp2canbus_mode(uint16_t handle);
ZUDIRO_API int rs_leave_tcp2canbus_mode(uint16_t handle);
/* Not available: 30000 (kind and count are widened with their sign). */
ZUDIRO_API int rs_startup_excit_traj_track(uint16_t handle, const char* path, int8_t kind,
                                           int8_t count);
/* Accepted without effect: 0. values is not read and may be null. */
ZUDIRO_API int rs_set_reduce_para(uint16_t handle, double ratio, const double* values, int count);

/* ---- kinematics, frames and calibrations ---------------------------------- */

/* The flange waypoint of six joint angles (robotServiceRobotFk, count 6);
 * waypoint unchanged on a failure. */
ZUDIRO_API int rs_forward_kin(uint16_t handle, const double* jointAngles,
                              ZUDIRO_RS_T(wayPoint_S) * waypoint);
/* The solution nearest six reference joint angles. */
ZUDIRO_API int rs_inverse_kin(uint16_t handle, const double* referenceJoints,
                              const ZUDIRO_RS_T(Pos) * position,
                              const ZUDIRO_RS_T(Ori) * orientation,
                              ZUDIRO_RS_T(wayPoint_S) * waypoint);
/* All solutions: on 0 the first min(n, 8) go to solutions and n to count;
 * any other answer leaves the set unwritten. */
ZUDIRO_API int rs_inverse_kin_closed_form(uint16_t handle, const ZUDIRO_RS_T(Pos) * position,
                                          const ZUDIRO_RS_T(Ori) * orientation,
                                          rs_ik_solution_set* set);
/* Local rotation conversions; 0. */
ZUDIRO_API int rs_rpy_to_quaternion(uint16_t handle, const ZUDIRO_RS_T(Rpy) * rpy,
                                    ZUDIRO_RS_T(Ori) * orientation);
ZUDIRO_API int rs_quaternion_to_rpy(uint16_t handle, const ZUDIRO_RS_T(Ori) * orientation,
                                    ZUDIRO_RS_T(Rpy) * rpy);
/* A flange pose in the base frame to the tool-point pose in the frame
 * (baseToUserCoordinate) and back (userToBaseCoordinate). */
ZUDIRO_API int rs_base_to_user(uint16_t handle, const ZUDIRO_RS_T(Pos) * position,
                               const ZUDIRO_RS_T(Ori) * orientation,
                               const ZUDIRO_RS_T(CoordCalibrateByJointAngleAndTool) * frame,
                               const ZUDIRO_RS_T(ToolInEndDesc) * tool,
                               ZUDIRO_RS_T(Pos) * outPosition, ZUDIRO_RS_T(Ori) * outOrientation);
ZUDIRO_API int rs_user_to_base(uint16_t handle, const ZUDIRO_RS_T(Pos) * position,
                               const ZUDIRO_RS_T(Ori) * orientation,
                               const ZUDIRO_RS_T(CoordCalibrateByJointAngleAndTool) * frame,
                               const ZUDIRO_RS_T(ToolInEndDesc) * tool,
                               ZUDIRO_RS_T(Pos) * outPosition, ZUDIRO_RS_T(Ori) * outOrientation);
/* The tool point of a flange pose, in the base frame. */
ZUDIRO_API int rs_base_to_base_additional_tool(uint16_t handle, const ZUDIRO_RS_T(Pos) * position,
                                               const ZUDIRO_RS_T(Ori) * orientation,
                                               const ZUDIRO_RS_T(ToolInEndDesc) * tool,
                                               ZUDIRO_RS_T(Pos) * outPosition,
                                               ZUDIRO_RS_T(Ori) * outOrientation);
/* The user frame of three taught points: position (3), rotation (9,
 * row-major) and origin (3) (robotServiceUserCoordinateCalibration). */
ZUDIRO_API int rs_user_coord_calibrate(uint16_t handle,
                                       const ZUDIRO_RS_T(CoordCalibrateByJointAngleAndTool) * frame,
                                       double* position, double* rotation, double* origin);
/* Whether the frame's three taught points define a frame. */
ZUDIRO_API int rs_check_user_coord(uint16_t handle,
                                   const ZUDIRO_RS_T(CoordCalibrateByJointAngleAndTool) * frame);
/* The tool identified from the used points (robotServiceToolCalibration).
 * 1003 without a request for more than 4 position or 3 orientation points;
 * a count of 0 or below uses none. */
ZUDIRO_API int rs_tool_calibration(uint16_t handle, const rs_tool_calibration_points* points,
                                   ZUDIRO_RS_T(ToolInEndDesc) * tool);

/* ---- result texts ---------------------------------------------------------- */

/* The text of a service result code, "" for a code without one. The handle
 * need not name a context. The text has static storage: the pointer stays
 * valid and the same for the code as long as the process runs. */
ZUDIRO_API const char* rs_get_error_information_by_errcode(uint16_t handle, int code);

#ifdef __cplusplus
/* C++ only (the list is a std::vector): 0 when the identification results
 * were read, else 1; also 1 for an unknown handle or a null list. The
 * service offers none: 1, the list unchanged. */
ZUDIRO_API int rs_get_dynidentify_results(uint16_t handle, std::vector<int>* results);
#endif

#ifdef __cplusplus
}
#endif

#endif /* ZUDIRO_ROBOT_SERVICE_RS_KIN_API_H */
