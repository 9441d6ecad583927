#ifndef ZUDIRO_ROBOT_SERVICE_RS_MOVE_API_H
#define ZUDIRO_ROBOT_SERVICE_RS_MOVE_API_H

/// \file
/// The rs_ functions for callbacks, the move profile, joint and line moves,
/// stops, teach moves, power and start-up. Each carries out one operation of
/// the context's service (service_interface.h says what it does).
///
/// Valid C11 and C++17. Every function returns int; besides what a line
/// says, each answers 1002 for a handle that names no context (nothing done)
/// and 1003 for a null pointer argument that it needs (nothing done; the
/// callback functions and their void* arguments are not needed). Otherwise
/// the answer is the service operation's result. Thread-safety as rs_api.h
/// says. Joint arrays hold six angles in radians.

#include "robot_service/rs_context_api.h"
#include "robot_service/rs_teach_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- callbacks and real-time pushes -------------------------------------- */

/* The callbacks run on the context's real-time thread; arg comes back
 * unchanged. A null function leaves the earlier registration in place: 0
 * (10002 for the log callback). */
/// Registers the joint-status callback of the context handle: six records per packet.
/// Called 50 times a second once logged in (speeds in degrees per second, currents times
/// 1000). 0 or 1002.
ZUDIRO_API int rs_setcallback_realtime_joint_status(uint16_t handle,
                                                    ZUDIRO_RS_T(RealtimeJointStatusCallback) fn,
                                                    void* arg);
/// Registers the road-point callback of the context handle: the current waypoint per packet.
/// The actual TCP pose and joint angles (radians), 50 times a second. 0 or 1002.
ZUDIRO_API int rs_setcallback_realtime_roadpoint(uint16_t handle,
                                                 ZUDIRO_RS_T(RealtimeRoadPointCallback) fn,
                                                 void* arg);
/// Registers the end-speed callback of the context handle; kept, but never called. 0 or 1002.
ZUDIRO_API int rs_setcallback_realtime_end_speed(uint16_t handle,
                                                 ZUDIRO_RS_T(RealtimeEndSpeedCallback) fn,
                                                 void* arg);
/// Registers the robot-event callback of the context handle: one call per controller message.
/// The event record lives only during the call. 0 or 1002.
ZUDIRO_API int rs_setcallback_robot_event(uint16_t handle, ZUDIRO_RS_T(RobotEventCallback) fn,
                                          void* arg);
/// Registers the move-step callback of the context handle, called with step 0 per packet.
/// 0 or 1002.
ZUDIRO_API int rs_setcallback_movep_step_num(uint16_t handle,
                                             ZUDIRO_RS_T(MovepStepNumNotifyCallback) fn, void* arg);
/// Forwards the JSON-RPC client's log records of the context handle to fn.
/// Runs on the thread that writes the record. 0; 10002 for a null fn; 1002.
ZUDIRO_API int rs_setcallback_robot_loginfo(uint16_t handle, ZUDIRO_RS_T(LogPrintCallback) fn,
                                            void* arg);
/// With false, empties the joint-status callback's slot of the context handle.
/// true changes nothing (it switches no push on): a registered callback runs on every packet
/// anyway, and after false only rs_setcallback_realtime_joint_status brings it back. 0 or 1002.
ZUDIRO_API int rs_enable_push_realtime_joint_status(uint16_t handle, bool enable);
/// With false, empties the road-point callback's slot of the context handle.
/// true changes nothing (it switches no push on): a registered callback runs on every packet
/// anyway, and after false only rs_setcallback_realtime_roadpoint brings it back. 0 or 1002.
ZUDIRO_API int rs_enable_push_realtime_roadpoint(uint16_t handle, bool enable);
/// With false, empties the end-speed callback's slot of the context handle.
/// true changes nothing; after false only rs_setcallback_realtime_end_speed fills it again.
/// 0 or 1002.
ZUDIRO_API int rs_enable_push_realtime_end_speed(uint16_t handle, bool enable);

/* ---- move profile, waypoints and relative offset (no request) ------------ */

/// Resets the move profile, the waypoints and the relative offset of the context handle.
/// Joint limits 25, end line limits 3, blend radius 0, waypoints emptied. 0 or 1002.
ZUDIRO_API int rs_init_global_move_profile(uint16_t handle);
/* Joint limits: 10018 when a |value| is above 180. */
/// Sets the six joint acceleration limits of the context handle's move profile.
/// Each |value| must be at most 180, else 10018 and the profile unchanged (a NaN too). The
/// values go to the controller unconverted, in the unit moveJoint's a and v take (the
/// refusal text says °/s²). 0; 10018; 1002; 1003 for null.
ZUDIRO_API int rs_set_global_joint_maxacc(uint16_t handle,
                                          const ZUDIRO_RS_T(JointVelcAccParam) * limits);
/// Sets the six joint speed limits of the context handle's move profile.
/// Each |value| must be at most 180, else 10018 and the profile unchanged (a NaN too). The
/// values go to the controller unconverted, in the unit moveJoint's a and v take (the
/// refusal text says °/s). 0; 10018; 1002; 1003 for null.
ZUDIRO_API int rs_set_global_joint_maxvelc(uint16_t handle,
                                           const ZUDIRO_RS_T(JointVelcAccParam) * limits);
