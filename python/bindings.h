#pragma once

// One registration function per group of the Python module. module.cpp calls
// them in a fixed order: a type registered later shows under its C++ name in
// the signature texts of earlier methods, and a later enum export overwrites
// an earlier module-level name.

#include <pybind11/pybind11.h>

namespace zudiro_py {

// Controller-wide interface classes (class, __init__, methods).
void registerRuntimeMachine(pybind11::module_& m);
void registerSystemInfo(pybind11::module_& m);
void registerMath(pybind11::module_& m);
void registerSerial(pybind11::module_& m);
void registerSocket(pybind11::module_& m);
void registerRegisterControl(pybind11::module_& m);

// The client classes.
void registerVornApi(pybind11::module_& m);
void registerRpcClient(pybind11::module_& m);

// Real-time and script channel classes: RtdeClient, ScriptClient,
// ScriptWriter, InputParser, OutputBuilder.
void registerChannelClients(pybind11::module_& m);

// The 16 enumerations with their module-level exports.
void registerEnums(pybind11::module_& m);
// RobotMsg, then RtdeRecipe.
void registerRecords(pybind11::module_& m);
void registerException(pybind11::module_& m);
// errorCode2Str, then returnValue2Str.
void registerFunctions(pybind11::module_& m);
// The interpreter-exit hook (conversions.h); last, after every registration.
void registerExitHook(pybind11::module_& m);

}  // namespace zudiro_py
