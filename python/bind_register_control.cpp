// RegisterControl: its own translation unit (a long method list), bound like
// the other controller-wide classes.

#include <memory>

#include "common_interface/register_control.h"
#include "python/bindings.h"
#include "python/conversions.h"
#include "python/documented.h"

namespace zudiro_py {
namespace ci = kesh::common_interface;

// The Python type exists as soon as this function returns, but it cannot be constructed and has
// none of the methods below until the returned callable is run. That callable should be run once:
// pybind11 keeps a repeated definition of a name as a further overload instead of replacing the
// first.
Methods registerRegisterControl(py::module_& m) {
  using C = ci::RegisterControl;
  // The holder chosen here is part of the contract with other bindings. A function that hands a
  // RegisterControl to Python through a smart pointer has to use shared_ptr as well, since
  // pybind11 rejects a holder of another kind.
  Bound cls(py::class_<C, std::shared_ptr<C>>(m, "RegisterControl"));
  return [cls]() mutable {
    // pybind11 converts the arguments before the native call. For an int16_t parameter, 40000 is
    // above the limit of 32767, so Python gets a TypeError and the native function does not run. A
    // float parameter rounds instead: 0.1 becomes about 0.1000000015, so a value that went through
    // a float should be compared with a tolerance. A double keeps the full precision of a Python
    // float.
    cls.init(py::init<>())
        .method("getBoolInput", &C::getBoolInput)
        .method("setBoolInput", &C::setBoolInput)
        .method("getInt32Input", &C::getInt32Input)
        .method("setInt32Input", &C::setInt32Input)
        .method("getFloatInput", &C::getFloatInput)
        .method("setFloatInput", &C::setFloatInput)
        .method("getDoubleInput", &C::getDoubleInput)
        .method("setDoubleInput", &C::setDoubleInput)
        .method("getBoolOutput", &C::getBoolOutput)
        .method("setBoolOutput", &C::setBoolOutput)
        .method("getInt32Output", &C::getInt32Output)
        .method("setInt32Output", &C::setInt32Output)
        .method("getFloatOutput", &C::getFloatOutput)
        .method("setFloatOutput", &C::setFloatOutput)
        .method("getDoubleOutput", &C::getDoubleOutput)
        .method("setDoubleOutput", &C::setDoubleOutput)
        .method("getInt16Register", &C::getInt16Register)
        .method("setInt16Register", &C::setInt16Register)
        .method("variableUpdated", &C::variableUpdated)
        .method("hasNamedVariable", &C::hasNamedVariable)
        .method("getNamedVariableType", &C::getNamedVariableType)
        .method("getBool", &C::getBool)
        .method("setBool", &C::setBool)
        .method("getVecChar", &C::getVecChar)
        .method("setVecChar", &C::setVecChar)
        .method("getInt32", &C::getInt32)
        .method("setInt32", &C::setInt32)
        .method("getVecInt32", &C::getVecInt32)
        .method("setVecInt32", &C::setVecInt32)
        .method("getFloat", &C::getFloat)
        .method("setFloat", &C::setFloat)
        .method("getVecFloat", &C::getVecFloat)
        .method("setVecFloat", &C::setVecFloat)
        .method("getDouble", &C::getDouble)
        .method("setDouble", &C::setDouble)
        .method("getVecDouble", &C::getVecDouble)
        .method("setVecDouble", &C::setVecDouble)
        .method("getString", &C::getString)
        .method("setString", &C::setString)
        .method("clearNamedVariable", &C::clearNamedVariable)
        .method("modbusAddSignal", &C::modbusAddSignal)
        .method("modbusDeleteSignal", &C::modbusDeleteSignal)
        .method("modbusDeleteAllSignals", &C::modbusDeleteAllSignals)
        .method("modbusGetSignalStatus", &C::modbusGetSignalStatus)
        .method("modbusGetSignalNames", &C::modbusGetSignalNames)
        .method("modbusGetSignalTypes", &C::modbusGetSignalTypes)
        .method("modbusGetSignalValues", &C::modbusGetSignalValues)
        .method("modbusGetSignalErrors", &C::modbusGetSignalErrors)
        .method("modbusSendCustomCommand", &C::modbusSendCustomCommand)
        .method("modbusSetDigitalInputAction", &C::modbusSetDigitalInputAction)
        .method("modbusSetOutputRunstate", &C::modbusSetOutputRunstate)
        .method("modbusSetOutputSignal", &C::modbusSetOutputSignal)
        .method("modbusSetOutputSignalPulse", &C::modbusSetOutputSignalPulse)
        .method("modbusSetSignalUpdateFrequency", &C::modbusSetSignalUpdateFrequency);
  };
}

}  // namespace zudiro_py