/* Getters write the kept value: 0. */
/// Writes the six joint acceleration limits of the context handle's profile. 0, 1002, 1003.
ZUDIRO_API int rs_get_global_joint_maxacc(uint16_t handle, ZUDIRO_RS_T(JointVelcAccParam) * limits);
/// Writes the six joint speed limits of the context handle's profile. 0, 1002, 1003.
ZUDIRO_API int rs_get_global_joint_maxvelc(uint16_t handle,
                                           ZUDIRO_RS_T(JointVelcAccParam) * limits);
/// Sets the end's linear acceleration limit (m/s²) of the context handle.
/// 0 for a magnitude of at most 2.0; else 10018 with the limit kept; 1002.
ZUDIRO_API int rs_set_global_end_max_line_acc(uint16_t handle, double value);
/// Sets the end's linear speed limit (m/s) of the context handle.
/// 0 for a magnitude of at most 2.0; else 10018 with the limit kept; 1002.
ZUDIRO_API int rs_set_global_end_max_line_velc(uint16_t handle, double value);
/// Sets the end's angular acceleration limit (rad/s²) of the context handle.
/// It is that of the joint teach moves and the joint stops. 0 for a magnitude of at most 2.0;
/// else 10018 with the limit kept; 1002.
ZUDIRO_API int rs_set_global_end_max_angle_acc(uint16_t handle, double value);
/// Sets the end's angular speed limit (rad/s) of the context handle.
/// It is that of the rotating teach moves. 0 for a magnitude of at most 2.0; else 10018 with
/// the limit kept; 1002.
ZUDIRO_API int rs_set_global_end_max_angle_velc(uint16_t handle, double value);
/// Writes the end's linear acceleration limit (m/s²) of the context handle. 0, 1002, 1003.
ZUDIRO_API int rs_get_global_end_max_line_acc(uint16_t handle, double* value);
/// Writes the end's linear speed limit (m/s) of the context handle. 0, 1002, 1003.
ZUDIRO_API int rs_get_global_end_max_line_velc(uint16_t handle, double* value);
/// Writes the end's angular acceleration limit (rad/s²) of the context handle. 0, 1002, 1003.
ZUDIRO_API int rs_get_global_end_max_angle_acc(uint16_t handle, double* value);
/// Writes the end's angular speed limit (rad/s) of the context handle. 0, 1002, 1003.
ZUDIRO_API int rs_get_global_end_max_angle_velc(uint16_t handle, double* value);
/// Sets the blend radius of the context handle's moves in metres, kept in single precision.
/// 0 for 0 < radius <= 0.05, else 1003 with nothing kept (0 and NaN included); 1002.
ZUDIRO_API int rs_set_blend_radius(uint16_t handle, double radius);
/// Keeps the number of circle loops of the context handle; no move uses it.
/// 0 for 1 to 1000 times, else 1003 with nothing kept; 1002.
ZUDIRO_API int rs_set_circular_loop_times(uint16_t handle, int times);
/// Keeps the track playback cycle in seconds of the context handle; no move uses it.
/// 0 or 1002.
ZUDIRO_API int rs_set_track_playback_cycle(uint16_t handle, double second);
/// Appends the waypoint of six joint angles (radians) to the context's global waypoints.
/// Its pose is the controller's forward kinematics: 0; 10001 when the kinematics fails
/// (nothing appended); a mapped code; 1002; 1003 for null.
ZUDIRO_API int rs_add_waypoint(uint16_t handle, const double* jointAngles);
/// Empties the global waypoints of the context handle. 0 or 1002.
ZUDIRO_API int rs_remove_all_waypoint(uint16_t handle);
/// Sets the relative offset that the context's moves add to their targets, in the base frame.
/// Applied only while offset->enable is true. 0; 1002; 1003 for null.
ZUDIRO_API int rs_set_relative_offset_on_base(uint16_t handle,
                                              const ZUDIRO_RS_T(MoveRelative) * offset);
/// Sets the relative offset that the context's moves add to their targets, in the frame.
/// Applied only while offset->enable is true. 0; 1002; 1003 for null.
ZUDIRO_API int rs_set_relative_offset_on_user(uint16_t handle,
                                              const ZUDIRO_RS_T(MoveRelative) * offset,
                                              const ZUDIRO_RS_T(CoordCalibrateByJointAngleAndTool) *
                                                  frame);
