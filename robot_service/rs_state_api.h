#ifndef ZUDIRO_ROBOT_SERVICE_RS_STATE_API_H
#define ZUDIRO_ROBOT_SERVICE_RS_STATE_API_H

/* The rs_ functions of the robot's state, program run control, joint data,
 * diagnosis, safety, regulate-speed mode and parameter caches. Valid C11 and
 * C++17; include robot_service/rs_api.h, which includes this file.
 *
 * Unless stated: the first argument is the context handle; 1002 when no
 * context has it (nothing done); 1003 when a pointer argument is null (after
 * the handle lookup, nothing done); otherwise the service operation's result
 * (see service_interface.h): 0, a mapped failure code (10004 when the
 * connection is gone or the context never logged in), 30000 for an
 * operation the service does not support. Outputs are written only where the
 * service writes them; a failed read leaves them as the caller had them. */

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

/* 0 stopped, 1 running, 2 paused (the service's RobotState, not the remote
 * API's). */
ZUDIRO_API int rs_get_robot_state(uint16_t handle, ZUDIRO_RS_T(RobotState) * state);
ZUDIRO_API int rs_get_work_mode(uint16_t handle, ZUDIRO_RS_T(RobotWorkMode) * mode);
/* 0 whatever the controller answers; a mode other than 0 or 1 sends nothing. */
ZUDIRO_API int rs_set_work_mode(uint16_t handle, ZUDIRO_RS_T(RobotWorkMode) mode);
ZUDIRO_API int rs_get_collision_class(uint16_t handle, int* level);
/* 0 whatever the controller answers. */
ZUDIRO_API int rs_set_collision_class(uint16_t handle, int level);
/* rs_set_collision_class with a | (b << 5), shifted as unsigned bits: any b
 * is valid, b = 1 adds 32. */
ZUDIRO_API int rs_set_collision_class2(uint16_t handle, int a, int b);
/* Releases a protective stop: the controller's answer. */
ZUDIRO_API int rs_collision_recover(uint16_t handle);
/* false only when the controller reports the arm disconnected. */
ZUDIRO_API int rs_is_have_real_robot(uint16_t handle, bool* exists);
/* 0 starts, 1 stops the controller's program (its answer); other values -1
 * without a request. */
ZUDIRO_API int rs_set_robot_pelk_stop(uint16_t handle, uint8_t command);
/* Start / stop the program: 0 when the controller answered 0, else 1 (also
 * for an unknown handle and for any failure). */
ZUDIRO_API int rs_project_startup(uint16_t handle);
ZUDIRO_API int rs_project_stop(uint16_t handle);
/* Stop the program: the controller's answer. */
ZUDIRO_API int rs_set_client_status_stop(uint16_t handle);
/* -1 without a request: the service has no "run" command. */
ZUDIRO_API int rs_set_client_status_run(uint16_t handle);
/* Pause / resume the program: the controller's answer. */
ZUDIRO_API int rs_set_client_status_pause(uint16_t handle);
ZUDIRO_API int rs_set_client_status_continue(uint16_t handle);

/* ---- joint data, diagnosis, device ---------------------------------------- */

/* The flange waypoint of the current joint angles; 10006 when they cannot
 * be read. */
ZUDIRO_API int rs_get_current_waypoint(uint16_t handle, ZUDIRO_RS_T(wayPoint_S) * waypoint);
/* Fills six packed records (unscaled; spare untouched). A null array answers
 * -1 without a request (not 1003). */
ZUDIRO_API int rs_get_joint_status(uint16_t handle, ZUDIRO_RS_T(JointStatus) * status);
/* Fields written as they arrive; endSpeed untouched. */
ZUDIRO_API int rs_get_diagnosis_info(uint16_t handle, ZUDIRO_RS_T(RobotDiagnosis) * diagnosis);
/* The endSpeed of a diagnosis into a zeroed record, which the diagnosis does
 * not fill: 0.0 after a successful diagnosis, untouched on a failure. */
ZUDIRO_API int rs_get_robot_end_speed(uint16_t handle, float* speed);
ZUDIRO_API int rs_get_device_info(uint16_t handle, ZUDIRO_RS_T(RobotDevInfo) * info);
/* Unsupported: 30000; the pointer is not read (null is fine). */
ZUDIRO_API int rs_get_realtime_force_data(uint16_t handle, double* data);

/* ---- safety, regulate-speed mode -------------------------------------------- */

