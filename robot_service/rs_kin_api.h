#ifndef ZUDIRO_ROBOT_SERVICE_RS_KIN_API_H
#define ZUDIRO_ROBOT_SERVICE_RS_KIN_API_H

/// \file
/// rs_ functions of the offline track, position streaming, the identification
/// placeholders, kinematics, frames and calibrations, and the result texts.
///
/// Valid C11 and C++17; conventions of rs_api.h: the handle is looked up
/// first (1002 when no context has it, nothing done), then a null required
/// pointer answers 1003 without a request; otherwise the answer of the
/// service operation named below (see service_interface.h). Every pointer is
/// required unless its comment says otherwise. No exception leaves.

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#include "robot_service/rs_context_api.h"

#ifdef __cplusplus
#include <vector>
#endif

/// The output of rs_inverse_kin_closed_form: the first eight solutions and
/// how many the controller found (count may exceed 8).
typedef struct rs_ik_solution_set {
  ZUDIRO_RS_T(wayPoint_S) solutions[8];  ///< The first eight solutions, in the controller's order.
  int count;                             ///< How many solutions the controller found.
} rs_ik_solution_set;

/// The input of rs_tool_calibration: the first positionPointCount (0 to 4)
/// position points and the first orientationPointCount (0 to 3) orientation
/// points are used; method holds a ToolKinematicsOriCalibrateMathod.
typedef struct rs_tool_calibration_points {
  int positionPointCount;                        ///< How many position points are used, 0 to 4.
  ZUDIRO_RS_T(wayPoint_S) positionPoints[4];     ///< The position points.
  int orientationPointCount;                     ///< How many orientation points are used, 0 to 3.
  ZUDIRO_RS_T(wayPoint_S) orientationPoints[3];  ///< The orientation points.
  int method;                                    ///< A ToolKinematicsOriCalibrateMathod.
} rs_tool_calibration_points;

/// The most rows rs_append_offline_track_waypoint takes at once.
enum { RS_OFFLINE_TRACK_MAX_ROWS = 3000 };

