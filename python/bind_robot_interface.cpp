// RobotInterface with its nine getters, ForceControl and SyncMove: small
// per-robot classes grouped in one translation unit. Each method is the
// facade's member function itself, in the module's registration order.

#include <memory>

#include "common_interface/force_control.h"
#include "common_interface/io_control.h"
#include "common_interface/motion_control.h"
#include "common_interface/robot_algorithm.h"
#include "common_interface/robot_config.h"
#include "common_interface/robot_interface.h"
#include "common_interface/robot_manage.h"
#include "common_interface/robot_state.h"
#include "common_interface/sync_move.h"
#include "common_interface/trace.h"
#include "python/bindings_robot.h"
#include "python/conversions.h"

namespace zudiro_py {
namespace ci = kesh::common_interface;

// The getters hand out the robot interface's own shared objects, so Python
// gets back the same object while one is alive.
void registerRobotInterface(py::module_& m) {
  using C = ci::RobotInterface;
  py::class_<C, std::shared_ptr<C>>(m, "RobotInterface")
      .def(py::init<>())
      .def("getRobotConfig", &C::getRobotConfig)
      .def("getMotionControl", &C::getMotionControl)
      .def("getForceControl", &C::getForceControl)
      .def("getIoControl", &C::getIoControl)
      .def("getSyncMove", &C::getSyncMove)
      .def("getRobotAlgorithm", &C::getRobotAlgorithm)
      .def("getRobotManage", &C::getRobotManage)
      .def("getRobotState", &C::getRobotState)
      .def("getTrace", &C::getTrace);
}

void registerForceControl(py::module_& m) {
  using C = ci::ForceControl;
  py::class_<C, std::shared_ptr<C>>(m, "ForceControl")
      .def(py::init<>())
      .def("fcEnable", &C::fcEnable)
      .def("fcDisable", &C::fcDisable)
      .def("isFcEnabled", &C::isFcEnabled)
      .def("setTargetForce", &C::setTargetForce)
      .def("setDynamicModel", &C::setDynamicModel)
      .def("getDynamicModel", &C::getDynamicModel)
      .def("setCondForce", &C::setCondForce)
      .def("setCondOrient", &C::setCondOrient)
      .def("setCondPlane", &C::setCondPlane)
      .def("setCondCylinder", &C::setCondCylinder)
      .def("setCondSphere", &C::setCondSphere)
      .def("setCondTcpSpeed", &C::setCondTcpSpeed)
      .def("setCondActive", &C::setCondActive)
      .def("isCondFullfiled", &C::isCondFullfiled)
      .def("setSupvForce", &C::setSupvForce)
      .def("setSupvOrient", &C::setSupvOrient)
      .def("setSupvPosBox", &C::setSupvPosBox)
      .def("setSupvPosCylinder", &C::setSupvPosCylinder)
      .def("setSupvPosSphere", &C::setSupvPosSphere)
      .def("setSupvReoriSpeed", &C::setSupvReoriSpeed)
      .def("setSupvTcpSpeed", &C::setSupvTcpSpeed)
      .def("setLpFilter", &C::setLpFilter)
      .def("resetLpFilter", &C::resetLpFilter)
      .def("speedChangeTune", &C::speedChangeTune)
      .def("speedChangeEnable", &C::speedChangeEnable)
      .def("speedChangeDisable", &C::speedChangeDisable)
      .def("setDamping", &C::setDamping)
      .def("resetDamping", &C::resetDamping)
      .def("softFloatEnable", &C::softFloatEnable)
      .def("softFloatDisable", &C::softFloatDisable)
      .def("isSoftFloatEnabled", &C::isSoftFloatEnabled);
}

void registerSyncMove(py::module_& m) {
  using C = ci::SyncMove;
  py::class_<C, std::shared_ptr<C>>(m, "SyncMove")
      .def(py::init<>())
      .def("sync", &C::sync)
      .def("syncMoveOn", &C::syncMoveOn)
      .def("syncMoveSegment", &C::syncMoveSegment)
      .def("syncMoveOff", &C::syncMoveOff)
      .def("syncMoveUndo", &C::syncMoveUndo)
      .def("waitSyncTasks", &C::waitSyncTasks)
      .def("isSyncMoveOn", &C::isSyncMoveOn)
      .def("syncMoveSuspend", &C::syncMoveSuspend)
      .def("syncMoveResume", &C::syncMoveResume);
}

}  // namespace zudiro_py
