/* The state rs_ functions must be callable from C11: every record they take
 * is a plain C record, RobotState included. */
#include "robot_service/rs_api.h"

/* Passes enums, packed records, arrays and plain scalars by address to the state calls, then
   returns the summed codes plus the values read back. */
int serviceCapiStateFromC(uint16_t handle) {
  /* The results that the return reads start with defined values; status and diagnosis do not, as
     they are never read here. */
  RobotState state = RobotStopped;
  RobotWorkMode mode = RobotModeReal;
  JointStatus status[6];
  RobotDiagnosis diagnosis;
  RegulateSpeedModeParamConfig_t regulate = {{0}, {0}, 1.0, {0}};
  /* Row i holds -(i+1) and i+1, so row 2 is -3.0 and 3.0. Being const already, it needs no cast. */
  const double pairs[6][2] = {{-1.0, 1.0}, {-2.0, 2.0}, {-3.0, 3.0},
                              {-4.0, 4.0}, {-5.0, 5.0}, {-6.0, 6.0}};
  ToolInEndDesc tool = {{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0, 0.0}};
  wayPoint_S waypoints[4];
  float speed = 0.0f;
  bool exists = false;
  int count = 0;
  int rc = rs_get_robot_state(handle, &state);
  rc += rs_get_work_mode(handle, &mode);
  rc += rs_set_collision_class2(handle, 3, 1);
  rc += rs_is_have_real_robot(handle, &exists);
  rc += rs_project_startup(handle);
  rc += rs_set_robot_pelk_stop(handle, 1);
  rc += rs_get_joint_status(handle, status);
  rc += rs_get_diagnosis_info(handle, &diagnosis);
  rc += rs_get_robot_end_speed(handle, &speed);
  rc += rs_set_regulate_speed_param(handle, &regulate);
  rc += rs_set_robot_joint_motion_range(handle, pairs, true);
  rc += rs_exit_reduce_mode(handle);
  /* The 4 is the length of waypoints and must change with it. */
  rc += rs_parse_file_as_roadpoint_collection(handle, "track.txt", POSITION_ORIENTATION_TYPE_0,
                                              NULL, &tool, waypoints, 4, &count);
  return rc + (int)state + (int)mode + (exists ? 1 : 0) + (int)speed + count;
}
