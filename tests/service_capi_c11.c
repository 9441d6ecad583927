/* The rs_ header must compile as C11: C programs include it. */
#include "robot_service/rs_api.h"

int serviceCapiFromC(void) {
  uint16_t handle = 0;
  bool status = false;
  CoordCalibrateByJointAngleAndTool frame = {0, 0, {{0.0}}, {{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0, 0.0}}};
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
  return rc + (status ? 1 : 0) + RS_ERR_UNKNOWN_HANDLE;
}

/* The moves to a target position and the rotate moves. */
int serviceCapiTargetFromC(uint16_t handle) {
  Pos target = {0.1, 0.2, 0.3};
  ToolInEndDesc tool = {{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0, 0.0}};
  wayPoint_S start = {{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0, 0.0}, {0.0}};
  wayPoint_S found = start;
  CoordCalibrateByJointAngleAndTool frame = {0, 0, {{0.0}}, {{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0, 0.0}}};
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
  return rc + (int)out[0];
}

#include "robot_service/rs_track_api.h"

int serviceCapiTrackFromC(void) {
  move_track kind = TrackCircle;
  return rs_move_track(0, kind, true) + rs_move_track(0, TrackLineSegments, false);
}
