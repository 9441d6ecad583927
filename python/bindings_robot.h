#pragma once

// Registration of the robot interface and its nine per-robot classes: each
// function registers its class with a shared holder, its __init__, then its
// methods in the module's fixed order. module.cpp calls them in the order
// declared here, right after the controller-wide classes.

#include <pybind11/pybind11.h>

namespace zudiro_py {

void registerRobotInterface(pybind11::module_& m);  // RobotInterface + its 9 getters
void registerRobotConfig(pybind11::module_& m);
void registerMotionControl(pybind11::module_& m);
void registerForceControl(pybind11::module_& m);
void registerIoControl(pybind11::module_& m);
void registerSyncMove(pybind11::module_& m);
void registerRobotAlgorithm(pybind11::module_& m);
void registerRobotManage(pybind11::module_& m);
void registerRobotState(pybind11::module_& m);
void registerTrace(pybind11::module_& m);

}  // namespace zudiro_py
