// ServiceInterface: joint angles, current waypoint, joint limits, joint status
// and joint common data.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <vector>

#include "common_interface/robot_config.h"
#include "common_interface/robot_state.h"
#include "robot_service/service_impl.h"

namespace ns = vorn_robot_namespace;
using kesh::robot_service::fieldInteger;
using kesh::robot_service::requireValues;
using kesh::robot_service::underConvention;

namespace {

// The joint getters and the limits copy this many values. robotServiceGetCurrentWaypointInfo also
// passes it to robotServiceRobotFk, which answers ErrCode_ParamError for a count other than 6, so
// the two must change together.
constexpr int kJoints = 6;

// Element `at` of an answer for an integer field of T (see fieldInteger).
template <typename T>
T elementAsInteger(const std::vector<double>& values, std::size_t at, const char* what) {
  // The length is checked before values[at] is read. It is derived from the index, not from
  // kJoints: joint 0 needs one value, joint 5 needs six.
  requireValues(values, at + 1, what);
  return fieldInteger<T>(values[at], what);
}

}  // namespace

// Takes one snapshot of the positions, checks its length, then copies it. The check stands before
// the first write to param.
int ServiceInterface::robotServiceGetJointAngleInfo(ns::JointParam& param) {
  return underConvention([&]() -> int {
    const auto q = impl_->robot().getRobotState()->getJointPositions();
    requireValues(q, kJoints, "getJointPositions");
    for (int i = 0; i < kJoints; ++i) param.jointPos[i] = q[i];
    return ns::ErrCode_Success;
  });
}

// Reads the joints once and hands that same snapshot to the forward kinematics, so the pose and
// the joint angles stored in the waypoint belong together.
int ServiceInterface::robotServiceGetCurrentWaypointInfo(ns::wayPoint_S& waypoint) {
  ns::JointParam q{};
  // Whatever code the joint read answered, the caller gets ErrCode_InternalVariableError. The
  // waypoint has not been touched at this point.
  if (robotServiceGetJointAngleInfo(q) != ns::ErrCode_Success) {
    std::cout << "get joint angle error!" << std::endl;
    return ns::ErrCode_InternalVariableError;
  }
  // The kinematics' own answer goes through unchanged, for example ErrCode_FkFailed.
  return robotServiceRobotFk(q.jointPos, kJoints, waypoint);
}

// Both vectors are fetched and checked before the first pair is written, so a lower limit is not
// stored without its upper one.
int ServiceInterface::robotServiceGetJointPositionLimit(ns::JointRangeOfMotion& range) {
  return underConvention([&]() -> int {
    auto config = impl_->robot().getRobotConfig();
    const auto min = config->getJointMinPositions();
    const auto max = config->getJointMaxPositions();
    requireValues(min, kJoints, "getJointMinPositions");
    requireValues(max, kJoints, "getJointMaxPositions");
    for (int i = 0; i < kJoints; ++i) {
      range.rangeValues[i].minValue = min[i];
      range.rangeValues[i].maxValue = max[i];
    }
    return ns::ErrCode_Success;
  });
}

