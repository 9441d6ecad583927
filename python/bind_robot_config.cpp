// RobotConfig: one robot's configuration. Each method is the facade's member
// function itself, in the module's registration order.
//
// confirmSafetyParameters and calcSafetyParametersCheckSum take a record with
// no Python class, so every call of them from Python is a TypeError.

#include <memory>

#include "common_interface/robot_config.h"
#include "python/bindings_robot.h"
#include "python/conversions.h"

namespace zudiro_py {
namespace ci = kesh::common_interface;

void registerRobotConfig(py::module_& m) {
  using C = ci::RobotConfig;
  py::class_<C, std::shared_ptr<C>>(m, "RobotConfig")
      .def(py::init<>())
      .def("getDof", &C::getDof)
      .def("getName", &C::getName)
      .def("getCycletime", &C::getCycletime)
      .def("setSlowDownFraction", &C::setSlowDownFraction)
      .def("getSlowDownFraction", &C::getSlowDownFraction)
      .def("getRobotType", &C::getRobotType)
      .def("getRobotSubType", &C::getRobotSubType)
      .def("getControlBoxType", &C::getControlBoxType)
      .def("getDefaultToolAcc", &C::getDefaultToolAcc)
      .def("getDefaultToolSpeed", &C::getDefaultToolSpeed)
      .def("getDefaultJointAcc", &C::getDefaultJointAcc)
      .def("getDefaultJointSpeed", &C::getDefaultJointSpeed)
      .def("setMountingPose", &C::setMountingPose)
      .def("getMountingPose", &C::getMountingPose)
      .def("setCollisionLevel", &C::setCollisionLevel)
      .def("getCollisionLevel", &C::getCollisionLevel)
      .def("setCollisionStopType", &C::setCollisionStopType)
      .def("getCollisionStopType", &C::getCollisionStopType)
      .def("setHomePosition", &C::setHomePosition)
      .def("getHomePosition", &C::getHomePosition)
      .def("setFreedriveDamp", &C::setFreedriveDamp)
      .def("getFreedriveDamp", &C::getFreedriveDamp)
      .def("getTcpForceSensorNames", &C::getTcpForceSensorNames)
      .def("selectTcpForceSensor", &C::selectTcpForceSensor)
      .def("hasTcpForceSensor", &C::hasTcpForceSensor)
      .def("setTcpForceOffset", &C::setTcpForceOffset)
      .def("getTcpForceOffset", &C::getTcpForceOffset)
      .def("getBaseForceSensorNames", &C::getBaseForceSensorNames)
      .def("selectBaseForceSensor", &C::selectBaseForceSensor)
      .def("hasBaseForceSensor", &C::hasBaseForceSensor)
      .def("setBaseForceOffset", &C::setBaseForceOffset)
      .def("getBaseForceOffset", &C::getBaseForceOffset)
      .def("setPersistentParameters", &C::setPersistentParameters)
      .def("setKinematicsCompensate", &C::setKinematicsCompensate)
      .def("setHardwareCustomParameters", &C::setHardwareCustomParameters)
      .def("getHardwareCustomParameters", &C::getHardwareCustomParameters)
      .def("setRobotZero", &C::setRobotZero)
      .def("getKinematicsParam", &C::getKinematicsParam)
      .def("getKinematicsCompensate", &C::getKinematicsCompensate)
      .def("getSafetyParametersCheckSum", &C::getSafetyParametersCheckSum)
      .def("confirmSafetyParameters", &C::confirmSafetyParameters)
      .def("calcSafetyParametersCheckSum", &C::calcSafetyParametersCheckSum)
      .def("getJointMaxPositions", &C::getJointMaxPositions)
      .def("getJointMinPositions", &C::getJointMinPositions)
      .def("getJointMaxSpeeds", &C::getJointMaxSpeeds)
      .def("getJointMaxAccelerations", &C::getJointMaxAccelerations)
      .def("getTcpMaxSpeeds", &C::getTcpMaxSpeeds)
      .def("getTcpMaxAccelerations", &C::getTcpMaxAccelerations)
      .def("toolSpaceInRange", &C::toolSpaceInRange)
      .def("setPayload", &C::setPayload)
      .def("getPayload", &C::getPayload)
      .def("getTcpOffset", &C::getTcpOffset)
      .def("getGravity", &C::getGravity)
      .def("setGravity", &C::setGravity)
      .def("setTcpOffset", &C::setTcpOffset)
      .def("setToolInertial", &C::setToolInertial)
      .def("firmwareUpdate", &C::firmwareUpdate)
      .def("getFirmwareUpdateProcess", &C::getFirmwareUpdateProcess)
      .def("setTcpForceSensorPose", &C::setTcpForceSensorPose)
      .def("getTcpForceSensorPose", &C::getTcpForceSensorPose);
}

}  // namespace zudiro_py
