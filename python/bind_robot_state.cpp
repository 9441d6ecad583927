// RobotState: one robot's measured and target state, identities and versions.
// Each method is the facade's member function itself, in the module's
// registration order.

#include <memory>

#include "common_interface/robot_state.h"
#include "python/bindings_robot.h"
#include "python/conversions.h"

namespace zudiro_py {
namespace ci = kesh::common_interface;

void registerRobotState(py::module_& m) {
  using C = ci::RobotState;
  py::class_<C, std::shared_ptr<C>>(m, "RobotState")
      .def(py::init<>())
      .def("getRobotModeType", &C::getRobotModeType)
      .def("getSafetyModeType", &C::getSafetyModeType)
      .def("isPowerOn", &C::isPowerOn)
      .def("isSteady", &C::isSteady)
      .def("isCollisionOccurred", &C::isCollisionOccurred)
      .def("isWithinSafetyLimits", &C::isWithinSafetyLimits)
      .def("getTcpPose", &C::getTcpPose)
      .def("getTargetTcpPose", &C::getTargetTcpPose)
      .def("getToolPose", &C::getToolPose)
      .def("getTcpSpeed", &C::getTcpSpeed)
      .def("getTcpForce", &C::getTcpForce)
      .def("getElbowPosistion", &C::getElbowPosistion)
      .def("getElbowVelocity", &C::getElbowVelocity)
      .def("getBaseForce", &C::getBaseForce)
      .def("getTcpTargetPose", &C::getTcpTargetPose)
      .def("getTcpTargetSpeed", &C::getTcpTargetSpeed)
      .def("getTcpTargetForce", &C::getTcpTargetForce)
      .def("getJointState", &C::getJointState)
      .def("getJointServoMode", &C::getJointServoMode)
      .def("getJointPositions", &C::getJointPositions)
      .def("getJointSpeeds", &C::getJointSpeeds)
      .def("getJointAccelerations", &C::getJointAccelerations)
      .def("getJointTorqueSensors", &C::getJointTorqueSensors)
      .def("getBaseForceSensor", &C::getBaseForceSensor)
      .def("getTcpForceSensors", &C::getTcpForceSensors)
      .def("getJointCurrents", &C::getJointCurrents)
      .def("getJointVoltages", &C::getJointVoltages)
      .def("getJointTemperatures", &C::getJointTemperatures)
      .def("getJointUniqueIds", &C::getJointUniqueIds)
      .def("getJointFirmwareVersions", &C::getJointFirmwareVersions)
      .def("getJointHardwareVersions", &C::getJointHardwareVersions)
      .def("getMasterBoardUniqueId", &C::getMasterBoardUniqueId)
      .def("getMasterBoardFirmwareVersion", &C::getMasterBoardFirmwareVersion)
      .def("getMasterBoardHardwareVersion", &C::getMasterBoardHardwareVersion)
      .def("getSlaveBoardUniqueId", &C::getSlaveBoardUniqueId)
      .def("getSlaveBoardFirmwareVersion", &C::getSlaveBoardFirmwareVersion)
      .def("getSlaveBoardHardwareVersion", &C::getSlaveBoardHardwareVersion)
      .def("getToolUniqueId", &C::getToolUniqueId)
      .def("getToolFirmwareVersion", &C::getToolFirmwareVersion)
      .def("getToolHardwareVersion", &C::getToolHardwareVersion)
      .def("getPedestalUniqueId", &C::getPedestalUniqueId)
      .def("getPedestalFirmwareVersion", &C::getPedestalFirmwareVersion)
      .def("getPedestalHardwareVersion", &C::getPedestalHardwareVersion)
      .def("getJointTargetPositions", &C::getJointTargetPositions)
      .def("getJointTargetSpeeds", &C::getJointTargetSpeeds)
      .def("getJointTargetAccelerations", &C::getJointTargetAccelerations)
      .def("getJointTargetTorques", &C::getJointTargetTorques)
      .def("getJointTargetCurrents", &C::getJointTargetCurrents)
      .def("getControlBoxTemperature", &C::getControlBoxTemperature)
      .def("getControlBoxHumidity", &C::getControlBoxHumidity)
      .def("getMainVoltage", &C::getMainVoltage)
      .def("getMainCurrent", &C::getMainCurrent)
      .def("getRobotVoltage", &C::getRobotVoltage)
      .def("getRobotCurrent", &C::getRobotCurrent);
}

}  // namespace zudiro_py
