#ifndef ZUDIRO_ROBOT_SERVICE_RS_STATE_TYPES_H
#define ZUDIRO_ROBOT_SERVICE_RS_STATE_TYPES_H

/// \file
/// Records and enumerations of the robot service's state, joint-data,
/// diagnosis and device-information operations. The C11/C++17 subset of
/// rs_types.h, which includes this file (include that one); in C++ they live in
/// vorn_robot_namespace. Enumerations that callers may pass out of range are
/// 32-bit ints in C++ as well, so any int value is a valid argument.

#include <stdint.h>

#include "robot_service/rs_int_enum.h"
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
namespace vorn_robot_namespace {
#endif

/// The program runner's state as the service reports it.
typedef ZUDIRO_RS_INT_ENUM(RobotState){RobotStopped = 0, RobotRunning = 1,
                                       RobotPaused = 2} RobotState;

/// Simulation (the controller simulates the arm) or the real arm.
typedef ZUDIRO_RS_INT_ENUM(RobotWorkMode){RobotModeSimulator = 0, RobotModeReal = 1} RobotWorkMode;

/// Joint angles in radians, joint 1 first.
typedef struct JointParam {
  double jointPos[6];  ///< The angles, radians, joint 1 first.
} JointParam;

/// One joint's position range, radians.
typedef struct JointRangeValue {
  double minValue;  ///< The lowest position, radians.
  double maxValue;  ///< The highest position, radians.
} JointRangeValue;

/// The joints' position ranges; the remote query writes rangeValues only.
typedef struct JointRangeOfMotion {
  bool enable;                     ///< Kept as given; the remote query leaves it unchanged.
  JointRangeValue rangeValues[6];  ///< The ranges, joint 1 first.
} JointRangeOfMotion;

/// Common data of one joint; packed, 60 bytes. Every field holds the
/// controller's double truncated toward zero (16-bit fields: the low 16 bits),
/// unscaled; servoMode is the JointServoModeType value (-1 to 4). The
/// reserved bytes are never written.
typedef struct __attribute__((packed)) JointCommonData {
  int16_t current;          ///< Byte 0: the current.
  int16_t temperature;      ///< Byte 2: the temperature.
  int16_t servoMode;        ///< Byte 4: the servo mode, a JointServoModeType value.
  uint8_t reserved0[4];     ///< Byte 6: never written.
  int32_t targetCurrent;    ///< Byte 10: the target current.
  int32_t targetSpeed;      ///< Byte 14: the target speed.
  int32_t targetPosition;   ///< Byte 18: the target position.
  uint8_t reserved1[2];     ///< Byte 22: never written.
  int16_t maxSpeed;         ///< Byte 24: the speed limit.
  int16_t maxAcceleration;  ///< Byte 26: the acceleration limit.
  int32_t minPosition;      ///< Byte 28: the lowest position.
  int32_t maxPosition;      ///< Byte 32: the highest position.
  uint8_t reserved2[24];    ///< Byte 36: never written.
} JointCommonData;

/// Diagnosis of the robot; packed, 22 bytes. The diagnosis query writes the
/// fields from robotCurrent to armActive except the reserved bytes; endSpeed
/// is left to the caller (the C interface reads it).
typedef struct __attribute__((packed)) RobotDiagnosis {
  uint8_t reserved0;              ///< Byte 0: never written.
  float robotCurrent;             ///< Byte 1: the robot's current.
  float robotVoltage;             ///< Byte 5: the robot's voltage.
  uint8_t armPowerStatus;         ///< Byte 9: 1 powered.
  uint8_t controlBoxTemperature;  ///< Byte 10: the control box temperature, truncated, low 8 bits.
  uint8_t reserved1[2];           ///< Byte 11: never written.
  uint8_t robotEmergencyStop;     ///< Byte 13: the robot emergency stop.
  uint8_t systemEmergencyStop;    ///< Byte 14: the system emergency stop.
  uint8_t reserved2[2];           ///< Byte 15: never written.
  uint8_t armActive;              ///< Byte 17: 1 in BackDrive or Running.
  float endSpeed;                 ///< Byte 18: the tool's speed; left to the caller.
} RobotDiagnosis;

/// The tool force sensor's six values, in the controller's order and unit.
typedef struct ForceSensorData {
  double sensorData[6];  ///< The six values.
} ForceSensorData;

/// Device information; natural alignment, 228 bytes.
typedef struct RobotDevInfo {
  uint8_t deviceType;               ///< Byte 0: always 0.
  char robotType[64];               ///< Byte 1: the controller's text, truncated, NUL-terminated.
  char robotSubType[64];            ///< Byte 65: likewise.
  int32_t jointFirmwareVersion[8];  ///< Byte 132: one per joint, unused entries 0.
  int32_t jointHardwareVersion[8];  ///< Byte 164: likewise.
  char toolFirmwareVersion[16];     ///< Byte 196: the version number as decimal text.
  char toolHardwareVersion[16];     ///< Byte 212: likewise.
} RobotDevInfo;

#ifdef __cplusplus
} /* namespace vorn_robot_namespace */
#endif

#endif /* ZUDIRO_ROBOT_SERVICE_RS_STATE_TYPES_H */