/* Unsupported: 30000, record untouched. */
ZUDIRO_API int rs_get_robot_safety_config(uint16_t handle, ZUDIRO_RS_T(RobotSafetyConfig) * config);
/* Sends the limits and the operational mode; 0 whatever the controller
 * answers. */
ZUDIRO_API int rs_set_robot_safety_config(uint16_t handle,
                                          const ZUDIRO_RS_T(RobotSafetyConfig) * config);
/* Unsupported: 30000, record untouched. */
ZUDIRO_API int rs_get_robot_safety_status(uint16_t handle, ZUDIRO_RS_T(PelkSafetyStatus) * status);
/* false: 0, nothing sent. true: scales the speed fraction by the first
 * joint's speed against the kept reference speed: 0, or 10002 when that
 * speed is above it. */
ZUDIRO_API int rs_enable_regulate_speed_mode(uint16_t handle, bool enable);
/* The kept record, byte for byte; no request. 0. */
ZUDIRO_API int rs_get_regulate_speed_param(uint16_t handle,
                                           ZUDIRO_RS_T(RegulateSpeedModeParamConfig_t) * param);
ZUDIRO_API int rs_set_regulate_speed_param(uint16_t handle,
                                           const ZUDIRO_RS_T(RegulateSpeedModeParamConfig_t) *
                                               param);

/* ---- parameter caches, accepted and unsupported operations (no request) ---- */

/* Keeps the six (min, max) pairs, joint 1 first (the flag is not kept), and
 * answers 10001 all the same. */
ZUDIRO_API int rs_set_robot_joint_motion_range(uint16_t handle, const double (*pairs)[2],
                                               bool enable);
/* Writes true. 0. */
ZUDIRO_API int rs_get_socket_status(uint16_t handle, bool* status);
/* Unsupported: 30000, record untouched. */
ZUDIRO_API int rs_get_gravity_component(uint16_t handle,
                                        ZUDIRO_RS_T(RobotGravityComponent) * gravity);
/* Accepted without effect: 0; 1 for an unknown handle. */
ZUDIRO_API int rs_exit_reduce_mode(uint16_t handle);
ZUDIRO_API int rs_enter_reduce_mode(uint16_t handle);
/* Cached records, copied whole. 0, except the base-parameter setter: 30000
 * after storing. */
ZUDIRO_API int rs_get_robot_joints_parameter(uint16_t handle,
                                             ZUDIRO_RS_T(RobotJointsParameter) * param);
ZUDIRO_API int rs_set_robot_joints_parameter(uint16_t handle,
                                             const ZUDIRO_RS_T(RobotJointsParameter) * param);
ZUDIRO_API int rs_get_robot_base_parameters(uint16_t handle,
                                            ZUDIRO_RS_T(RobotBaseParameters) * param);
ZUDIRO_API int rs_set_robot_base_parameters(uint16_t handle,
                                            const ZUDIRO_RS_T(RobotBaseParameters) * param);
/* The index is not read. */
ZUDIRO_API int rs_get_robot_recognition_param(uint16_t handle, int index,
                                              ZUDIRO_RS_T(RobotRecongnitionParam) * param);
ZUDIRO_API int rs_set_robot_recognition_param(uint16_t handle,
                                              const ZUDIRO_RS_T(RobotRecongnitionParam) * param);
/* Unsupported: 30000, outputs untouched. */
ZUDIRO_API int rs_get_robot_refresh_robot_arm_paramter(uint16_t handle);
ZUDIRO_API int rs_enable_force_control_mode(uint16_t handle, bool enable);
ZUDIRO_API int rs_set_force_control_mode_explore_force_param(uint16_t handle, double force,
                                                             double distance);
ZUDIRO_API int rs_get_force_control_mode_explore_force_param(uint16_t handle, double* force,
                                                             double* distance);
ZUDIRO_API int rs_move_cached_track(uint16_t handle);
/* path, tool and waypoint are required; the reference joints are not read. */
ZUDIRO_API int rs_parse_roadpoint_file_and_cache_result(uint16_t handle, const char* path,
                                                        const double* referenceJoints,
                                                        ZUDIRO_RS_T(ToolInEndDesc) * tool,
                                                        ZUDIRO_RS_T(wayPoint_S) * waypoint);
/* On 0, copies the first min(n, capacity) of the n waypoints into the array
 * and writes that number to count. path, tool, waypoints and count are
 * required; a negative capacity answers 1003 without a call. */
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
