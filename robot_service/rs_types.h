#ifndef ZUDIRO_ROBOT_SERVICE_RS_TYPES_H
#define ZUDIRO_ROBOT_SERVICE_RS_TYPES_H

/* Plain records, enumerations and callback types of the robot service.
 *
 * Written in the subset that C11 and C++17 share, so the C interface can name
 * them: typedef'd structs, plain enums with unique enumerator names, no
 * member initialisers. In C++ they live in vorn_robot_namespace. Records with
 * C++ members are in robot_service/service_interface.h.
 *
 * Doubles are 64-bit, floats 32-bit, int 32-bit, bool one byte; lengths in
 * metres, angles in radians unless stated. */

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#include "robot_service/rs_int_enum.h"

#ifdef __cplusplus
namespace vorn_robot_namespace {
#endif

/* A Cartesian position. */
typedef struct Pos {
  double x;
  double y;
  double z;
} Pos;

/* A unit quaternion, scalar part first; identity is w 1, x y z 0. */
typedef struct Ori {
  double w;
  double x;
  double y;
  double z;
} Ori;

/* Roll, pitch, yaw: the rotation Rz(rz)·Ry(ry)·Rx(rx). */
typedef struct Rpy {
  double rx;
  double ry;
  double rz;
} Rpy;

/* One robot configuration as a pose and as joint angles (joint 1 first). */
typedef struct wayPoint_S {
  Pos position;
  Ori orientation;
  double jointAngles[6];
} wayPoint_S;

/* A tool in the flange frame. */
typedef struct ToolInEndDesc {
  Pos position;
  Ori orientation;
} ToolInEndDesc;

typedef struct ToolInertia {
  double components[6];
} ToolInertia;

/* A tool load: centre of mass in the flange frame, mass in kg, inertia. */
typedef struct ToolDynamicsParam {
  double positionX;
  double positionY;
  double positionZ;
  double payload;
  ToolInertia inertia;
} ToolDynamicsParam;

/* One speed or acceleration limit per joint, joint 1 first. */
typedef struct JointVelcAccParam {
  double values[6];
} JointVelcAccParam;

/* An offset that the moves add to their targets. */
typedef struct MoveRelative {
  bool enable;
  float offsetPosition[3];
  Ori offsetOrientation;
} MoveRelative;

/* The frame in which a position or offset is given. */
typedef enum CoordFrameType { BaseFrame = 0, EndFrame = 1, UserFrame = 2 } CoordFrameType;

/* A frame defined by three taught configurations and the tool they were
 * taught with. coordType holds a CoordFrameType. */
typedef struct CoordCalibrateByJointAngleAndTool {
  int coordType;
  int calibrationMethod;
  double pointJointAngles[3][6];
  ToolInEndDesc tool;
} CoordCalibrateByJointAngleAndTool;

/* The complete parameter set of one move. */
typedef struct MoveProfile_t {
  JointVelcAccParam jointMaxAcc;
  JointVelcAccParam jointMaxVelc;
  double endMaxLineAcc;
  double endMaxLineVelc;
  MoveRelative relativeMove;
  CoordCalibrateByJointAngleAndTool relativeFrame;
  double blendRadius;
  ToolInEndDesc tool;
} MoveProfile_t;

/* The state of one joint; packed (34 bytes), handed out in arrays of six.
 * The real-time callback stores currents × 1000 and speeds in degrees per
 * second; the status query stores the controller's values unscaled. */
typedef struct __attribute__((packed)) JointStatus {
  int actualCurrent;
  int actualSpeed;
  float actualPosition;
  float voltage;
  float temperature;
  int targetCurrent;
  float targetSpeed;
  float targetPosition;
  uint16_t spare;
} JointStatus;

/* Denavit-Hartenberg parameters of the six joints. */
typedef struct RobotDhPara {
  double spare[6];
  double alpha[6];
  double a[6];
  double d[6];
  double theta[6];
} RobotDhPara;

/* The robot model reported by the second login. */
typedef ZUDIRO_RS_INT_ENUM(RobotType){
    ROBOT_TYPE_VORN_Q4 = 0, ROBOT_TYPE_VORN_Q6 = 1,    ROBOT_TYPE_VORN_Q11 = 2,
    ROBOT_TYPE_Q2K = 3,     ROBOT_TYPE_Q2V = 4,        ROBOT_TYPE_Q4K = 5,
    ROBOT_TYPE_Q4VM = 501,  ROBOT_TYPE_Q4E_07 = 502,   ROBOT_TYPE_Q4E_08 = 503,
    ROBOT_TYPE_Q4N = 6,     ROBOT_TYPE_Q11K = 7,       ROBOT_TYPE_Q15 = 8,
    ROBOT_TYPE_Q18 = 9,     ROBOT_TYPE_Q18_1300 = 901, ROBOT_TYPE_Q18_1450_E = 902,
    ROBOT_TYPE_Q18WP = 10,  ROBOT_TYPE_KX2 = 11,       ROBOT_TYPE_KX5 = 12,
    ROBOT_TYPE_T11H = 20} RobotType;

/* Level passed to the log-print callback. */
typedef enum LOG_LEVEL {
  LOG_LEVEL_INFO = 0,
  LOG_LEVEL_DEBUG = 1,
  LOG_LEVEL_WARNING = 2,
  LOG_LEVEL_ERROR = 3,
  LOG_LEVEL_CRITICAL = 4
} LOG_LEVEL;

/* The service's result codes; getErrDescByCode gives their texts. */
typedef enum RobotErrorCode {
  ErrCode_Success = 0,
  ErrCode_Base = 10000,
  ErrCode_Failed = 10001,
  ErrCode_ParamError = 10002,
  ErrCode_SocketConnectFailed = 10003,
  ErrCode_SocketDisconnect = 10004,
  ErrCode_CreateRequestFailed = 10005,
  ErrCode_InternalVariableError = 10006,
  ErrCode_RequestTimeout = 10007,
  ErrCode_SendRequestFailed = 10008,
  ErrCode_ResponseIsNull = 10009,
  ErrCode_ResolveResponseFailed = 10010,
  ErrCode_FkFailed = 10011,
  ErrCode_IkFailed = 10012,
  ErrCode_ToolCalibrateError = 10013,
  ErrCode_ToolCalibrateParamError = 10014,
  ErrCode_CoordinateCalibrateError = 10015,
  ErrCode_BaseToUserConvertFailed = 10016,
  ErrCode_UserToBaseConvertFailed = 10017,
  ErrCode_MotionVariableError = 10018,
  ErrCode_MotionRequestFailed = 10019,
  ErrCode_MotionCreateRequestFailed = 10020,
  ErrCode_MotionInterruptedByEvent = 10021,
  ErrCode_WaypointVectorSizeError = 10022,
  ErrCode_ResponseHasError = 10023,
  ErrCode_RealRobotNotExist = 10024,
  ErrCode_SlowStopFailed = 11025,
  ErrCode_FastStopFailed = 11026,
  ErrCode_PauseFailed = 11027,
  ErrCode_ContinueFailed = 11028
} RobotErrorCode;

/* RobotEventInfo holds a C++ string; defined in service_interface.h. */
typedef struct RobotEventInfo RobotEventInfo;

/* Callbacks: plain functions; the last argument is the pointer given at
 * registration, passed back unchanged. */
typedef void (*LogPrintCallback)(LOG_LEVEL level, const char* text, void* arg);
typedef void (*MovepStepNumNotifyCallback)(int step, void* arg);
typedef void (*RobotEventCallback)(const RobotEventInfo* event, void* arg);
typedef void (*RealtimeEndSpeedCallback)(double speed, void* arg);
typedef void (*RealtimeRoadPointCallback)(const wayPoint_S* waypoint, void* arg);
typedef void (*RealtimeJointStatusCallback)(const JointStatus* status, int count, void* arg);

#ifdef __cplusplus
} /* namespace vorn_robot_namespace */
#endif

#include "robot_service/rs_io_types.h"
#include "robot_service/rs_state_types.h"

#endif /* ZUDIRO_ROBOT_SERVICE_RS_TYPES_H */
