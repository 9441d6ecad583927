// MotionControl: one robot's motion. Each method is the facade's member
// function itself, in the module's registration order.
//
// moveCircle2 takes a record with no Python class, so every call of it from
// Python is a TypeError.

#include <memory>

#include "common_interface/motion_control.h"
#include "python/bindings_robot.h"
#include "python/conversions.h"

namespace zudiro_py {
namespace ci = kesh::common_interface;

void registerMotionControl(py::module_& m) {
  using C = ci::MotionControl;
  py::class_<C, std::shared_ptr<C>>(m, "MotionControl")
      .def(py::init<>())
      .def("getEqradius", &C::getEqradius)
      .def("getSpeedFraction", &C::getSpeedFraction)
      .def("setSpeedFraction", &C::setSpeedFraction)
      .def("speedFractionCritical", &C::speedFractionCritical)
      .def("isSpeedFractionCritical", &C::isSpeedFractionCritical)
      .def("pathOffsetEnable", &C::pathOffsetEnable)
      .def("pathOffsetSet", &C::pathOffsetSet)
      .def("pathOffsetDisable", &C::pathOffsetDisable)
      .def("jointOffsetEnable", &C::jointOffsetEnable)
      .def("jointOffsetSet", &C::jointOffsetSet)
      .def("jointOffsetDisable", &C::jointOffsetDisable)
      .def("getTrajectoryQueueSize", &C::getTrajectoryQueueSize)
      .def("getQueueSize", &C::getQueueSize)
      .def("getExecId", &C::getExecId)
      .def("getDuration", &C::getDuration)
      .def("getMotionLeftTime", &C::getMotionLeftTime)
      .def("getProgress", &C::getProgress)
      .def("setWorkObjectHold", &C::setWorkObjectHold)
      .def("getWorkObjectHold", &C::getWorkObjectHold)
      .def("getPauseJointPositions", &C::getPauseJointPositions)
      .def("setServoMode", &C::setServoMode)
      .def("isServoModeEnabled", &C::isServoModeEnabled)
      .def("servoJoint", &C::servoJoint)
      .def("followJoint", &C::followJoint)
      .def("followLine", &C::followLine)
      .def("speedJoint", &C::speedJoint)
      .def("resumeSpeedJoint", &C::resumeSpeedJoint)
      .def("speedLine", &C::speedLine)
      .def("resumeSpeedLine", &C::resumeSpeedLine)
      .def("moveSpline", &C::moveSpline)
      .def("moveJoint", &C::moveJoint)
      .def("resumeMoveJoint", &C::resumeMoveJoint)
      .def("moveLine", &C::moveLine)
      .def("moveProcess", &C::moveProcess)
      .def("resumeMoveLine", &C::resumeMoveLine)
      .def("moveCircle", &C::moveCircle)
      .def("setCirclePathMode", &C::setCirclePathMode)
      .def("moveCircle2", &C::moveCircle2)
      .def("pathBufferAlloc", &C::pathBufferAlloc)
      .def("pathBufferAppend", &C::pathBufferAppend)
      .def("pathBufferEval", &C::pathBufferEval)
      .def("pathBufferValid", &C::pathBufferValid)
      .def("pathBufferFree", &C::pathBufferFree)
      .def("pathBufferList", &C::pathBufferList)
      .def("movePathBuffer", &C::movePathBuffer)
      .def("moveIntersection", &C::moveIntersection)
      .def("stopJoint", &C::stopJoint)
      .def("resumeStopJoint", &C::resumeStopJoint)
      .def("stopLine", &C::stopLine)
      .def("resumeStopLine", &C::resumeStopLine)
      .def("weaveStart", &C::weaveStart)
      .def("weaveEnd", &C::weaveEnd)
      .def("storePath", &C::storePath)
      .def("stopMove", &C::stopMove)
      .def("startMove", &C::startMove)
      .def("clearPath", &C::clearPath)
      .def("restoPath", &C::restoPath)
      .def("setFuturePointSamplePeriod", &C::setFuturePointSamplePeriod)
      .def("getFuturePathPointsJoint", &C::getFuturePathPointsJoint)
      .def("conveyorTrackCircle", &C::conveyorTrackCircle)
      .def("conveyorTrackLine", &C::conveyorTrackLine)
      .def("conveyorTrackStop", &C::conveyorTrackStop);
}

}  // namespace zudiro_py
