#pragma once

// One registration function per group of the Python module. Each creates its
// classes at once and returns the step that adds their __init__, methods and
// fields. module.cpp creates every class and enumeration first and runs those
// steps after, so every signature names the Python classes (a type not yet
// registered would show under its C++ name); the order of the steps is kept,
// and a later enum export overwrites an earlier module-level name.

#include <functional>

#include <pybind11/pybind11.h>

namespace zudiro_py {

// The methods of a group's classes, added once every class exists.
using Methods = std::function<void()>;

// Controller-wide interface classes (class, __init__, methods).
Methods registerRuntimeMachine(pybind11::module_& m);
Methods registerSystemInfo(pybind11::module_& m);
Methods registerMath(pybind11::module_& m);
Methods registerSerial(pybind11::module_& m);
Methods registerSocket(pybind11::module_& m);
Methods registerRegisterControl(pybind11::module_& m);

// The client classes.
Methods registerVornApi(pybind11::module_& m);
Methods registerRpcClient(pybind11::module_& m);

// Real-time and script channel classes: RtdeClient, ScriptClient,
// ScriptWriter, InputParser, OutputBuilder.
Methods registerChannelClients(pybind11::module_& m);

// The 16 enumerations with their values and module-level exports, at once.
void registerEnums(pybind11::module_& m);
// RobotMsg, then RtdeRecipe (their fields come with the methods).
Methods registerRecords(pybind11::module_& m);
void registerException(pybind11::module_& m);
// errorCode2Str, then returnValue2Str.
void registerFunctions(pybind11::module_& m);
// The interpreter-exit hook (conversions.h); last, after every registration.
void registerExitHook(pybind11::module_& m);

}  // namespace zudiro_py
