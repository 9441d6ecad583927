#ifndef ZUDIRO_ROBOT_SERVICE_RS_STATE_API_H
#define ZUDIRO_ROBOT_SERVICE_RS_STATE_API_H

/// \file
/// The rs_ functions of the robot's state, program run control, joint data,
/// diagnosis, safety, regulate-speed mode and parameter caches. Valid C11 and
/// C++17; include robot_service/rs_api.h, which includes this file.
///
/// Unless stated: the first argument is the context handle; 1002 when no
/// context has it (nothing done); 1003 when a pointer argument is null (after
/// the handle lookup, nothing done); otherwise the service operation's result
/// (see service_interface.h): 0, a mapped failure code (10004 when the
/// connection is gone or the context never logged in), 30000 for an
/// operation the service does not support. Outputs are written only where the
/// service writes them; a failed read leaves them as the caller had them.

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#include "robot_service/rs_context_api.h"
#include "robot_service/rs_safety_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- program runner, work mode, collision ----------------------------------- */

/// Writes whether the controller's program runs: 0 stopped, 1 running, 2 paused.
/// The service's RobotState, not the remote API's. 0, a mapped code, 1002, 1003.
ZUDIRO_API int rs_get_robot_state(uint16_t handle, ZUDIRO_RS_T(RobotState) * state);
/// Writes whether the context's controller simulates the arm (0) or drives the real one (1).
/// 0, a mapped code, 1002, 1003.
ZUDIRO_API int rs_get_work_mode(uint16_t handle, ZUDIRO_RS_T(RobotWorkMode) * mode);
/// Switches the context's controller to simulation (0) or the real arm (1).
/// 0 whatever the controller answers; a mode other than 0 or 1 sends nothing; a mapped
/// code; 1002.
ZUDIRO_API int rs_set_work_mode(uint16_t handle, ZUDIRO_RS_T(RobotWorkMode) mode);
/// Asks the context's controller for its collision level and writes it (also kept).
/// 0, a mapped code, 1002, 1003.
ZUDIRO_API int rs_get_collision_class(uint16_t handle, int* level);
/// Sets the collision level of the context's controller (kept first, then sent).
/// 0 whatever the controller answers; a mapped code; 1002.
ZUDIRO_API int rs_set_collision_class(uint16_t handle, int level);
/// Sets the collision level a | (b << 5) through rs_set_collision_class.
/// Shifted as unsigned bits: any b is valid, b = 1 adds 32. Codes as there.
ZUDIRO_API int rs_set_collision_class2(uint16_t handle, int a, int b);
/// Releases a protective stop of the context's robot: the controller's answer.
/// A mapped code; 1002.
ZUDIRO_API int rs_collision_recover(uint16_t handle);
/// Writes whether an arm is present: false only when the controller reports it disconnected.
/// 0, a mapped code, 1002, 1003.
ZUDIRO_API int rs_is_have_real_robot(uint16_t handle, bool* exists);
/// Starts (0) or stops (1) the controller's program of the context handle: its answer.
/// Other values -1 without a request; a mapped code; 1002.
ZUDIRO_API int rs_set_robot_pelk_stop(uint16_t handle, uint8_t command);
/// Starts the controller's program: 0 when the controller answered 0, else 1.
/// Also 1 for an unknown handle and for any failure.
ZUDIRO_API int rs_project_startup(uint16_t handle);
/// Stops the controller's program: 0 when the controller answered 0, else 1.
/// Also 1 for an unknown handle and for any failure.
ZUDIRO_API int rs_project_stop(uint16_t handle);
/// Stops the controller's program of the context handle: its answer, a mapped code, 1002.
ZUDIRO_API int rs_set_client_status_stop(uint16_t handle);
/// Answers -1 without a request: the service has no "run" command (1002 unknown handle).
ZUDIRO_API int rs_set_client_status_run(uint16_t handle);
/// Pauses the controller's program of the context handle: its answer, a mapped code, 1002.
ZUDIRO_API int rs_set_client_status_pause(uint16_t handle);
/// Resumes the controller's program of the context handle: its answer, a mapped code, 1002.
ZUDIRO_API int rs_set_client_status_continue(uint16_t handle);

/* ---- joint data, diagnosis, device ---------------------------------------- */