#ifdef __cplusplus
extern "C" {
#endif

/* ---- offline track, position streaming, identification -------------------- */

/// Appends one waypoint per row of six joint angles (radians) to the context's offline track.
/// Each row's pose comes from rs_forward_kin. 0; 1003 without a request for a count above
/// 3000 or below 0; rows may be null for a count of 0 (an empty append). A row whose
/// kinematics fails ends the call with that row's code and nothing appended. 1002.
ZUDIRO_API int rs_append_offline_track_waypoint(uint16_t handle, const double (*rows)[6],
                                                int count);
/// Appends the track file at path to the offline track of the context handle.
/// One waypoint of six joint angles per line (robotServiceOfflineTrackWaypointAppend):
/// 0; 10001 for a file without lines; 10002 when it cannot be opened or read; 1002; 1003.
ZUDIRO_API int rs_append_offline_track_file(uint16_t handle, const char* path);
/// Empties the offline track of the context handle and frees the controller's path buffer.
/// 0, a mapped code (the track empty all the same) or 1002.
ZUDIRO_API int rs_clear_offline_track(uint16_t handle);
/// Plays the offline track of the context handle through the controller's path buffer.
/// Blocks until the buffer is valid (at most about 60 s, then 10001 without a move);
/// does not wait for the move to end. 0, 10001, a mapped code or 1002.
ZUDIRO_API int rs_startup_offline_track(uint16_t handle);
/// Stops the motion of the offline track of the context handle (robotMoveStop). 0 or 1002.
ZUDIRO_API int rs_stop_offline_track(uint16_t handle);
/// Streams rows of six joint angles (radians) to the context's robot as servo targets.
/// In order and without pause. Each row first goes through forward kinematics; a row
/// whose kinematics fails ends the call with its code before anything is streamed. rows
/// may be null for a count of 0 or below (nothing streamed, 0). The first servo answer
/// other than 0 ends it; 0 once the streaming mode is switched off. 1002; 1003.
ZUDIRO_API int rs_set_waypoints_to_canbus(uint16_t handle, const double (*rows)[6], int count);
/// Sends one servo target of six joint angles (radians) to the context's robot.
/// The controller's answer or a mapped code; a null pointer is passed on (the service
/// answers -1 without a request); 1002.
ZUDIRO_API int rs_set_waypoint_to_canbus(uint16_t handle, double* jointAngles);
/* Switch the streaming of rs_set_waypoints_to_canbus on and off. 0. */
/// Switches the streaming mode of the context handle on (it is on at first). 0 or 1002.
ZUDIRO_API int rs_enter_tcp2canbus_mode(uint16_t handle);
/// Switches the streaming mode off: a running stream stops after its waypoint. 0 or 1002.
ZUDIRO_API int rs_leave_tcp2canbus_mode(uint16_t handle);
/// Would run a dynamics excitation trajectory; not available: 30000, or 1002.
/// kind and count are widened with their sign; nothing is read.
ZUDIRO_API int rs_startup_excit_traj_track(uint16_t handle, const char* path, int8_t kind,
                                           int8_t count);
/// Accepted without effect: 0, or 1002. values is not read and may be null.
ZUDIRO_API int rs_set_reduce_para(uint16_t handle, double ratio, const double* values, int count);

/* ---- kinematics, frames and calibrations ---------------------------------- */

/// Asks the context's controller for the flange waypoint of six joint angles (radians).
/// robotServiceRobotFk with count 6: 0, 10011 when the controller reports a failure, a
/// mapped code, 1002, 1003; waypoint unchanged on a failure.
ZUDIRO_API int rs_forward_kin(uint16_t handle, const double* jointAngles,
                              ZUDIRO_RS_T(wayPoint_S) * waypoint);
/// Asks the context's controller for the joint solution of a flange pose nearest six angles.
/// Reference angles in radians, position in metres (robotServiceRobotIk): the
/// controller's code, 10010 for a short answer, a mapped code, 1002, 1003.
ZUDIRO_API int rs_inverse_kin(uint16_t handle, const double* referenceJoints,
                              const ZUDIRO_RS_T(Pos) * position,
                              const ZUDIRO_RS_T(Ori) * orientation,
                              ZUDIRO_RS_T(wayPoint_S) * waypoint);
/// Asks the context's controller for every joint solution of a flange pose.
/// On 0 the first min(n, 8) go to solutions and n to count; any other answer (the
/// controller's code, a mapped code, 1002, 1003) leaves the set unwritten.
ZUDIRO_API int rs_inverse_kin_closed_form(uint16_t handle, const ZUDIRO_RS_T(Pos) * position,
                                          const ZUDIRO_RS_T(Ori) * orientation,
                                          rs_ik_solution_set* set);
/// Converts roll, pitch, yaw (radians) to a unit quaternion; local. 0, 1002 or 1003.
ZUDIRO_API int rs_rpy_to_quaternion(uint16_t handle, const ZUDIRO_RS_T(Rpy) * rpy,
                                    ZUDIRO_RS_T(Ori) * orientation);
/// Converts a quaternion to roll, pitch, yaw (radians, single precision); local.
/// 0, 1002 or 1003.
ZUDIRO_API int rs_quaternion_to_rpy(uint16_t handle, const ZUDIRO_RS_T(Ori) * orientation,
                                    ZUDIRO_RS_T(Rpy) * rpy);
/// Converts a flange pose in the base frame to the tool-point pose in the frame.
/// baseToUserCoordinate on the context handle's service: 0, 10002 for an unsupported
/// frame type, a frame-calibration failure, a mapped code, 1002, 1003.
ZUDIRO_API int rs_base_to_user(uint16_t handle, const ZUDIRO_RS_T(Pos) * position,
                               const ZUDIRO_RS_T(Ori) * orientation,
                               const ZUDIRO_RS_T(CoordCalibrateByJointAngleAndTool) * frame,
                               const ZUDIRO_RS_T(ToolInEndDesc) * tool,
                               ZUDIRO_RS_T(Pos) * outPosition, ZUDIRO_RS_T(Ori) * outOrientation);
/// Converts a tool-point pose in the frame to the flange pose in the base frame.
/// userToBaseCoordinate on the context handle's service: 0, 10002 for a frame type
/// other than 0 and 2, a frame-calibration failure, a mapped code, 1002, 1003.
ZUDIRO_API int rs_user_to_base(uint16_t handle, const ZUDIRO_RS_T(Pos) * position,
                               const ZUDIRO_RS_T(Ori) * orientation,
                               const ZUDIRO_RS_T(CoordCalibrateByJointAngleAndTool) * frame,
                               const ZUDIRO_RS_T(ToolInEndDesc) * tool,
                               ZUDIRO_RS_T(Pos) * outPosition, ZUDIRO_RS_T(Ori) * outOrientation);
/// Computes the tool point's pose in the base frame from a flange pose; local.
/// baseToBaseAdditionalTool: 0, 1002 or 1003.
ZUDIRO_API int rs_base_to_base_additional_tool(uint16_t handle, const ZUDIRO_RS_T(Pos) * position,
                                               const ZUDIRO_RS_T(Ori) * orientation,
                                               const ZUDIRO_RS_T(ToolInEndDesc) * tool,
                                               ZUDIRO_RS_T(Pos) * outPosition,
                                               ZUDIRO_RS_T(Ori) * outOrientation);
/// Calibrates the user frame of three taught points on the context handle's service.
/// Writes position (3), rotation (9, row-major) and origin (3), metres
/// (robotServiceUserCoordinateCalibration): 0, 10002, 10010, 10011, 10015, a mapped code,
/// 1002, 1003.
ZUDIRO_API int rs_user_coord_calibrate(uint16_t handle,
                                       const ZUDIRO_RS_T(CoordCalibrateByJointAngleAndTool) * frame,
                                       double* position, double* rotation, double* origin);
/// Checks that the frame's three taught points define a user frame: 0 when they do.
/// Else 10002 (not a user frame), 10010, 10011, 10015 or a mapped code; 1002, 1003.
ZUDIRO_API int rs_check_user_coord(uint16_t handle,
                                   const ZUDIRO_RS_T(CoordCalibrateByJointAngleAndTool) * frame);
/// Identifies the tool from the used calibration points (robotServiceToolCalibration).
/// The controller's identification code, 10002, 10010, a mapped code; 1003 without a
/// request for more than 4 position or 3 orientation points (a count of 0 or below uses
/// none); 1002.
ZUDIRO_API int rs_tool_calibration(uint16_t handle, const rs_tool_calibration_points* points,
                                   ZUDIRO_RS_T(ToolInEndDesc) * tool);

/* ---- result texts ---------------------------------------------------------- */

/// Returns the text of a service result code, "" for a code without one.
/// The handle need not name a context. The text has static storage: the pointer stays
/// valid and the same for the code as long as the process runs.
ZUDIRO_API const char* rs_get_error_information_by_errcode(uint16_t handle, int code);

#ifdef __cplusplus
/// Would read the dynamics identification results; not available: 1, list unchanged.
/// C++ only (the list is a std::vector): 0 when the results were read, else 1; also 1
/// for an unknown handle or a null list.
ZUDIRO_API int rs_get_dynidentify_results(uint16_t handle, std::vector<int>* results);
#endif

#ifdef __cplusplus
}
#endif

#endif /* ZUDIRO_ROBOT_SERVICE_RS_KIN_API_H */
