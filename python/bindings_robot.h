#pragma once

// Registration of the robot interface and its nine per-robot classes: each
// function creates its class with a shared holder and returns the step that
// adds its __init__ and methods (bindings.h). module.cpp calls them in the
// order declared here, right after the controller-wide classes.

#include <pybind11/pybind11.h>

#include "python/bindings.h"

namespace zudiro_py {

Methods registerRobotInterface(pybind11::module_& m);  // RobotInterface + its 9 getters
Methods registerRobotConfig(pybind11::module_& m);
Methods registerMotionControl(pybind11::module_& m);
Methods registerForceControl(pybind11::module_& m);
Methods registerIoControl(pybind11::module_& m);
Methods registerSyncMove(pybind11::module_& m);
Methods registerRobotAlgorithm(pybind11::module_& m);
Methods registerRobotManage(pybind11::module_& m);
Methods registerRobotState(pybind11::module_& m);
Methods registerTrace(pybind11::module_& m);

}  // namespace zudiro_py