/* Arrival-ahead modes: kept, 0. */
/// Keeps an arrival-ahead distance (metres) of the context handle; no move reads it. 0, 1002.
ZUDIRO_API int rs_set_arrival_ahead_distance(uint16_t handle, double distance);
/// Keeps an arrival-ahead time (seconds) of the context handle; no move reads it. 0, 1002.
ZUDIRO_API int rs_set_arrival_ahead_time(uint16_t handle, double second);
/// Keeps an arrival-ahead blend distance (metres); no move reads it. 0, 1002.
ZUDIRO_API int rs_set_arrival_ahead_blend(uint16_t handle, double distance);
/// Marks arrival ahead off for the context handle; no move reads it. 0, 1002.
ZUDIRO_API int rs_set_no_arrival_ahead(uint16_t handle);
/// Sets the frame of the Cartesian teach moves of the context handle. 0; 1002; 1003.
ZUDIRO_API int rs_set_teach_coord(uint16_t handle,
                                  const ZUDIRO_RS_T(CoordCalibrateByJointAngleAndTool) * frame);

/* ---- joint and line moves ------------------------------------------------ */

/// Moves the joints of the context's robot to six joint angles (radians).
/// Uses the global profile and the relative offset; with wait, waits until the motion
/// ended, without a time limit once it runs. 0; 10001 (move refused), 10011 (forward
/// kinematics failed), 21104 (the offset's inverse kinematics failed), 10010 (an answer with
/// fewer than six values), -1 (a controller message came first), a mapped code; 1002; 1003
/// for null.
ZUDIRO_API int rs_move_joint(uint16_t handle, const double* jointAngles, bool wait);
/// Moves the joints to six joint angles (radians) with a profile.
/// The profile's joint limits become the global ones and its own offset is applied;
/// codes and wait as rs_move_joint.
ZUDIRO_API int rs_move_joint_ex(uint16_t handle, const ZUDIRO_RS_T(MoveProfile_t) * profile,
                                const double* jointAngles, bool wait);
/// Moves the tool of the context's robot in a straight line to the pose of six joint angles.
/// Uses the global profile and the relative offset; codes and wait as rs_move_joint.
ZUDIRO_API int rs_move_line(uint16_t handle, const double* jointAngles, bool wait);
/// Moves the tool in a straight line to the pose of six joint angles, with a profile.
/// The profile's end line limits, blend radius and tool become the context's global ones and
/// stay for later moves. With wait: until the joints reach the pose, no time limit while they
/// move (10012, 10021 when they do not). Other codes as rs_move_joint.
ZUDIRO_API int rs_move_line_ex(uint16_t handle, const ZUDIRO_RS_T(MoveProfile_t) * profile,
                               const double* jointAngles, bool wait);
/// Sends one follow-mode joint target (six joint angles, radians) of the context handle.
/// The controller's answer, a mapped code, 1002 or 1003.
ZUDIRO_API int rs_follow_mode_move_joint(uint16_t handle, const double* jointAngles);

/* ---- stops, teach moves and move control --------------------------------- */

/// Stops the context's robot: a running program is stopped, else the joints.
/// The controller's answer, a mapped code or 1002.
ZUDIRO_API int rs_move_stop(uint16_t handle);
/// Stops the context's robot fast: a running program is aborted, else the joints stop.
/// The controller's answer, a mapped code or 1002.
ZUDIRO_API int rs_move_fast_stop(uint16_t handle);
/// Pauses the controller's program of the context handle: its answer, a mapped code or 1002.
ZUDIRO_API int rs_move_pause(uint16_t handle);
/// Resumes the controller's program of the context handle: its answer, a mapped code or 1002.
ZUDIRO_API int rs_move_continue(uint16_t handle);
/// Starts a jog of a joint or a Cartesian axis, positive when direction is true.
/// Runs at the profile's speed until rs_teach_move_stop. The controller's answer, a
/// mapped code or 1002.
ZUDIRO_API int rs_teach_move_start(uint16_t handle, ZUDIRO_RS_T(teach_mode) mode, bool direction);
/// Stops the jog of the context handle: the controller's answer, a mapped code or 1002.
ZUDIRO_API int rs_teach_move_stop(uint16_t handle);

/* ---- power, start-up and control ----------------------------------------- */

/// Starts the context's robot up: power, brakes, then tool load and collision class.
/// Waits for the arm (about 5 s at most), sets the tool load, the collision class and the
/// start-up values, resets the move profile as rs_init_global_move_profile does and empties
/// the waypoints; writes the final state. 0, 10001, a mapped code, 1002 or 1003.
ZUDIRO_API int rs_robot_startup(uint16_t handle, const ZUDIRO_RS_T(ToolDynamicsParam) * load,
                                uint8_t collisionClass, bool readPose, bool staticCollisionDetect,
                                int boardMaxAcc, ZUDIRO_RS_T(ROBOT_SERVICE_STATE) * state);
/// Stops the program and powers the context's robot off.
/// Waits for the power-off (about 10 s at most). 0, a mapped code or 1002.
ZUDIRO_API int rs_robot_shutdown(uint16_t handle);
/// Carries out a whole-robot command (brakes, power off, force control, start-up flags).
/// 0, -1 for a value above 15 or below 0, a mapped code or 1002.
ZUDIRO_API int rs_robot_control(uint16_t handle, ZUDIRO_RS_T(RobotControlCommand) command);

#ifdef __cplusplus
}
#endif

#endif /* ZUDIRO_ROBOT_SERVICE_RS_MOVE_API_H */
