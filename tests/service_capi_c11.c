/* The rs_ header must compile as C11: C programs include it. */
#include "robot_service/rs_api.h"

/* Calls the C interface from plain C, so a declaration or record that C cannot accept stops the
   build. Each function adds up the codes its calls return, mixes in some values read back, and
   returns the total, which does not tell which call gave what. The first function walks a session
   in order: initialise, create a context, log in, use it, log out, destroy it, uninitialise. The
   others take a handle from the caller or pass 0, and create no context. */
int serviceCapiFromC(void) {
  uint16_t handle = 0;
  bool status = false;
  CoordCalibrateByJointAngleAndTool frame = {
      0, 0, {{0.0}}, {{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0, 0.0}}};
  int rc = rs_initialize();
  rc += rs_create_context(&handle);
  rc += rs_set_login_account("ZADEZ3");
  rc += rs_login(handle, "127.0.0.1", 9000);
  rc += rs_get_login_status(handle, &status);
  rc += rs_set_user_coord(handle, &frame);
  rc += rs_set_base_coord(handle);
  rc += rs_logout(handle);
  rc += rs_destory_context(handle);
  rc += rs_uninitialize();
  print_plan();
  /* With every code 0 and status true, the result is RS_ERR_UNKNOWN_HANDLE + 1, so success is not
     a plain zero here. */
  return rc + (status ? 1 : 0) + RS_ERR_UNKNOWN_HANDLE;
}

/* The moves to a target position and the rotate moves. */
int serviceCapiTargetFromC(uint16_t handle) {
  Pos target = {0.1, 0.2, 0.3};
  ToolInEndDesc tool = {{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0, 0.0}};
  wayPoint_S start = {{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0, 0.0}, {0.0}};
  wayPoint_S found = start;
  CoordCalibrateByJointAngleAndTool frame = {
      0, 0, {{0.0}}, {{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0, 0.0}}};
  Ori q = {1.0, 0.0, 0.0, 0.0};
  const double axis[3] = {0.0, 0.0, 1.0};
  double out[3] = {0.0, 0.0, 0.0};
  int rc = rs_move_joint_to(handle, &target, &tool, true);
  rc += rs_move_line_to(handle, &target, &tool, false);
  rc += rs_get_target_waypoint_by_position(handle, &start, &frame, &target, &tool, &found);
  rc += rs_move_rotate(handle, &frame, axis, 0.5, true);
  rc += rs_get_rotate_target_waypiont(handle, &start, axis, 0.5, &found);
  rc += rs_move_rotate_to_waypoint(handle, &start, false);
  rc += rs_get_rotateaxis_user_to_Base(handle, &q, axis, out);
  /* The cast drops the fraction, so 0.9 adds 0; an out that was never written adds 0 too. */
  return rc + (int)out[0];
}

#include "robot_service/rs_track_api.h"

int serviceCapiTrackFromC(void) {
  move_track kind = TrackCircle;
  return rs_move_track(0, kind, true) + rs_move_track(0, TrackLineSegments, false);
}

/* The offline track, kinematics and frame functions from C. */
int serviceCapiKinFromC(void) {
  uint16_t handle = 0;
  double rows[2][6] = {{0.0}};
  wayPoint_S waypoint = {{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0, 0.0}, {0.0}};
  Pos position = {0.0, 0.0, 0.0};
  Ori orientation = {1.0, 0.0, 0.0, 0.0};
  Rpy rpy = {0.0, 0.0, 0.0};
  ToolInEndDesc tool = {{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0, 0.0}};
  CoordCalibrateByJointAngleAndTool frame = {
      0, 0, {{0.0}}, {{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0, 0.0}}};
  double calibration[15] = {0.0};
  /* Static storage starts zeroed, so count reads 0 below even if nothing is written to it. */
  static rs_ik_solution_set solutions;
  static rs_tool_calibration_points points;
  const char* text = rs_get_error_information_by_errcode(handle, 10002);
  /* C11 does not convert double(*)[6] to const double(*)[6] implicitly, so the cast is needed. */
  int rc = rs_append_offline_track_waypoint(handle, (const double(*)[6])rows, 2);
  rc += rs_append_offline_track_file(handle, "track.txt");
  rc += rs_clear_offline_track(handle);
  rc += rs_startup_offline_track(handle);
  rc += rs_stop_offline_track(handle);
  rc += rs_set_waypoints_to_canbus(handle, (const double(*)[6])rows, 2);
  rc += rs_set_waypoint_to_canbus(handle, rows[0]);
  rc += rs_enter_tcp2canbus_mode(handle);
  rc += rs_leave_tcp2canbus_mode(handle);
  rc += rs_startup_excit_traj_track(handle, "traj.txt", -1, 2);
  rc += rs_set_reduce_para(handle, 0.5, NULL, 0);
  rc += rs_forward_kin(handle, rows[0], &waypoint);
  rc += rs_inverse_kin(handle, rows[0], &position, &orientation, &waypoint);
  rc += rs_inverse_kin_closed_form(handle, &position, &orientation, &solutions);
  rc += rs_rpy_to_quaternion(handle, &rpy, &orientation);
  rc += rs_quaternion_to_rpy(handle, &orientation, &rpy);
  /* The same position and orientation are passed twice in each frame call, so those arguments
     overlap. */
  rc += rs_base_to_user(handle, &position, &orientation, &frame, &tool, &position, &orientation);
  rc += rs_user_to_base(handle, &position, &orientation, &frame, &tool, &position, &orientation);
  rc += rs_base_to_base_additional_tool(handle, &position, &orientation, &tool, &position,
                                        &orientation);
  /* The 15 values are split at offsets 0, 3 and 12, giving groups of 3, 9 and 3. */
  rc += rs_user_coord_calibrate(handle, &frame, calibration, calibration + 3, calibration + 12);
  rc += rs_check_user_coord(handle, &frame);
  rc += rs_tool_calibration(handle, &points, &tool);
  /* text must not be null, since its first character is read; a non-empty text adds 1. */
  return rc + solutions.count + points.method + RS_OFFLINE_TRACK_MAX_ROWS + (text[0] != '\0');
}
