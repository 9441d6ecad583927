#ifndef ZUDIRO_ROBOT_SERVICE_RS_STATE_TYPES_H
#define ZUDIRO_ROBOT_SERVICE_RS_STATE_TYPES_H

/* Records and enumerations of the robot service's state, joint-data,
 * diagnosis and device-information operations. The C11/C++17 subset of
 * rs_types.h, which includes this file (include that one); in C++ they live in
 * vorn_robot_namespace. Enumerations that callers may pass out of range are
 * 32-bit ints in C++ as well, so any int value is a valid argument. */

#include <stdint.h>

#include "robot_service/rs_int_enum.h"
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
namespace vorn_robot_namespace {
#endif

/* The program runner's state as the service reports it. */
typedef ZUDIRO_RS_INT_ENUM(RobotState){RobotStopped = 0, RobotRunning = 1,
                                       RobotPaused = 2} RobotState;

/* Simulation (the controller simulates the arm) or the real arm. */
typedef ZUDIRO_RS_INT_ENUM(RobotWorkMode){RobotModeSimulator = 0, RobotModeReal = 1} RobotWorkMode;

/* Joint angles in radians, joint 1 first. */
typedef struct JointParam {
  double jointPos[6];
} JointParam;

/* One joint's position range, radians. */
typedef struct JointRangeValue {
  double minValue;
  double maxValue;
} JointRangeValue;

/* The joints' position ranges; the remote query writes rangeValues only. */
typedef struct JointRangeOfMotion {
  bool enable;
  JointRangeValue rangeValues[6];
} JointRangeOfMotion;

/* Common data of one joint; packed, 60 bytes. Every field holds the
 * controller's double truncated toward zero (16-bit fields: the low 16 bits),
 * unscaled; servoMode is the JointServoModeType value (-1 to 4). The
 * reserved bytes are never written. */
typedef struct __attribute__((packed)) JointCommonData {
  int16_t current;         /* @0 */
  int16_t temperature;     /* @2 */
  int16_t servoMode;       /* @4 */
  uint8_t reserved0[4];    /* @6 */
  int32_t targetCurrent;   /* @10 */
  int32_t targetSpeed;     /* @14 */
  int32_t targetPosition;  /* @18 */
  uint8_t reserved1[2];    /* @22 */
  int16_t maxSpeed;        /* @24 */
  int16_t maxAcceleration; /* @26 */
  int32_t minPosition;     /* @28 */
  int32_t maxPosition;     /* @32 */
  uint8_t reserved2[24];   /* @36 */
} JointCommonData;

/* Diagnosis of the robot; packed, 22 bytes. The diagnosis query writes the
 * fields from robotCurrent to armActive except the reserved bytes; endSpeed
 * is left to the caller (the C interface reads it). */
typedef struct __attribute__((packed)) RobotDiagnosis {
  uint8_t reserved0;             /* @0 */
  float robotCurrent;            /* @1 */
  float robotVoltage;            /* @5 */
  uint8_t armPowerStatus;        /* @9: 1 powered */
  uint8_t controlBoxTemperature; /* @10: truncated, low 8 bits */
  uint8_t reserved1[2];          /* @11 */
  uint8_t robotEmergencyStop;    /* @13 */
  uint8_t systemEmergencyStop;   /* @14 */
  uint8_t reserved2[2];          /* @15 */
  uint8_t armActive;             /* @17: 1 in BackDrive or Running */
  float endSpeed;                /* @18 */
} RobotDiagnosis;

/* The tool force sensor's six values, in the controller's order and unit. */
typedef struct ForceSensorData {
  double sensorData[6];
} ForceSensorData;

/* Device information; natural alignment, 228 bytes:
 *   deviceType               @0    always 0
 *   robotType[64]            @1    the controller's text, truncated, NUL-terminated
 *   robotSubType[64]         @65   likewise
 *   jointFirmwareVersion[8]  @132  one per joint, unused entries 0
 *   jointHardwareVersion[8]  @164  likewise
 *   toolFirmwareVersion[16]  @196  the version number as decimal text
 *   toolHardwareVersion[16]  @212  likewise */
typedef struct RobotDevInfo {
  uint8_t deviceType;
  char robotType[64];
  char robotSubType[64];
  int32_t jointFirmwareVersion[8];
  int32_t jointHardwareVersion[8];
  char toolFirmwareVersion[16];
  char toolHardwareVersion[16];
} RobotDevInfo;

#ifdef __cplusplus
} /* namespace vorn_robot_namespace */
#endif

#endif /* ZUDIRO_ROBOT_SERVICE_RS_STATE_TYPES_H */
