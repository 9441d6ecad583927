#ifndef ZUDIRO_ROBOT_SERVICE_RS_TEACH_TYPES_H
#define ZUDIRO_ROBOT_SERVICE_RS_TEACH_TYPES_H

/// \file
/// Enumerations of the robot service's teach, stop, power, start-up and
/// control operations. Written in the C11/C++17 subset of rs_types.h; in C++
/// they live in vorn_robot_namespace. All are 32-bit ints in C++ too, so any
/// int value (an unknown mode or command included) is a valid argument.

#include "robot_service/rs_types.h"

#ifdef __cplusplus
namespace vorn_robot_namespace {
#endif

/// The axis of a teach (jog) motion: a joint, or along or about a base (or
/// teach-frame) axis. Any other value moves nothing.
typedef ZUDIRO_RS_INT_ENUM(teach_mode){
    TeachJoint1 = 1, TeachJoint2 = 2,   TeachJoint3 = 3,   TeachJoint4 = 4,
    TeachJoint5 = 5, TeachJoint6 = 6,   TeachMoveX = 7,    TeachMoveY = 8,
    TeachMoveZ = 9,  TeachRotateX = 10, TeachRotateY = 11, TeachRotateZ = 12} teach_mode;

/// Control of the controller's program; any other value does nothing.
typedef ZUDIRO_RS_INT_ENUM(RobotMoveControlCommand){MoveControlStop = 0, MoveControlPause = 1,
                                                    MoveControlResume = 2} RobotMoveControlCommand;

/// The arm's state as the start-up reports it.
typedef ZUDIRO_RS_INT_ENUM(ROBOT_SERVICE_STATE){ServiceStateIdle = 0, ServiceStateBooting = 1,
                                                ServiceStateRunning = 2, ServiceStatePowerOff = 4,
                                                ServiceStateNoController = 7} ROBOT_SERVICE_STATE;

/// Whole-robot commands; the reserved values are accepted and do nothing.
typedef ZUDIRO_RS_INT_ENUM(RobotControlCommand){
    ControlReleaseBrake = 0,        ControlPowerOff = 1,
    ControlReserved2 = 2,           ControlReserved3 = 3,
    ControlForceControlDisable = 4, ControlForceControlEnable = 5,
    ControlReserved6 = 6,           ControlReserved7 = 7,
    ControlStartupFlag1On = 8,      ControlStartupFlag1Off = 9,
    ControlReserved10 = 10,         ControlReserved11 = 11,
    ControlStartupFlag2On = 12,     ControlStartupFlag2Off = 13,
    ControlReserved14 = 14,         ControlReserved15 = 15} RobotControlCommand;

#ifdef __cplusplus
} /* namespace vorn_robot_namespace */
#endif

#endif /* ZUDIRO_ROBOT_SERVICE_RS_TEACH_TYPES_H */