/// Writes the flange waypoint of the current joint angles of the context's robot.
/// 0; 10006 when the angles cannot be read; 10011; a mapped code; 1002; 1003.
ZUDIRO_API int rs_get_current_waypoint(uint16_t handle, ZUDIRO_RS_T(wayPoint_S) * waypoint);
/// Fills six packed JointStatus records with the controller's values, joint 1 first.
/// Unscaled; spare untouched. A null array answers -1 without a request (not 1003); a
/// mapped code; 1002.
ZUDIRO_API int rs_get_joint_status(uint16_t handle, ZUDIRO_RS_T(JointStatus) * status);
/// Fills the diagnosis record of the context's robot, fields written as they arrive.
/// endSpeed untouched. 0, 10010, a mapped code, 1002, 1003.
ZUDIRO_API int rs_get_diagnosis_info(uint16_t handle, ZUDIRO_RS_T(RobotDiagnosis) * diagnosis);
/// Writes the endSpeed of a diagnosis into a zeroed record, which the diagnosis does not fill.
/// So 0.0 after a successful diagnosis, untouched on a failure. 0, a mapped code, 1002,
/// 1003.
ZUDIRO_API int rs_get_robot_end_speed(uint16_t handle, float* speed);
/// Fills the device information (robot type, joint and tool versions) of the context's robot.
/// 0, a mapped code, 1002, 1003.
ZUDIRO_API int rs_get_device_info(uint16_t handle, ZUDIRO_RS_T(RobotDevInfo) * info);
/// Would read the real-time force data; unsupported (30000); 1002 for an unknown handle.
/// The pointer is not read (null is fine).
ZUDIRO_API int rs_get_realtime_force_data(uint16_t handle, double* data);

/* ---- safety, regulate-speed mode -------------------------------------------- */

/// Would read the safety configuration; unsupported (30000), record untouched; 1002; 1003.
ZUDIRO_API int rs_get_robot_safety_config(uint16_t handle, ZUDIRO_RS_T(RobotSafetyConfig) * config);
/// Sends the safety limits and the operational mode to the context's controller.
/// 0 whatever the controller answers; a mapped code; 1002; 1003.
ZUDIRO_API int rs_set_robot_safety_config(uint16_t handle,
                                          const ZUDIRO_RS_T(RobotSafetyConfig) * config);
/// Would read the safety status; unsupported (30000), record untouched; 1002; 1003.
ZUDIRO_API int rs_get_robot_safety_status(uint16_t handle, ZUDIRO_RS_T(PelkSafetyStatus) * status);
/// Scales the speed once by the first joint's speed over the kept reference speed (true).
/// false: 0, nothing sent. true: 0, or 10002 when that speed is above the reference (or
/// the fraction is not finite), 10010, a mapped code; 1002.
ZUDIRO_API int rs_enable_regulate_speed_mode(uint16_t handle, bool enable);
/* The kept record, byte for byte; no request. 0. */
/// Copies out the kept regulate-speed parameters of the context handle. 0, 1002, 1003.
ZUDIRO_API int rs_get_regulate_speed_param(uint16_t handle,
                                           ZUDIRO_RS_T(RegulateSpeedModeParamConfig_t) * param);
/// Keeps the regulate-speed parameters of the context handle. 0, 1002, 1003.
ZUDIRO_API int rs_set_regulate_speed_param(uint16_t handle,
                                           const ZUDIRO_RS_T(RegulateSpeedModeParamConfig_t) *
                                               param);

/* ---- parameter caches, accepted and unsupported operations (no request) ---- */

/// Keeps six (min, max) joint ranges, joint 1 first, and answers 10001 all the same.
/// The flag is not kept and the controller is not told; 1002; 1003.
ZUDIRO_API int rs_set_robot_joint_motion_range(uint16_t handle, const double (*pairs)[2],
                                               bool enable);
/// Writes true as the communication status, without asking the controller. 0, 1002, 1003.
ZUDIRO_API int rs_get_socket_status(uint16_t handle, bool* status);
/// Would read the gravity component; unsupported (30000), record untouched; 1002; 1003.
ZUDIRO_API int rs_get_gravity_component(uint16_t handle,
                                        ZUDIRO_RS_T(RobotGravityComponent) * gravity);
