#ifndef ZUDIRO_ROBOT_SERVICE_RS_TYPES_H
#define ZUDIRO_ROBOT_SERVICE_RS_TYPES_H

/// \file
/// Plain records, enumerations and callback types of the robot service.
///
/// Written in the subset that C11 and C++17 share, so the C interface can name
/// them: typedef'd structs, plain enums with unique enumerator names, no
/// member initialisers. In C++ they live in vorn_robot_namespace. Records with
/// C++ members are in robot_service/service_interface.h.
///
/// Doubles are 64-bit, floats 32-bit, int 32-bit, bool one byte; lengths in
/// metres, angles in radians unless stated.

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#include "robot_service/rs_int_enum.h"

#ifdef __cplusplus
/// The robot service's records, enumerations and callback types (C++; a C
/// program names them without the namespace).
namespace vorn_robot_namespace {
#endif

/// A Cartesian position.
typedef struct Pos {
  double x;  ///< x, metres.
  double y;  ///< y, metres.
  double z;  ///< z, metres.
} Pos;

/// A unit quaternion, scalar part first; identity is w 1, x y z 0.
typedef struct Ori {
  double w;  ///< The scalar part.
  double x;  ///< The x component of the vector part.
  double y;  ///< The y component of the vector part.
  double z;  ///< The z component of the vector part.
} Ori;

/// Roll, pitch, yaw: the rotation Rz(rz)·Ry(ry)·Rx(rx).
typedef struct Rpy {
  double rx;  ///< Rotation about x, radians.
  double ry;  ///< Rotation about y, radians.
  double rz;  ///< Rotation about z, radians.
} Rpy;

/// One robot configuration as a pose and as joint angles (joint 1 first).
typedef struct wayPoint_S {
  Pos position;           ///< The position of the pose.
  Ori orientation;        ///< The orientation of the pose.
  double jointAngles[6];  ///< The joint angles, radians, joint 1 first.
} wayPoint_S;

/// A tool in the flange frame.
typedef struct ToolInEndDesc {
  Pos position;     ///< The tool centre point in the flange frame.
  Ori orientation;  ///< The tool's orientation in the flange frame.
} ToolInEndDesc;

/// The six inertia values of a tool load, sent to the controller in this order as given.
typedef struct ToolInertia {
  double components[6];  ///< The inertia values, in the controller's order and unit.
} ToolInertia;

/// A tool load: centre of mass in the flange frame, mass in kg, inertia.
typedef struct ToolDynamicsParam {
  double positionX;     ///< Centre of mass, x in the flange frame, metres.
  double positionY;     ///< Centre of mass, y in the flange frame, metres.
  double positionZ;     ///< Centre of mass, z in the flange frame, metres.
  double payload;       ///< The mass, kg.
  ToolInertia inertia;  ///< The inertia.
} ToolDynamicsParam;

/// One speed or acceleration limit per joint, joint 1 first.
typedef struct JointVelcAccParam {
  double values[6];  ///< The limits, joint 1 first.
} JointVelcAccParam;

/// An offset that the moves add to their targets.
typedef struct MoveRelative {
  bool enable;              ///< Whether the moves apply the offset.
  float offsetPosition[3];  ///< The offset's position x, y, z, metres.
  Ori offsetOrientation;    ///< The offset's orientation.
} MoveRelative;

/// The frame in which a position or offset is given.
typedef enum CoordFrameType { BaseFrame = 0, EndFrame = 1, UserFrame = 2 } CoordFrameType;

/// A frame defined by three taught configurations and the tool they were taught with.
/// coordType holds a CoordFrameType.
typedef struct CoordCalibrateByJointAngleAndTool {
  int coordType;  ///< A CoordFrameType: BaseFrame, EndFrame or UserFrame.
  /// How the three points span the frame: 1 to 8 choose an axis order of
  /// robot_math's calibrate_feature (1 and 4 its type 1, 2 and 5 type 2, 6 to 8
  /// types 3 to 5), any other value type 0.
  int calibrationMethod;
  double pointJointAngles[3][6];  ///< The three taught configurations, joint angles in radians.
  ToolInEndDesc tool;             ///< The tool the points were taught with.
} CoordCalibrateByJointAngleAndTool;

/// The complete parameter set of one move.
typedef struct MoveProfile_t {
  JointVelcAccParam jointMaxAcc;                    ///< Joint acceleration limits.
  JointVelcAccParam jointMaxVelc;                   ///< Joint speed limits.
  double endMaxLineAcc;                             ///< The line moves' acceleration, m/s².
  double endMaxLineVelc;                            ///< The line moves' speed, m/s.
  MoveRelative relativeMove;                        ///< The offset added to the target.
  CoordCalibrateByJointAngleAndTool relativeFrame;  ///< The frame the offset is given in.
  double blendRadius;                               ///< Blend radius, metres.
  ToolInEndDesc tool;                               ///< The tool of the move.
} MoveProfile_t;

/// The state of one joint; packed (34 bytes), handed out in arrays of six.
/// The real-time callback stores currents × 1000 and speeds in degrees per
/// second; the status query stores the controller's values unscaled.
typedef struct __attribute__((packed)) JointStatus {
  int actualCurrent;     ///< The actual current (× 1000 from the real-time callback).
  int actualSpeed;       ///< The actual speed (degrees per second from the real-time callback).
  float actualPosition;  ///< The actual position, radians.
  float voltage;         ///< The joint's voltage.
  float temperature;     ///< The joint's temperature.
  int targetCurrent;     ///< The target current (× 1000 from the real-time callback).
  float targetSpeed;     ///< The target speed (degrees per second from the real-time callback).
  float targetPosition;  ///< The target position, radians.
  uint16_t spare;        ///< Unused; 0 from the real-time callback.
} JointStatus;

/// Denavit-Hartenberg parameters of the six joints, joint 1 first.
typedef struct RobotDhPara {
  double spare[6];  ///< Unused.
  double alpha[6];  ///< Link twists, as the controller reports them.
  double a[6];      ///< Link lengths, as the controller reports them.
  double d[6];      ///< Link offsets, as the controller reports them.
  double theta[6];  ///< Joint angle offsets, as the controller reports them.
} RobotDhPara;

/// The robot model reported by the second login.
typedef ZUDIRO_RS_INT_ENUM(RobotType){
    ROBOT_TYPE_VORN_Q4 = 0, ROBOT_TYPE_VORN_Q6 = 1,    ROBOT_TYPE_VORN_Q11 = 2,
    ROBOT_TYPE_Q2K = 3,     ROBOT_TYPE_Q2V = 4,        ROBOT_TYPE_Q4K = 5,
    ROBOT_TYPE_Q4VM = 501,  ROBOT_TYPE_Q4E_07 = 502,   ROBOT_TYPE_Q4E_08 = 503,
    ROBOT_TYPE_Q4N = 6,     ROBOT_TYPE_Q11K = 7,       ROBOT_TYPE_Q15 = 8,
    ROBOT_TYPE_Q18 = 9,     ROBOT_TYPE_Q18_1300 = 901, ROBOT_TYPE_Q18_1450_E = 902,
    ROBOT_TYPE_Q18WP = 10,  ROBOT_TYPE_KX2 = 11,       ROBOT_TYPE_KX5 = 12,
    ROBOT_TYPE_T11H = 20} RobotType;

/// Level passed to the log-print callback.
typedef enum LOG_LEVEL {
  LOG_LEVEL_INFO = 0,
  LOG_LEVEL_DEBUG = 1,
  LOG_LEVEL_WARNING = 2,
  LOG_LEVEL_ERROR = 3,
  LOG_LEVEL_CRITICAL = 4
} LOG_LEVEL;

/// The service's result codes; getErrDescByCode gives their texts.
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

/// A controller message handed to the robot-event callback; it holds a C++ string and is
/// defined in service_interface.h.
typedef struct RobotEventInfo RobotEventInfo;

/* Callbacks: plain functions; the last argument is the pointer given at
 * registration, passed back unchanged. */
/// Receives one log record of the JSON-RPC client: its level and text.
typedef void (*LogPrintCallback)(LOG_LEVEL level, const char* text, void* arg);
/// Called once per real-time packet with step 0.
typedef void (*MovepStepNumNotifyCallback)(int step, void* arg);
/// Receives one controller message; the event lives only during the call.
typedef void (*RobotEventCallback)(const RobotEventInfo* event, void* arg);
/// Would receive the tool's speed; registered and kept, never called.
typedef void (*RealtimeEndSpeedCallback)(double speed, void* arg);
/// Receives the current waypoint (actual tool pose and joint angles) of one real-time packet.
typedef void (*RealtimeRoadPointCallback)(const wayPoint_S* waypoint, void* arg);
/// Receives count joint records (six) of one real-time packet.
typedef void (*RealtimeJointStatusCallback)(const JointStatus* status, int count, void* arg);

#ifdef __cplusplus
} /* namespace vorn_robot_namespace */
#endif

#include "robot_service/rs_io_types.h"
#include "robot_service/rs_state_types.h"

#endif /* ZUDIRO_ROBOT_SERVICE_RS_TYPES_H */
