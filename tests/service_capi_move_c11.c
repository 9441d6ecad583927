/* The move, profile, callback and power functions must compile as C11. */
#include "robot_service/rs_api.h"

/* Checks from C that a callback can be registered and that motion, profile and power calls accept
   C records. The callback ignores its arguments, so it can be registered with NULL as the last
   argument. The calls then run in sequence on the caller's handle, and their codes are summed. */
static void onJointStatus(const JointStatus* status, int count, void* arg) {
  (void)status;
  (void)count;
  (void)arg;
}

int serviceCapiMoveFromC(uint16_t handle) {
  const double q[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  MoveProfile_t profile = {{{0.0}},
                           {{0.0}},
                           0.0,
                           0.0,
                           {false, {0.0f}, {1.0, 0.0, 0.0, 0.0}},
                           {0, 0, {{0.0}}, {{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0, 0.0}}},
                           0.01,
                           {{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0, 0.0}}};
  ToolDynamicsParam load = {0.0, 0.0, 0.0, 0.0, {{0.0}}};
  /* Given a value up front because the return reads it even if the startup call leaves it
     unwritten. */
  ROBOT_SERVICE_STATE state = ServiceStateIdle;
  JointVelcAccParam limits = {{1.0, 1.0, 1.0, 1.0, 1.0, 1.0}};
  double radius = 0.0;
  int rc = rs_setcallback_realtime_joint_status(handle, onJointStatus, NULL);
  rc += rs_enable_push_realtime_roadpoint(handle, false);
  rc += rs_set_global_joint_maxacc(handle, &limits);
  rc += rs_get_global_end_max_line_acc(handle, &radius);
  rc += rs_set_blend_radius(handle, 0.05);
  rc += rs_set_circular_loop_times(handle, 1);
  /* Points into profile, so the record passed to rs_move_line_ex below holds this same offset. */
  rc += rs_set_relative_offset_on_base(handle, &profile.relativeMove);
  rc += rs_move_joint(handle, q, false);
  rc += rs_move_line_ex(handle, &profile, q, true);
  rc += rs_teach_move_start(handle, TeachMoveX, true);
  rc += rs_move_pause(handle);
  rc += rs_robot_startup(handle, &load, 6, true, true, 1, &state);
  rc += rs_robot_control(handle, ControlReleaseBrake);
  return rc + (int)state;
}
