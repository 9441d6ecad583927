/* The state calls a first C program makes after rs_login, made from C: the
 * robot's and program's state, work mode, collision class, joints, joint
 * status, diagnosis, end speed, device data, tool supply and login state. */
#include "robot_service/rs_api.h"

int firstProgramStateCalls(uint16_t handle, const char** names, int* results, int capacity) {
  RobotState state;
  RobotWorkMode mode;
  int level = 0;
  bool flag = false;
  wayPoint_S waypoint;
  JointStatus status[6];
  RobotDiagnosis diagnosis;
  float speed = 0.0f;
  RobotDevInfo device;
  double volts = 0.0;
  ToolPowerType supply;
  int n = 0;
#define FIRST_PROGRAM_CALL(call) \
  if (n < capacity) {            \
    names[n] = #call;            \
    results[n] = rs_##call;      \
  }                              \
  ++n
  FIRST_PROGRAM_CALL(get_login_status(handle, &flag));
  FIRST_PROGRAM_CALL(get_robot_state(handle, &state));
  FIRST_PROGRAM_CALL(get_work_mode(handle, &mode));
  FIRST_PROGRAM_CALL(get_collision_class(handle, &level));
  FIRST_PROGRAM_CALL(is_have_real_robot(handle, &flag));
  FIRST_PROGRAM_CALL(get_current_waypoint(handle, &waypoint));
  FIRST_PROGRAM_CALL(get_joint_status(handle, status));
  FIRST_PROGRAM_CALL(get_diagnosis_info(handle, &diagnosis));
  FIRST_PROGRAM_CALL(get_robot_end_speed(handle, &speed));
  FIRST_PROGRAM_CALL(get_device_info(handle, &device));
  FIRST_PROGRAM_CALL(get_tool_power_voltage(handle, &volts));
  FIRST_PROGRAM_CALL(get_tool_power_type(handle, &supply));
#undef FIRST_PROGRAM_CALL
  return n;
}
