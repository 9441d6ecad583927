// RobotState: one robot's measured and target state, identities and versions.
// Each method is the facade's member function itself, in the module's
// registration order.

#include <memory>

#include "common_interface/robot_state.h"
#include "python/bindings_robot.h"
#include "python/conversions.h"
#include "python/documented.h"

namespace zudiro_py {
namespace ci = kesh::common_interface;

// Exposes the state class to Python, splitting the work so that the type exists before its
// signatures are built. Calling this function only puts an empty type into the module; the
// returned step then attaches the constructor and the readers to that same type. No state is read
// during registration: the step stores member function pointers, and the facade runs only when
// Python calls a bound method.
Methods registerRobotState(py::module_& m) {
  using C = ci::RobotState;
  // This runs immediately, not in the returned step, so that bindings added later can already name
  // RobotState in their signatures. pybind11 refuses to register one C++ type twice in a module,
  // so this type must have no other class_ that runs for the same module.
  Bound cls(py::class_<C, std::shared_ptr<C>>(m, "RobotState"));
  // The step goes into a std::function, which needs a copyable callable, so it holds its own cls
  // and not a reference to the local. It does not capture m: the type was attached to the module
  // above.
  return [cls]() mutable {
    // The compiler checks the member pointer but not the string, which is the name Python callers
    // type, getElbowPosistion included; changing one breaks their scripts. getTargetTcpPose and
    // getTcpTargetPose are separate entries bound to separate members, so keep each string paired
    // with its own pointer.
    cls.init(py::init<>())
        .method("getRobotModeType", &C::getRobotModeType)
        .method("getSafetyModeType", &C::getSafetyModeType)
        .method("isPowerOn", &C::isPowerOn)
        .method("isSteady", &C::isSteady)
        .method("isCollisionOccurred", &C::isCollisionOccurred)
        .method("isWithinSafetyLimits", &C::isWithinSafetyLimits)
        .method("getTcpPose", &C::getTcpPose)
        .method("getTargetTcpPose", &C::getTargetTcpPose)
        .method("getToolPose", &C::getToolPose)
        .method("getTcpSpeed", &C::getTcpSpeed)
        .method("getTcpForce", &C::getTcpForce)
        .method("getElbowPosistion", &C::getElbowPosistion)
        .method("getElbowVelocity", &C::getElbowVelocity)
        .method("getBaseForce", &C::getBaseForce)
        .method("getTcpTargetPose", &C::getTcpTargetPose)
        .method("getTcpTargetSpeed", &C::getTcpTargetSpeed)
        .method("getTcpTargetForce", &C::getTcpTargetForce)
        .method("getJointState", &C::getJointState)
        .method("getJointServoMode", &C::getJointServoMode)
        .method("getJointPositions", &C::getJointPositions)
        .method("getJointSpeeds", &C::getJointSpeeds)
        .method("getJointAccelerations", &C::getJointAccelerations)
        .method("getJointTorqueSensors", &C::getJointTorqueSensors)
        .method("getBaseForceSensor", &C::getBaseForceSensor)
        .method("getTcpForceSensors", &C::getTcpForceSensors)
        .method("getJointCurrents", &C::getJointCurrents)
        .method("getJointVoltages", &C::getJointVoltages)
        .method("getJointTemperatures", &C::getJointTemperatures)
        .method("getJointUniqueIds", &C::getJointUniqueIds)
        .method("getJointFirmwareVersions", &C::getJointFirmwareVersions)
        .method("getJointHardwareVersions", &C::getJointHardwareVersions)
        .method("getMasterBoardUniqueId", &C::getMasterBoardUniqueId)
        .method("getMasterBoardFirmwareVersion", &C::getMasterBoardFirmwareVersion)
        .method("getMasterBoardHardwareVersion", &C::getMasterBoardHardwareVersion)
        .method("getSlaveBoardUniqueId", &C::getSlaveBoardUniqueId)
        .method("getSlaveBoardFirmwareVersion", &C::getSlaveBoardFirmwareVersion)
        .method("getSlaveBoardHardwareVersion", &C::getSlaveBoardHardwareVersion)
        .method("getToolUniqueId", &C::getToolUniqueId)
        .method("getToolFirmwareVersion", &C::getToolFirmwareVersion)
        .method("getToolHardwareVersion", &C::getToolHardwareVersion)
        .method("getPedestalUniqueId", &C::getPedestalUniqueId)
        .method("getPedestalFirmwareVersion", &C::getPedestalFirmwareVersion)
        .method("getPedestalHardwareVersion", &C::getPedestalHardwareVersion)
        .method("getJointTargetPositions", &C::getJointTargetPositions)
        .method("getJointTargetSpeeds", &C::getJointTargetSpeeds)
        .method("getJointTargetAccelerations", &C::getJointTargetAccelerations)
        .method("getJointTargetTorques", &C::getJointTargetTorques)
        .method("getJointTargetCurrents", &C::getJointTargetCurrents)
        .method("getControlBoxTemperature", &C::getControlBoxTemperature)
        .method("getControlBoxHumidity", &C::getControlBoxHumidity)
        .method("getMainVoltage", &C::getMainVoltage)
        .method("getMainCurrent", &C::getMainCurrent)
        .method("getRobotVoltage", &C::getRobotVoltage)
        .method("getRobotCurrent", &C::getRobotCurrent);
  };
}

}  // namespace zudiro_py
