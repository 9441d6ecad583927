#ifndef ZUDIRO_ROBOT_SERVICE_RS_MOVE_API_H
#define ZUDIRO_ROBOT_SERVICE_RS_MOVE_API_H

/* The rs_ functions for callbacks, the move profile, joint and line moves,
 * stops, teach moves, power and start-up. Each carries out one operation of
 * the context's service (service_interface.h says what it does).
 *
 * Valid C11 and C++17. Every function returns int; besides what a line
 * says, each answers 1002 for a handle that names no context (nothing done)
 * and 1003 for a null pointer argument that it needs (nothing done; the
 * callback functions and their void* arguments are not needed). Otherwise
 * the answer is the service operation's result. Thread-safety as rs_api.h
 * says. Joint arrays hold six angles in radians. */

#include "robot_service/rs_context_api.h"
#include "robot_service/rs_teach_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- callbacks and real-time pushes -------------------------------------- */

/* The callbacks run on the context's real-time thread; arg comes back
 * unchanged. A null function leaves the earlier registration in place: 0
 * (10002 for the log callback). */
ZUDIRO_API int rs_setcallback_realtime_joint_status(uint16_t handle,
                                                    ZUDIRO_RS_T(RealtimeJointStatusCallback) fn,
                                                    void* arg);
ZUDIRO_API int rs_setcallback_realtime_roadpoint(uint16_t handle,
                                                 ZUDIRO_RS_T(RealtimeRoadPointCallback) fn,
                                                 void* arg);
/* Kept; the service never calls it. */
ZUDIRO_API int rs_setcallback_realtime_end_speed(uint16_t handle,
                                                 ZUDIRO_RS_T(RealtimeEndSpeedCallback) fn,
                                                 void* arg);
ZUDIRO_API int rs_setcallback_robot_event(uint16_t handle, ZUDIRO_RS_T(RobotEventCallback) fn,
                                          void* arg);
ZUDIRO_API int rs_setcallback_movep_step_num(uint16_t handle,
                                             ZUDIRO_RS_T(MovepStepNumNotifyCallback) fn, void* arg);
/* The JSON-RPC client's log records, on the thread that writes them. */
ZUDIRO_API int rs_setcallback_robot_loginfo(uint16_t handle, ZUDIRO_RS_T(LogPrintCallback) fn,
                                            void* arg);
/* false removes the registered callback, true keeps it. 0. */
ZUDIRO_API int rs_enable_push_realtime_joint_status(uint16_t handle, bool enable);
ZUDIRO_API int rs_enable_push_realtime_roadpoint(uint16_t handle, bool enable);
ZUDIRO_API int rs_enable_push_realtime_end_speed(uint16_t handle, bool enable);

/* ---- move profile, waypoints and relative offset (no request) ------------ */

/* Resets the profile, the waypoints and the relative offset. 0. */
ZUDIRO_API int rs_init_global_move_profile(uint16_t handle);
/* Joint limits: 10018 when a |value| is above 180. */
ZUDIRO_API int rs_set_global_joint_maxacc(uint16_t handle,
                                          const ZUDIRO_RS_T(JointVelcAccParam) * limits);
ZUDIRO_API int rs_set_global_joint_maxvelc(uint16_t handle,
                                           const ZUDIRO_RS_T(JointVelcAccParam) * limits);
/* Getters write the kept value: 0. */
ZUDIRO_API int rs_get_global_joint_maxacc(uint16_t handle, ZUDIRO_RS_T(JointVelcAccParam) * limits);
ZUDIRO_API int rs_get_global_joint_maxvelc(uint16_t handle,
                                           ZUDIRO_RS_T(JointVelcAccParam) * limits);
/* End limits: 10018 when |value| is above 2.0. */
ZUDIRO_API int rs_set_global_end_max_line_acc(uint16_t handle, double value);
ZUDIRO_API int rs_set_global_end_max_line_velc(uint16_t handle, double value);
ZUDIRO_API int rs_set_global_end_max_angle_acc(uint16_t handle, double value);
ZUDIRO_API int rs_set_global_end_max_angle_velc(uint16_t handle, double value);
ZUDIRO_API int rs_get_global_end_max_line_acc(uint16_t handle, double* value);
ZUDIRO_API int rs_get_global_end_max_line_velc(uint16_t handle, double* value);
ZUDIRO_API int rs_get_global_end_max_angle_acc(uint16_t handle, double* value);
ZUDIRO_API int rs_get_global_end_max_angle_velc(uint16_t handle, double* value);
/* Keeps the radius in single precision: 0 for 0 < radius <= 0.05, else
 * 1003 with nothing kept (0 and NaN included). */
