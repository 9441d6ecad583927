// RobotAlgorithm, RobotManage and Trace: small per-robot classes grouped in
// one translation unit. Each method is the facade's member function itself,
// in the module's registration order.
//
// generatePayloadIdentifyTraj takes a record with no Python class, so every
// call of it from Python is a TypeError.

#include <memory>

#include "common_interface/robot_algorithm.h"
#include "common_interface/robot_manage.h"
#include "common_interface/trace.h"
#include "python/bindings_robot.h"
#include "python/conversions.h"
#include "python/documented.h"

namespace zudiro_py {
namespace ci = kesh::common_interface;

// The class is created now and its methods when the callable runs. pybind11 looks up argument
// converters during a call, not while a method is being defined. That is why the row for
// generatePayloadIdentifyTraj can be bound at all: the definition succeeds, and the TypeError
// comes from argument conversion, before the native function is entered.
Methods registerRobotAlgorithm(py::module_& m) {
  using C = ci::RobotAlgorithm;
  Bound cls(py::class_<C, std::shared_ptr<C>>(m, "RobotAlgorithm"));
  return [cls]() mutable {
    // calibrateTcpForceSensor and calibrateTcpForceSensor2 are separate Python names, not
    // overloads of one. pybind11 does not choose between them by the arguments, so the script has
    // to name the one it means. The same holds for inverseKinematics and inverseKinematicsAll.
    cls.init(py::init<>())
        .method("calibrateTcpForceSensor", &C::calibrateTcpForceSensor)
        .method("calibrateTcpForceSensor2", &C::calibrateTcpForceSensor2)
        .method("payloadIdentify", &C::payloadIdentify)
        .method("payloadCalculateFinished", &C::payloadCalculateFinished)
        .method("getPayloadIdentifyResult", &C::getPayloadIdentifyResult)
        .method("generatePayloadIdentifyTraj", &C::generatePayloadIdentifyTraj)
        .method("payloadIdentifyTrajGenFinished", &C::payloadIdentifyTrajGenFinished)
        .method("frictionModelIdentify", &C::frictionModelIdentify)
        .method("calibWorkpieceCoordinatePara", &C::calibWorkpieceCoordinatePara)
        .method("forwardDynamics", &C::forwardDynamics)
        .method("forwardKinematics", &C::forwardKinematics)
        .method("forwardToolKinematics", &C::forwardToolKinematics)
        .method("inverseKinematics", &C::inverseKinematics)
        .method("inverseKinematicsAll", &C::inverseKinematicsAll)
        .method("inverseToolKinematics", &C::inverseToolKinematics)
        .method("inverseToolKinematicsAll", &C::inverseToolKinematicsAll)
        .method("pathMovej", &C::pathMovej)
        .method("pathBlend3Points", &C::pathBlend3Points);
  };
}

Methods registerRobotManage(py::module_& m) {
  using C = ci::RobotManage;
  Bound cls(py::class_<C, std::shared_ptr<C>>(m, "RobotManage"));
  return [cls]() mutable {
    // The constructor makes a new native RobotManage. It is not the object that
    // RobotInterface.getRobotManage hands out, so a script that wants to act on a given robot
    // interface takes the manager from that getter.
    cls.init(py::init<>())
        .method("poweron", &C::poweron)
        .method("startup", &C::startup)
        .method("poweroff", &C::poweroff)
        .method("backdrive", &C::backdrive)
        .method("freedrive", &C::freedrive)
        .method("setSim", &C::setSim)
        .method("setOperationalMode", &C::setOperationalMode)
        .method("getOperationalMode", &C::getOperationalMode)
        .method("getRobotControlMode", &C::getRobotControlMode)
        .method("isSimulationEnabled", &C::isSimulationEnabled)
        .method("isFreedriveEnabled", &C::isFreedriveEnabled)
        .method("isBackdriveEnabled", &C::isBackdriveEnabled)
        .method("setUnlockProtectiveStop", &C::setUnlockProtectiveStop)
        .method("startRecord", &C::startRecord)
        .method("stopRecord", &C::stopRecord)
        .method("pauseRecord", &C::pauseRecord)
        .method("restartInterfaceBoard", &C::restartInterfaceBoard)
        .method("setLinkModeEnable", &C::setLinkModeEnable)
        .method("isLinkModeEnabled", &C::isLinkModeEnabled);
  };
}

Methods registerTrace(py::module_& m) {
  using C = ci::Trace;
  Bound cls(py::class_<C, std::shared_ptr<C>>(m, "Trace"));
  // The callable captures its own class and does not use m. The callables of this file therefore
  // do not depend on each other, and once the classes are registered they can run in any order.
  return [cls]() mutable {
    cls.init(py::init<>())
        .method("alarm", &C::alarm)
        .method("popup", &C::popup)
        .method("textmsg", &C::textmsg)
        .method("peek", &C::peek);
  };
}

}  // namespace zudiro_py
