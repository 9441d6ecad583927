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

#include "robot_service/rs_track_api.h"

int serviceCapiTrackFromC(void) {
  move_track kind = TrackCircle;
  return rs_move_track(0, kind, true) + rs_move_track(0, TrackLineSegments, false);
}
