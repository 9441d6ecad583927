#ifndef ZUDIRO_ROBOT_SERVICE_RS_SAFETY_TYPES_H
#define ZUDIRO_ROBOT_SERVICE_RS_SAFETY_TYPES_H

/// \file
/// Records of the robot service's safety configuration, regulate-speed mode,
/// parameter caches and of the operations it does not support. The C11/C++17
/// subset of rs_types.h (included first), so the C interface can name them;
/// in C++ they live in vorn_robot_namespace.
///
/// The service copies the opaque records whole (byte for byte) and reads none
/// of their fields; their layout only fixes their size.

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#include "robot_service/rs_types.h"

#ifdef __cplusplus
namespace vorn_robot_namespace {
#endif

/// The safety limits sent by robotServiceSetRobotSafetyConfig; 32 bytes.
/// Each limit travels as a float of the same value (no scaling).
/// operationalMode: 0 Disabled, 2 Manual, 1 and any other value Automatic.
typedef struct RobotSafetyConfig {
  uint16_t jointSpeedLimit[6];  ///< Byte 0: the joint speed limits, joint 1 first.
  uint32_t tcpSpeedLimit;       ///< Byte 12: the tool speed limit.
  uint32_t tcpForceLimit;       ///< Byte 16: the tool force limit.
  uint32_t momentumLimit;       ///< Byte 20: the momentum limit.
  uint32_t powerLimit;          ///< Byte 24: the power limit.
  uint8_t reserved;             ///< Byte 28: not read.
  uint8_t operationalMode;      ///< Byte 29: 0 Disabled, 2 Manual, any other value Automatic.
} RobotSafetyConfig;

/// Regulate-speed parameters, kept whole by the service; 64 bytes. Only
/// referenceSpeed is read (the first joint's speed it scales against, in the
/// controller's unit).
typedef struct RegulateSpeedModeParamConfig_t {
  uint8_t reserved0[8];   ///< Byte 0: not read.
  uint8_t reserved1[8];   ///< Byte 8: not read.
  double referenceSpeed;  ///< Byte 16: the first joint's speed the regulation scales against.
  uint8_t reserved2[40];  ///< Byte 24: not read.
} RegulateSpeedModeParamConfig_t;

/* Opaque parameter records, cached whole for their getters. */
/// The joints' parameters: opaque, cached whole for their getter.
typedef struct RobotJointsParameter {
  uint8_t data[512];  ///< The bytes, copied whole.
} RobotJointsParameter;

/// The base parameters: opaque, cached whole for their getter.
typedef struct RobotBaseParameters {
  uint8_t data[256];  ///< The bytes, copied whole.
} RobotBaseParameters;

/// The seam-tracking parameters: opaque, cached whole for their getter.
typedef struct SeamTracking {
  uint8_t data[256];  ///< The bytes, copied whole.
} SeamTracking;

/// The recognition parameters: opaque, cached whole for their getter.
typedef struct RobotRecongnitionParam {
  uint8_t data[256];  ///< The bytes, copied whole.
} RobotRecongnitionParam;

/* Records that only unsupported operations name; never read or written. */
/// A gravity component; only an unsupported operation names it, never read or written.
typedef struct RobotGravityComponent {
  double components[3];  ///< Never read or written.
} RobotGravityComponent;

/// A safety status; only an unsupported operation names it, never read or written.
typedef struct PelkSafetyStatus {
  uint8_t data[32];  ///< Never read or written.
} PelkSafetyStatus;

/// Weave parameters; only unsupported operations name them, never read or written.
typedef struct WeaveMove {
  uint8_t data[128];  ///< Never read or written.
} WeaveMove;

/// Admittance parameters; only unsupported operations name them, never read or written.
typedef struct AdmittancePatam_t {
  uint8_t data[128];  ///< Never read or written.
} AdmittancePatam_t;

/// Joint offsets; only unsupported operations name them, never read or written.
typedef struct RobotJointOffset {
  double offsets[6];  ///< Never read or written.
} RobotJointOffset;

/// A position and a quaternion; only an unsupported operation names it, never read or written.
typedef struct PositionAndQuaternion {
  Pos position;     ///< Never read or written.
  Ori orientation;  ///< Never read or written.
} PositionAndQuaternion;

/// The pose format of a road-point file; passed through uninterpreted.
typedef ZUDIRO_RS_INT_ENUM(POSITION_ORIENTATION_TYPE){
    POSITION_ORIENTATION_TYPE_0 = 0} POSITION_ORIENTATION_TYPE;

#ifdef __cplusplus
} /* namespace vorn_robot_namespace */
#endif

#endif /* ZUDIRO_ROBOT_SERVICE_RS_SAFETY_TYPES_H */