// Works in three stages: fetch eight vectors, check that they hold count values, convert into a
// working copy. The caller's array is replaced at the end in one step.
int ServiceInterface::robotServiceGetRobotJointStatus(ns::JointStatus* status, int count) {
  if (status == nullptr) return -1;
  return underConvention([&]() -> int {
    auto& robot = impl_->robot();
    const auto current = robot.getRobotState()->getJointCurrents();
    const auto speed = robot.getRobotState()->getJointSpeeds();
    const auto position = robot.getRobotState()->getJointPositions();
    const auto voltage = robot.getRobotState()->getJointVoltages();
    const auto temperature = robot.getRobotState()->getJointTemperatures();
    const auto targetCurrent = robot.getRobotState()->getJointTargetCurrents();
    const auto targetSpeed = robot.getRobotState()->getJointTargetSpeeds();
    const auto targetPosition = robot.getRobotState()->getJointTargetPositions();
    // This test must stay ahead of the cast below: a count of -1 would turn into a huge
    // std::size_t. It comes after the reads, so the controller is asked even for a count of 0.
    if (count <= 0) return ns::ErrCode_Success;
    const auto n = static_cast<std::size_t>(count);
    // The required length follows count, not kJoints. With a count of 3, three values per vector
    // are enough; with 7, all eight vectors must hold seven.
    requireValues(current, n, "getJointCurrents");
    requireValues(speed, n, "getJointSpeeds");
    requireValues(position, n, "getJointPositions");
    requireValues(voltage, n, "getJointVoltages");
    requireValues(temperature, n, "getJointTemperatures");
    requireValues(targetCurrent, n, "getJointTargetCurrents");
    requireValues(targetSpeed, n, "getJointTargetSpeeds");
    requireValues(targetPosition, n, "getJointTargetPositions");
    // Every conversion that can fail runs before the caller's array is touched.
    std::vector<ns::JointStatus> out(status, status + n);
    // The working copy starts from the caller's own entries, so a field that this loop does not
    // assign keeps the value the caller had put there.
    for (std::size_t j = 0; j < n; ++j) {
      // The target type must match the field. Both currents and actualSpeed are integer fields and
      // go through fieldInteger; targetSpeed is a float field, so the two speeds are converted
      // differently.
      out[j].actualCurrent = fieldInteger<std::int32_t>(current[j], "getJointCurrents");
      out[j].actualSpeed = fieldInteger<std::int32_t>(speed[j], "getJointSpeeds");
      out[j].actualPosition = static_cast<float>(position[j]);
      out[j].voltage = static_cast<float>(voltage[j]);
      out[j].temperature = static_cast<float>(temperature[j]);
      out[j].targetCurrent = fieldInteger<std::int32_t>(targetCurrent[j], "getJointTargetCurrents");
      out[j].targetSpeed = static_cast<float>(targetSpeed[j]);
      out[j].targetPosition = static_cast<float>(targetPosition[j]);
    }
    std::copy(out.begin(), out.end(), status);
    return ns::ErrCode_Success;
  });
}

// Fills the entries directly and asks for the vectors again for each joint: a count of 6 makes 60
// getter calls. The values of one entry, or of two joints, may therefore come from slightly
// different moments.
int ServiceInterface::robotServiceGetJointCommonData(ns::JointCommonData* data, int count) {
  if (data == nullptr) return -1;
  return underConvention([&]() -> int {
    // With a count of 0 or less the loop body does not run, and the answer is 30000 without a
    // question to the controller.
    for (int i = 0; i < count; ++i) {
      const auto at = static_cast<std::size_t>(i);
      ns::JointCommonData& d = data[i];
      auto& robot = impl_->robot();
      // The template argument has to follow the width of the field: current takes 16 bits here,
      // while targetCurrent below takes 32.
      d.current = elementAsInteger<std::int16_t>(robot.getRobotState()->getJointCurrents(), at,
                                                 "getJointCurrents");
      d.temperature = elementAsInteger<std::int16_t>(robot.getRobotState()->getJointTemperatures(),
                                                     at, "getJointTemperatures");
      const auto modes = robot.getRobotState()->getJointServoMode();
      // elementAsInteger accepts vectors of double, so the servo modes repeat its length check by
      // hand and are then cast directly.
      requireValues(modes, at + 1, "getJointServoMode");
      d.servoMode = static_cast<std::int16_t>(modes[at]);
      d.targetCurrent = elementAsInteger<std::int32_t>(
          robot.getRobotState()->getJointTargetCurrents(), at, "getJointTargetCurrents");
      d.targetSpeed = elementAsInteger<std::int32_t>(robot.getRobotState()->getJointTargetSpeeds(),
                                                     at, "getJointTargetSpeeds");
      d.targetPosition = elementAsInteger<std::int32_t>(
          robot.getRobotState()->getJointTargetPositions(), at, "getJointTargetPositions");
      d.maxSpeed = elementAsInteger<std::int16_t>(robot.getRobotConfig()->getJointMaxSpeeds(), at,
                                                  "getJointMaxSpeeds");
      d.maxAcceleration = elementAsInteger<std::int16_t>(
          robot.getRobotConfig()->getJointMaxAccelerations(), at, "getJointMaxAccelerations");
      d.minPosition = elementAsInteger<std::int32_t>(robot.getRobotConfig()->getJointMinPositions(),
                                                     at, "getJointMinPositions");
      d.maxPosition = elementAsInteger<std::int32_t>(robot.getRobotConfig()->getJointMaxPositions(),
                                                     at, "getJointMaxPositions");
    }
    return 30000;  // the operation's answer when nothing failed
  });
}