/// Would leave the reduced mode; accepted without effect: 0; 1 for an unknown handle.
ZUDIRO_API int rs_exit_reduce_mode(uint16_t handle);
/// Would enter the reduced mode; accepted without effect: 0; 1 for an unknown handle.
ZUDIRO_API int rs_enter_reduce_mode(uint16_t handle);
/* Cached records, copied whole. 0, except the base-parameter setter: 30000
 * after storing. */
/// Copies out the kept joints parameter record of the context handle. 0, 1002, 1003.
ZUDIRO_API int rs_get_robot_joints_parameter(uint16_t handle,
                                             ZUDIRO_RS_T(RobotJointsParameter) * param);
/// Keeps the joints parameter record of the context handle. 0, 1002, 1003.
ZUDIRO_API int rs_set_robot_joints_parameter(uint16_t handle,
                                             const ZUDIRO_RS_T(RobotJointsParameter) * param);
/// Copies out the kept base parameter record of the context handle. 0, 1002, 1003.
ZUDIRO_API int rs_get_robot_base_parameters(uint16_t handle,
                                            ZUDIRO_RS_T(RobotBaseParameters) * param);
/// Keeps the base parameter record of the context handle, then answers 30000; 1002, 1003.
ZUDIRO_API int rs_set_robot_base_parameters(uint16_t handle,
                                            const ZUDIRO_RS_T(RobotBaseParameters) * param);
/// Copies out the kept recognition parameter record; index is not read. 0, 1002, 1003.
ZUDIRO_API int rs_get_robot_recognition_param(uint16_t handle, int index,
                                              ZUDIRO_RS_T(RobotRecongnitionParam) * param);
/// Keeps the recognition parameter record of the context handle. 0, 1002, 1003.
ZUDIRO_API int rs_set_robot_recognition_param(uint16_t handle,
                                              const ZUDIRO_RS_T(RobotRecongnitionParam) * param);
/* Unsupported: 30000, outputs untouched. */
/// Would refresh the arm parameters; unsupported (30000); 1002 for an unknown handle.
ZUDIRO_API int rs_get_robot_refresh_robot_arm_paramter(uint16_t handle);
/// Would switch the force-control mode on or off; unsupported (30000); 1002 unknown handle.
ZUDIRO_API int rs_enable_force_control_mode(uint16_t handle, bool enable);
/// Would set the explore-force parameters; unsupported (30000); 1002 for an unknown handle.
ZUDIRO_API int rs_set_force_control_mode_explore_force_param(uint16_t handle, double force,
                                                             double distance);
/// Would read the explore-force parameters; unsupported (30000); 1002; 1003 for null.
ZUDIRO_API int rs_get_force_control_mode_explore_force_param(uint16_t handle, double* force,
                                                             double* distance);
/// Would run the cached track; unsupported (30000); 1002 for an unknown handle.
ZUDIRO_API int rs_move_cached_track(uint16_t handle);
/// Would parse a road-point file and cache the result; unsupported (30000); 1002; 1003.
/// path, tool and waypoint are required; the reference joints are not read.
ZUDIRO_API int rs_parse_roadpoint_file_and_cache_result(uint16_t handle, const char* path,
                                                        const double* referenceJoints,
                                                        ZUDIRO_RS_T(ToolInEndDesc) * tool,
                                                        ZUDIRO_RS_T(wayPoint_S) * waypoint);
/// Would turn a pose file into waypoints; unsupported (30000); 1002; 1003.
/// On 0 it would copy the first min(n, capacity) of the n waypoints into the array and
/// write that number to count. path, tool, waypoints and count are required; a negative
/// capacity answers 1003 without a call.
ZUDIRO_API int rs_parse_file_as_roadpoint_collection(uint16_t handle, const char* path,
                                                     ZUDIRO_RS_T(POSITION_ORIENTATION_TYPE) type,
                                                     const double* referenceJoints,
                                                     const ZUDIRO_RS_T(ToolInEndDesc) * tool,
                                                     ZUDIRO_RS_T(wayPoint_S) * waypoints,
                                                     int capacity, int* count);

#ifdef __cplusplus
}
#endif

#endif /* ZUDIRO_ROBOT_SERVICE_RS_STATE_API_H */
