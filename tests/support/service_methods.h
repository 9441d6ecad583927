/*
 * Gives each method name one definition, so the tests that set a simulator answer and those that
 * look up recorded requests use the same string.
 */
#pragma once

#include <string>

namespace zudiro_test {

// The remote methods the move tests look for, by their full wire names.
namespace method {
// LoggedInService::params() compares names exactly, so one spelt differently from the wire would
// yield zero requests instead of an error.
inline const std::string kFk = "rob1.RobotAlgorithm.forwardKinematics";
inline const std::string kIk = "rob1.RobotAlgorithm.inverseKinematics";
inline const std::string kTcpPose = "rob1.RobotState.getTcpPose";
inline const std::string kTcpOffset = "rob1.RobotConfig.getTcpOffset";
inline const std::string kJoints = "rob1.RobotState.getJointPositions";
inline const std::string kMoveLine = "rob1.MotionControl.moveLine";
inline const std::string kMoveJoint = "rob1.MotionControl.moveJoint";
inline const std::string kExecId = "rob1.MotionControl.getExecId";
inline const std::string kFollow = "rob1.MotionControl.followJoint";
inline const std::string kOffsetEnable = "rob1.MotionControl.pathOffsetEnable";
inline const std::string kOffsetSet = "rob1.MotionControl.pathOffsetSet";
inline const std::string kOffsetDisable = "rob1.MotionControl.pathOffsetDisable";
}  // namespace method

}  // namespace zudiro_test
