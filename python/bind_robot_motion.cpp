// MotionControl: one robot's motion. Each method is the facade's member
// function itself, in the module's registration order.
//
// moveCircle2 takes a record with no Python class, so every call of it from
// Python is a TypeError.

#include <memory>

#include "common_interface/motion_control.h"
#include "python/bindings_robot.h"
#include "python/conversions.h"
#include "python/documented.h"

namespace zudiro_py {
namespace ci = kesh::common_interface;

// Registers the motion class in two phases: the call itself creates the Python type, and the
// callable it returns later adds the constructor and the methods. Both phases work on one type
// through cls, which the callable carries with it. The caller has to keep the returned callable
// and run it, because until then the Python type exists without anything bound here.
Methods registerMotionControl(py::module_& m) {
  using C = ci::MotionControl;
  // The shared_ptr holder lets a Python object and C++ code own the same instance under one count.
  // pybind11 expects a single holder kind per type, so code that hands this class to Python as a
  // shared_ptr depends on this choice.
  Bound cls(py::class_<C, std::shared_ptr<C>>(m, "MotionControl"));
  // cls is captured by value because the local is gone once this function returns; a reference
  // would dangle when the step runs. mutable gives the body a non-const copy to call the binding
  // methods on.
  return [cls]() mutable {
    // A plain &C::name works only while the name has one overload in the facade; a second one
    // makes the address ambiguous until a cast picks it. For moveCircle2 the argument's caster
    // refuses in load whatever Python passes, so the TypeError comes before the facade is entered.
    cls.init(py::init<>())
        .method("getEqradius", &C::getEqradius)
        .method("getSpeedFraction", &C::getSpeedFraction)
        .method("setSpeedFraction", &C::setSpeedFraction)
        .method("speedFractionCritical", &C::speedFractionCritical)
        .method("isSpeedFractionCritical", &C::isSpeedFractionCritical)
        .method("pathOffsetEnable", &C::pathOffsetEnable)
        .method("pathOffsetSet", &C::pathOffsetSet)
        .method("pathOffsetDisable", &C::pathOffsetDisable)
        .method("jointOffsetEnable", &C::jointOffsetEnable)
        .method("jointOffsetSet", &C::jointOffsetSet)
        .method("jointOffsetDisable", &C::jointOffsetDisable)
        .method("getTrajectoryQueueSize", &C::getTrajectoryQueueSize)
        .method("getQueueSize", &C::getQueueSize)
        .method("getExecId", &C::getExecId)
        .method("getDuration", &C::getDuration)
        .method("getMotionLeftTime", &C::getMotionLeftTime)
        .method("getProgress", &C::getProgress)
        .method("setWorkObjectHold", &C::setWorkObjectHold)
        .method("getWorkObjectHold", &C::getWorkObjectHold)
        .method("getPauseJointPositions", &C::getPauseJointPositions)
        .method("setServoMode", &C::setServoMode)
        .method("isServoModeEnabled", &C::isServoModeEnabled)
        .method("servoJoint", &C::servoJoint)
        .method("followJoint", &C::followJoint)
        .method("followLine", &C::followLine)
        .method("speedJoint", &C::speedJoint)
        .method("resumeSpeedJoint", &C::resumeSpeedJoint)
        .method("speedLine", &C::speedLine)
        .method("resumeSpeedLine", &C::resumeSpeedLine)
        .method("moveSpline", &C::moveSpline)
        .method("moveJoint", &C::moveJoint)
        .method("resumeMoveJoint", &C::resumeMoveJoint)
        .method("moveLine", &C::moveLine)
        .method("moveProcess", &C::moveProcess)
        .method("resumeMoveLine", &C::resumeMoveLine)
        .method("moveCircle", &C::moveCircle)
        .method("setCirclePathMode", &C::setCirclePathMode)
        .method("moveCircle2", &C::moveCircle2)
        .method("pathBufferAlloc", &C::pathBufferAlloc)
        .method("pathBufferAppend", &C::pathBufferAppend)
        .method("pathBufferEval", &C::pathBufferEval)
        .method("pathBufferValid", &C::pathBufferValid)
        .method("pathBufferFree", &C::pathBufferFree)
        .method("pathBufferList", &C::pathBufferList)
        .method("movePathBuffer", &C::movePathBuffer)
        .method("moveIntersection", &C::moveIntersection)
        .method("stopJoint", &C::stopJoint)
        .method("resumeStopJoint", &C::resumeStopJoint)
        .method("stopLine", &C::stopLine)
        .method("resumeStopLine", &C::resumeStopLine)
        .method("weaveStart", &C::weaveStart)
        .method("weaveEnd", &C::weaveEnd)
        .method("storePath", &C::storePath)
        .method("stopMove", &C::stopMove)
        .method("startMove", &C::startMove)
        .method("clearPath", &C::clearPath)
        .method("restoPath", &C::restoPath)
        .method("setFuturePointSamplePeriod", &C::setFuturePointSamplePeriod)
        .method("getFuturePathPointsJoint", &C::getFuturePathPointsJoint)
        .method("conveyorTrackCircle", &C::conveyorTrackCircle)
        .method("conveyorTrackLine", &C::conveyorTrackLine)
        .method("conveyorTrackStop", &C::conveyorTrackStop);
  };
}

}  // namespace zudiro_py
