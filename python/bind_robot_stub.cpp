// Placeholder registrations of the robot classes (class and __init__ only)
// until their method lists are bound.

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

namespace py = pybind11;
namespace ci = kesh::common_interface;

namespace {
// Creates the Python class for T and its no-argument constructor in one go, so there is no later
// step to run. T must be default constructible.
template <class T>
void bare(py::module_& m, const char* name) {
  // The class_ object is a temporary; the type outlives it because the module keeps a reference.
  py::class_<T, std::shared_ptr<T>>(m, name).def(py::init<>());
}
}  // namespace

// The template argument picks the C++ type and the string the Python name; nothing checks that
// they agree, so change both together.
void registerRobotInterface(py::module_& m) { bare<ci::RobotInterface>(m, "RobotInterface"); }
void registerRobotConfig(py::module_& m) { bare<ci::RobotConfig>(m, "RobotConfig"); }
void registerMotionControl(py::module_& m) { bare<ci::MotionControl>(m, "MotionControl"); }
void registerForceControl(py::module_& m) { bare<ci::ForceControl>(m, "ForceControl"); }
void registerIoControl(py::module_& m) { bare<ci::IoControl>(m, "IoControl"); }
void registerSyncMove(py::module_& m) { bare<ci::SyncMove>(m, "SyncMove"); }
void registerRobotAlgorithm(py::module_& m) { bare<ci::RobotAlgorithm>(m, "RobotAlgorithm"); }
void registerRobotManage(py::module_& m) { bare<ci::RobotManage>(m, "RobotManage"); }
// After this call RobotState() works in Python, but getTcpPose on the result raises
// AttributeError, as bare defines only the constructor.
void registerRobotState(py::module_& m) { bare<ci::RobotState>(m, "RobotState"); }
void registerTrace(py::module_& m) { bare<ci::Trace>(m, "Trace"); }
