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

namespace zudiro_py {
namespace ci = kesh::common_interface;

void registerRobotAlgorithm(py::module_& m) {
  using C = ci::RobotAlgorithm;
  py::class_<C, std::shared_ptr<C>>(m, "RobotAlgorithm")
      .def(py::init<>())
      .def("calibrateTcpForceSensor", &C::calibrateTcpForceSensor)
      .def("calibrateTcpForceSensor2", &C::calibrateTcpForceSensor2)
      .def("payloadIdentify", &C::payloadIdentify)
      .def("payloadCalculateFinished", &C::payloadCalculateFinished)
      .def("getPayloadIdentifyResult", &C::getPayloadIdentifyResult)
      .def("generatePayloadIdentifyTraj", &C::generatePayloadIdentifyTraj)
      .def("payloadIdentifyTrajGenFinished", &C::payloadIdentifyTrajGenFinished)
      .def("frictionModelIdentify", &C::frictionModelIdentify)
      .def("calibWorkpieceCoordinatePara", &C::calibWorkpieceCoordinatePara)
      .def("forwardDynamics", &C::forwardDynamics)
      .def("forwardKinematics", &C::forwardKinematics)
      .def("forwardToolKinematics", &C::forwardToolKinematics)
      .def("inverseKinematics", &C::inverseKinematics)
      .def("inverseKinematicsAll", &C::inverseKinematicsAll)
      .def("inverseToolKinematics", &C::inverseToolKinematics)
      .def("inverseToolKinematicsAll", &C::inverseToolKinematicsAll)
      .def("pathMovej", &C::pathMovej)
      .def("pathBlend3Points", &C::pathBlend3Points);
}

void registerRobotManage(py::module_& m) {
  using C = ci::RobotManage;
  py::class_<C, std::shared_ptr<C>>(m, "RobotManage")
      .def(py::init<>())
      .def("poweron", &C::poweron)
      .def("startup", &C::startup)
      .def("poweroff", &C::poweroff)
      .def("backdrive", &C::backdrive)
      .def("freedrive", &C::freedrive)
      .def("setSim", &C::setSim)
      .def("setOperationalMode", &C::setOperationalMode)
      .def("getOperationalMode", &C::getOperationalMode)
      .def("getRobotControlMode", &C::getRobotControlMode)
      .def("isSimulationEnabled", &C::isSimulationEnabled)
      .def("isFreedriveEnabled", &C::isFreedriveEnabled)
      .def("isBackdriveEnabled", &C::isBackdriveEnabled)
      .def("setUnlockProtectiveStop", &C::setUnlockProtectiveStop)
      .def("startRecord", &C::startRecord)
      .def("stopRecord", &C::stopRecord)
      .def("pauseRecord", &C::pauseRecord)
      .def("restartInterfaceBoard", &C::restartInterfaceBoard)
      .def("setLinkModeEnable", &C::setLinkModeEnable)
      .def("isLinkModeEnabled", &C::isLinkModeEnabled);
}

void registerTrace(py::module_& m) {
  using C = ci::Trace;
  py::class_<C, std::shared_ptr<C>>(m, "Trace")
      .def(py::init<>())
      .def("alarm", &C::alarm)
      .def("popup", &C::popup)
      .def("textmsg", &C::textmsg)
      .def("peek", &C::peek);
}

}  // namespace zudiro_py