ZUDIRO_API int rs_set_blend_radius(uint16_t handle, double radius);
/* 0 for 1 to 1000 times, else 1003 with nothing kept. */
ZUDIRO_API int rs_set_circular_loop_times(uint16_t handle, int times);
ZUDIRO_API int rs_set_track_playback_cycle(uint16_t handle, double second);
/* Appends the waypoint of six joint angles (the controller's forward
 * kinematics): 0; 10001 when the kinematics fails (nothing appended); a
 * mapped code. */
ZUDIRO_API int rs_add_waypoint(uint16_t handle, const double* jointAngles);
/* Empties the waypoint list. 0. */
ZUDIRO_API int rs_remove_all_waypoint(uint16_t handle);
/* The offset the moves add to their targets, in the base frame. 0. */
ZUDIRO_API int rs_set_relative_offset_on_base(uint16_t handle,
                                              const ZUDIRO_RS_T(MoveRelative) * offset);
/* ... in the given frame. 0. */
ZUDIRO_API int rs_set_relative_offset_on_user(uint16_t handle,
                                              const ZUDIRO_RS_T(MoveRelative) * offset,
                                              const ZUDIRO_RS_T(CoordCalibrateByJointAngleAndTool) *
                                                  frame);
/* Arrival-ahead modes: kept, 0. */
ZUDIRO_API int rs_set_arrival_ahead_distance(uint16_t handle, double distance);
ZUDIRO_API int rs_set_arrival_ahead_time(uint16_t handle, double second);
ZUDIRO_API int rs_set_arrival_ahead_blend(uint16_t handle, double distance);
ZUDIRO_API int rs_set_no_arrival_ahead(uint16_t handle);
/* The frame of the Cartesian teach moves. 0. */
ZUDIRO_API int rs_set_teach_coord(uint16_t handle,
                                  const ZUDIRO_RS_T(CoordCalibrateByJointAngleAndTool) * frame);

/* ---- joint and line moves ------------------------------------------------ */

/* To six joint angles with the global profile and the relative offset; with
 * wait, until the motion ended. 0; 10001 (move refused), 10011 (forward
 * kinematics failed), 21104 (the offset's inverse kinematics failed), -1
 * (a controller message came first), a mapped code. */
ZUDIRO_API int rs_move_joint(uint16_t handle, const double* jointAngles, bool wait);
/* The same with a profile, whose limits become the global ones and whose
 * own offset is applied. */
ZUDIRO_API int rs_move_joint_ex(uint16_t handle, const ZUDIRO_RS_T(MoveProfile_t) * profile,
                                const double* jointAngles, bool wait);
ZUDIRO_API int rs_move_line(uint16_t handle, const double* jointAngles, bool wait);
/* With wait: until the joints reach the pose (10012, 10021 when not). */
ZUDIRO_API int rs_move_line_ex(uint16_t handle, const ZUDIRO_RS_T(MoveProfile_t) * profile,
                               const double* jointAngles, bool wait);
/* One follow-mode joint target: the controller's answer. */
ZUDIRO_API int rs_follow_mode_move_joint(uint16_t handle, const double* jointAngles);

/* ---- stops, teach moves and move control --------------------------------- */

/* Stops a running program (fast: aborts it), else the joints; the
 * controller's answer. */
ZUDIRO_API int rs_move_stop(uint16_t handle);
ZUDIRO_API int rs_move_fast_stop(uint16_t handle);
/* Pauses / resumes the controller's program: its answer. */
ZUDIRO_API int rs_move_pause(uint16_t handle);
ZUDIRO_API int rs_move_continue(uint16_t handle);
/* Jogs a joint or a Cartesian axis, positive when direction is true: the
 * controller's answer. */
ZUDIRO_API int rs_teach_move_start(uint16_t handle, ZUDIRO_RS_T(teach_mode) mode, bool direction);
ZUDIRO_API int rs_teach_move_stop(uint16_t handle);

/* ---- power, start-up and control ----------------------------------------- */

/* Powers on, releases the brakes, waits for the arm (about 5 s at most) and
 * sets the tool load, the collision class and the start-up values; writes
 * the final state. 0, 10001 or a mapped code. */
ZUDIRO_API int rs_robot_startup(uint16_t handle, const ZUDIRO_RS_T(ToolDynamicsParam) * load,
                                uint8_t collisionClass, bool readPose, bool staticCollisionDetect,
                                int boardMaxAcc, ZUDIRO_RS_T(ROBOT_SERVICE_STATE) * state);
/* Stops the program, powers off and waits for the power-off (about 10 s at
 * most). 0 or a mapped code. */
ZUDIRO_API int rs_robot_shutdown(uint16_t handle);
/* A whole-robot command; -1 for a value above 15 or below 0. */
ZUDIRO_API int rs_robot_control(uint16_t handle, ZUDIRO_RS_T(RobotControlCommand) command);

#ifdef __cplusplus
}
#endif

#endif /* ZUDIRO_ROBOT_SERVICE_RS_MOVE_API_H */
