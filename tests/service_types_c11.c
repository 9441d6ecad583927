/* The robot service's plain records must compile as C11: the C interface
 * names them. The sizes match the C++ view (checked there too). */
#include "robot_service/rs_safety_types.h"
#include "robot_service/rs_types.h"

/* Pins record and enum sizes at compile time, so a changed member or lost packing fails the build,
   then uses the types in small functions that return sums of their values. A size of 34 is only
   possible for JointStatus if it has no padding to a multiple of 4. */
_Static_assert(sizeof(JointStatus) == 34, "JointStatus is packed");
/* Thirteen doubles: 3 for position, 4 for orientation and 6 for joints, so 13 * 8 = 104. */
_Static_assert(sizeof(wayPoint_S) == 104, "wayPoint_S");
_Static_assert(sizeof(MoveProfile_t) == 432, "MoveProfile_t");
_Static_assert(sizeof(RobotDhPara) == 240, "RobotDhPara");
_Static_assert(sizeof(JointCommonData) == 60, "JointCommonData is packed");
_Static_assert(sizeof(RobotDiagnosis) == 22, "RobotDiagnosis is packed");
_Static_assert(sizeof(RobotDevInfo) == 228, "RobotDevInfo");
_Static_assert(sizeof(RobotIoDesc) == 80, "RobotIoDesc");
_Static_assert(sizeof(RobotIoType) == 4, "RobotIoType");
_Static_assert(sizeof(RobotSafetyConfig) == 32, "RobotSafetyConfig");
_Static_assert(sizeof(RegulateSpeedModeParamConfig_t) == 64, "RegulateSpeedModeParamConfig_t");
/* The size alone would not notice two members trading places, so the offset is pinned as well. */
_Static_assert(offsetof(RegulateSpeedModeParamConfig_t, referenceSpeed) == 16, "referenceSpeed");

static void onStatus(const JointStatus* status, int count, void* arg) {
  (void)status;
  (void)count;
  (void)arg;
}

int serviceTypesFromC(void) {
  /* Assigned without a cast, so the compiler checks the callback's signature against onStatus. */
  RealtimeJointStatusCallback cb = onStatus;
  MoveRelative rel = {false, {0.0f, 0.0f, 0.0f}, {1.0, 0.0, 0.0, 0.0}};
  LOG_LEVEL level = LOG_LEVEL_CRITICAL;
  CoordFrameType frame = UserFrame;
  RobotErrorCode code = ErrCode_FkFailed;
  /* Only the type name is exercised; the null pointer is never followed. */
  const RobotEventInfo* event = 0;
  (void)event;
  return (cb != 0) + (int)rel.offsetOrientation.w + (int)level + (int)frame + (int)code;
}

#include "robot_service/rs_teach_types.h"

/* C leaves an enum's width to the compiler, so 4 bytes is checked, not assumed. */
_Static_assert(sizeof(RobotControlCommand) == 4, "RobotControlCommand");

int teachTypesFromC(void) {
  teach_mode mode = TeachRotateZ;
  RobotMoveControlCommand move = MoveControlResume;
  ROBOT_SERVICE_STATE state = ServiceStateNoController;
  RobotControlCommand command = ControlStartupFlag2Off;
  return (int)mode + (int)move + (int)state + (int)command;
}

#include "robot_service/rs_offline_types.h"

_Static_assert(sizeof(Robot_Dyn_identify_traj) == 4, "Robot_Dyn_identify_traj");
_Static_assert(sizeof(ToolKinematicsOriCalibrateMathod) == 4, "ToolKinematicsOriCalibrateMathod");
