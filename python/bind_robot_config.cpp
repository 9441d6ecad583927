// RobotConfig: one robot's configuration. Each method is the facade's member
// function itself, in the module's registration order.
//
// confirmSafetyParameters and calcSafetyParametersCheckSum take a record with
// no Python class, so every call of them from Python is a TypeError.

#include <memory>

#include "common_interface/robot_config.h"
#include "python/bindings_robot.h"
#include "python/conversions.h"
#include "python/documented.h"

namespace zudiro_py {
namespace ci = kesh::common_interface;

// Registration comes in two parts: the class at once, the rows when the returned callable runs.
// The two methods that take a record are still defined like the others, so hasattr finds
// confirmSafetyParameters on an instance even though calls to it fail. A script cannot use the
// presence of a method as a sign that it can be called.
Methods registerRobotConfig(py::module_& m) {
  using C = ci::RobotConfig;
  // The string is the name scripts import, while the template argument is the key pybind11 uses to
  // convert RobotConfig objects. Both have to be new at this point, or the constructor of class_
  // throws and the import of the module fails.
  Bound cls(py::class_<C, std::shared_ptr<C>>(m, "RobotConfig"));
  // The lambda outlives this function's local cls, so it owns a copy. The copy still refers to the
  // same Python class, which is how rows added later reach the type that is already in the module.
  return [cls]() mutable {
    // Set and get rows are separate methods and do not form Python properties, so a value is
    // changed by calling the setter, not by assignment. Neighbouring rows such as
    // getJointMaxPositions and getJointMinPositions may well have the same C++ type; swapping
    // their pointers would then compile and give scripts the wrong limits. When a row is added or
    // moved, check the quoted name against its pointer.
    cls.init(py::init<>())
        .method("getDof", &C::getDof)
        .method("getName", &C::getName)
        .method("getCycletime", &C::getCycletime)
        .method("setSlowDownFraction", &C::setSlowDownFraction)
        .method("getSlowDownFraction", &C::getSlowDownFraction)
        .method("getRobotType", &C::getRobotType)
        .method("getRobotSubType", &C::getRobotSubType)
        .method("getControlBoxType", &C::getControlBoxType)
        .method("getDefaultToolAcc", &C::getDefaultToolAcc)
        .method("getDefaultToolSpeed", &C::getDefaultToolSpeed)
        .method("getDefaultJointAcc", &C::getDefaultJointAcc)
        .method("getDefaultJointSpeed", &C::getDefaultJointSpeed)
        .method("setMountingPose", &C::setMountingPose)
        .method("getMountingPose", &C::getMountingPose)
        .method("setCollisionLevel", &C::setCollisionLevel)
        .method("getCollisionLevel", &C::getCollisionLevel)
        .method("setCollisionStopType", &C::setCollisionStopType)
        .method("getCollisionStopType", &C::getCollisionStopType)
        .method("setHomePosition", &C::setHomePosition)
        .method("getHomePosition", &C::getHomePosition)
        .method("setFreedriveDamp", &C::setFreedriveDamp)
        .method("getFreedriveDamp", &C::getFreedriveDamp)
        .method("getTcpForceSensorNames", &C::getTcpForceSensorNames)
        .method("selectTcpForceSensor", &C::selectTcpForceSensor)
        .method("hasTcpForceSensor", &C::hasTcpForceSensor)
        .method("setTcpForceOffset", &C::setTcpForceOffset)
        .method("getTcpForceOffset", &C::getTcpForceOffset)
        .method("getBaseForceSensorNames", &C::getBaseForceSensorNames)
        .method("selectBaseForceSensor", &C::selectBaseForceSensor)
        .method("hasBaseForceSensor", &C::hasBaseForceSensor)
        .method("setBaseForceOffset", &C::setBaseForceOffset)
        .method("getBaseForceOffset", &C::getBaseForceOffset)
        .method("setPersistentParameters", &C::setPersistentParameters)
        .method("setKinematicsCompensate", &C::setKinematicsCompensate)
        .method("setHardwareCustomParameters", &C::setHardwareCustomParameters)
        .method("getHardwareCustomParameters", &C::getHardwareCustomParameters)
        .method("setRobotZero", &C::setRobotZero)
        .method("getKinematicsParam", &C::getKinematicsParam)
        .method("getKinematicsCompensate", &C::getKinematicsCompensate)
        .method("getSafetyParametersCheckSum", &C::getSafetyParametersCheckSum)
        .method("confirmSafetyParameters", &C::confirmSafetyParameters)
        .method("calcSafetyParametersCheckSum", &C::calcSafetyParametersCheckSum)
        .method("getJointMaxPositions", &C::getJointMaxPositions)
        .method("getJointMinPositions", &C::getJointMinPositions)
        .method("getJointMaxSpeeds", &C::getJointMaxSpeeds)
        .method("getJointMaxAccelerations", &C::getJointMaxAccelerations)
        .method("getTcpMaxSpeeds", &C::getTcpMaxSpeeds)
        .method("getTcpMaxAccelerations", &C::getTcpMaxAccelerations)
        .method("toolSpaceInRange", &C::toolSpaceInRange)
        .method("setPayload", &C::setPayload)
        .method("getPayload", &C::getPayload)
        .method("getTcpOffset", &C::getTcpOffset)
        .method("getGravity", &C::getGravity)
        .method("setGravity", &C::setGravity)
        .method("setTcpOffset", &C::setTcpOffset)
        .method("setToolInertial", &C::setToolInertial)
        .method("firmwareUpdate", &C::firmwareUpdate)
        .method("getFirmwareUpdateProcess", &C::getFirmwareUpdateProcess)
        .method("setTcpForceSensorPose", &C::setTcpForceSensorPose)
        .method("getTcpForceSensorPose", &C::getTcpForceSensorPose);
  };
}

}  // namespace zudiro_py
