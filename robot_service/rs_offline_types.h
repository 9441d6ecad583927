#ifndef ZUDIRO_ROBOT_SERVICE_RS_OFFLINE_TYPES_H
#define ZUDIRO_ROBOT_SERVICE_RS_OFFLINE_TYPES_H

/// \file
/// Enumerations of the dynamic-identification placeholders and the tool
/// calibration, in the C11/C++17 subset of rs_types.h;
/// in C++ they live in vorn_robot_namespace. Both are 32-bit ints in C++ as
/// well: the operations that take them ignore the value, so any int value is a
/// valid argument.

#include <stdint.h>

#include "robot_service/rs_types.h"

#ifdef __cplusplus
namespace vorn_robot_namespace {
#endif

/// The kind of excitation trajectory of a dynamic identification.
typedef ZUDIRO_RS_INT_ENUM(Robot_Dyn_identify_traj){
    RobotDynIdentifyTrajDefault = 0} Robot_Dyn_identify_traj;

/// How the tool calibration finds the tool orientation; the service always
/// lets the controller identify it from the calibration poses.
typedef ZUDIRO_RS_INT_ENUM(ToolKinematicsOriCalibrateMathod){
    ToolOriCalibrateMathodDefault = 0} ToolKinematicsOriCalibrateMathod;

#ifdef __cplusplus
} /* namespace vorn_robot_namespace */
#endif

#endif /* ZUDIRO_ROBOT_SERVICE_RS_OFFLINE_TYPES_H */
