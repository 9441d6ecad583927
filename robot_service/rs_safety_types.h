#ifndef ZUDIRO_ROBOT_SERVICE_RS_SAFETY_TYPES_H
#define ZUDIRO_ROBOT_SERVICE_RS_SAFETY_TYPES_H

/* Records of the robot service's safety configuration, regulate-speed mode,
 * parameter caches and of the operations it does not support. The C11/C++17
 * subset of rs_types.h (included first), so the C interface can name them;
 * in C++ they live in vorn_robot_namespace.
 *
 * The service copies the opaque records whole (byte for byte) and reads none
 * of their fields; their layout only fixes their size. */

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#include "robot_service/rs_types.h"

#ifdef __cplusplus
namespace vorn_robot_namespace {
#endif

/* The safety limits sent by robotServiceSetRobotSafetyConfig; 32 bytes.
 * Each limit travels as a float of the same value (no scaling).
 * operationalMode: 0 Disabled, 2 Manual, 1 and any other value Automatic. */
typedef struct RobotSafetyConfig {
  uint16_t jointSpeedLimit[6]; /* @0, joint 1 first */
  uint32_t tcpSpeedLimit;      /* @12 */
  uint32_t tcpForceLimit;      /* @16 */
  uint32_t momentumLimit;      /* @20 */
  uint32_t powerLimit;         /* @24 */
  uint8_t reserved;            /* @28, not read */
  uint8_t operationalMode;     /* @29 */
} RobotSafetyConfig;

/* Regulate-speed parameters, kept whole by the service; 64 bytes. Only
 * referenceSpeed is read (the first joint's speed it scales against, in the
 * controller's unit). */
typedef struct RegulateSpeedModeParamConfig_t {
  uint8_t reserved0[8];  /* @0, not read */
  uint8_t reserved1[8];  /* @8, not read */
  double referenceSpeed; /* @16 */
  uint8_t reserved2[40]; /* @24, not read */
} RegulateSpeedModeParamConfig_t;

/* Opaque parameter records, cached whole for their getters. */
typedef struct RobotJointsParameter {
  uint8_t data[512];
} RobotJointsParameter;

typedef struct RobotBaseParameters {
  uint8_t data[256];
} RobotBaseParameters;

typedef struct SeamTracking {
  uint8_t data[256];
} SeamTracking;

typedef struct RobotRecongnitionParam {
  uint8_t data[256];
} RobotRecongnitionParam;

/* Records that only unsupported operations name; never read or written. */
typedef struct RobotGravityComponent {
  double components[3];
} RobotGravityComponent;

typedef struct PelkSafetyStatus {
  uint8_t data[32];
} PelkSafetyStatus;

typedef struct WeaveMove {
  uint8_t data[128];
} WeaveMove;

typedef struct AdmittancePatam_t {
  uint8_t data[128];
} AdmittancePatam_t;

typedef struct RobotJointOffset {
  double offsets[6];
} RobotJointOffset;

typedef struct PositionAndQuaternion {
  Pos position;
  Ori orientation;
} PositionAndQuaternion;

/* The pose format of a road-point file; passed through uninterpreted. */
typedef ZUDIRO_RS_INT_ENUM(POSITION_ORIENTATION_TYPE){
    POSITION_ORIENTATION_TYPE_0 = 0} POSITION_ORIENTATION_TYPE;

#ifdef __cplusplus
} /* namespace vorn_robot_namespace */
#endif

#endif /* ZUDIRO_ROBOT_SERVICE_RS_SAFETY_TYPES_H */
