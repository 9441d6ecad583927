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
#include "python/documented.h"

namespace zudiro_py {
namespace ci = kesh::common_interface;

// The getters hand out the robot interface's own shared objects, so Python
// gets back the same object while one is alive.
Methods registerRobotInterface(py::module_& m) {
  using C = ci::RobotInterface;
  // The getters return other bound classes, so this class depends on their registration. A getter
  // called before the class of its result is registered raises TypeError, because pybind11 has no
  // Python type to wrap the object in.
  Bound cls(py::class_<C, std::shared_ptr<C>>(m, "RobotInterface"));
  // The delay matters most for this class. If a caller registers in the order of this file,
  // ForceControl and SyncMove do not exist yet at this point. Binding getForceControl at once
  // would put kesh::common_interface::ForceControl into its signature text instead of the Python
  // name.
  return [cls]() mutable {
    // A returned shared_ptr is shared with the Python wrapper, so a part such as the IoControl
    // stays alive even after the script drops the RobotInterface. A null pointer arrives in Python
    // as None. When the last Python reference to a part goes away, the next getter call builds a
    // new wrapper, so id() values should not be stored.
    cls.init(py::init<>())
        .method("getRobotConfig", &C::getRobotConfig)
        .method("getMotionControl", &C::getMotionControl)
        .method("getForceControl", &C::getForceControl)
        .method("getIoControl", &C::getIoControl)
        .method("getSyncMove", &C::getSyncMove)
        .method("getRobotAlgorithm", &C::getRobotAlgorithm)
        .method("getRobotManage", &C::getRobotManage)
        .method("getRobotState", &C::getRobotState)
        .method("getTrace", &C::getTrace);
  };
}

Methods registerForceControl(py::module_& m) {
  using C = ci::ForceControl;
  Bound cls(py::class_<C, std::shared_ptr<C>>(m, "ForceControl"));
  return [cls]() mutable {
    // The quoted names repeat the C++ spelling letter for letter, isCondFullfiled included.
    // Scripts look methods up by these strings, so correcting one on the Python side alone would
    // break callers.
    cls.init(py::init<>())
        .method("fcEnable", &C::fcEnable)
        .method("fcDisable", &C::fcDisable)
        .method("isFcEnabled", &C::isFcEnabled)
        .method("setTargetForce", &C::setTargetForce)
        .method("setDynamicModel", &C::setDynamicModel)
        .method("getDynamicModel", &C::getDynamicModel)
        .method("setCondForce", &C::setCondForce)
        .method("setCondOrient", &C::setCondOrient)
        .method("setCondPlane", &C::setCondPlane)
        .method("setCondCylinder", &C::setCondCylinder)
        .method("setCondSphere", &C::setCondSphere)
        .method("setCondTcpSpeed", &C::setCondTcpSpeed)
        .method("setCondActive", &C::setCondActive)
        .method("isCondFullfiled", &C::isCondFullfiled)
        .method("setSupvForce", &C::setSupvForce)
        .method("setSupvOrient", &C::setSupvOrient)
        .method("setSupvPosBox", &C::setSupvPosBox)
        .method("setSupvPosCylinder", &C::setSupvPosCylinder)
        .method("setSupvPosSphere", &C::setSupvPosSphere)
        .method("setSupvReoriSpeed", &C::setSupvReoriSpeed)
        .method("setSupvTcpSpeed", &C::setSupvTcpSpeed)
        .method("setLpFilter", &C::setLpFilter)
        .method("resetLpFilter", &C::resetLpFilter)
        .method("speedChangeTune", &C::speedChangeTune)
        .method("speedChangeEnable", &C::speedChangeEnable)
        .method("speedChangeDisable", &C::speedChangeDisable)
        .method("setDamping", &C::setDamping)
        .method("resetDamping", &C::resetDamping)
        .method("softFloatEnable", &C::softFloatEnable)
        .method("softFloatDisable", &C::softFloatDisable)
        .method("isSoftFloatEnabled", &C::isSoftFloatEnabled);
  };
}

Methods registerSyncMove(py::module_& m) {
  using C = ci::SyncMove;
  Bound cls(py::class_<C, std::shared_ptr<C>>(m, "SyncMove"));
  return [cls]() mutable {
    // syncMoveOn and isSyncMoveOn are both methods and need parentheses. A bound method object
    // counts as true in Python, so "if s.isSyncMoveOn:" takes the branch whatever the state is,
    // while "if s.isSyncMoveOn():" tests the result.
    cls.init(py::init<>())
        .method("sync", &C::sync)
        .method("syncMoveOn", &C::syncMoveOn)
        .method("syncMoveSegment", &C::syncMoveSegment)
        .method("syncMoveOff", &C::syncMoveOff)
        .method("syncMoveUndo", &C::syncMoveUndo)
        .method("waitSyncTasks", &C::waitSyncTasks)
        .method("isSyncMoveOn", &C::isSyncMoveOn)
        .method("syncMoveSuspend", &C::syncMoveSuspend)
        .method("syncMoveResume", &C::syncMoveResume);
  };
}

}  // namespace zudiro_py
