// RegisterControl: its own translation unit (a long method list), bound like
// the other controller-wide classes.

#include <memory>

#include "common_interface/register_control.h"
#include "python/bindings.h"
#include "python/conversions.h"

namespace zudiro_py {
namespace ci = kesh::common_interface;

void registerRegisterControl(py::module_& m) {
  using C = ci::RegisterControl;
  py::class_<C, std::shared_ptr<C>>(m, "RegisterControl")
      .def(py::init<>())
      .def("getBoolInput", &C::getBoolInput)
      .def("setBoolInput", &C::setBoolInput)
      .def("getInt32Input", &C::getInt32Input)
      .def("setInt32Input", &C::setInt32Input)
      .def("getFloatInput", &C::getFloatInput)
      .def("setFloatInput", &C::setFloatInput)
      .def("getDoubleInput", &C::getDoubleInput)
      .def("setDoubleInput", &C::setDoubleInput)
      .def("getBoolOutput", &C::getBoolOutput)
      .def("setBoolOutput", &C::setBoolOutput)
      .def("getInt32Output", &C::getInt32Output)
      .def("setInt32Output", &C::setInt32Output)
      .def("getFloatOutput", &C::getFloatOutput)
      .def("setFloatOutput", &C::setFloatOutput)
      .def("getDoubleOutput", &C::getDoubleOutput)
      .def("setDoubleOutput", &C::setDoubleOutput)
      .def("getInt16Register", &C::getInt16Register)
      .def("setInt16Register", &C::setInt16Register)
      .def("variableUpdated", &C::variableUpdated)
      .def("hasNamedVariable", &C::hasNamedVariable)
      .def("getNamedVariableType", &C::getNamedVariableType)
      .def("getBool", &C::getBool)
      .def("setBool", &C::setBool)
      .def("getVecChar", &C::getVecChar)
      .def("setVecChar", &C::setVecChar)
      .def("getInt32", &C::getInt32)
      .def("setInt32", &C::setInt32)
      .def("getVecInt32", &C::getVecInt32)
      .def("setVecInt32", &C::setVecInt32)
      .def("getFloat", &C::getFloat)
      .def("setFloat", &C::setFloat)
      .def("getVecFloat", &C::getVecFloat)
      .def("setVecFloat", &C::setVecFloat)
      .def("getDouble", &C::getDouble)
      .def("setDouble", &C::setDouble)
      .def("getVecDouble", &C::getVecDouble)
      .def("setVecDouble", &C::setVecDouble)
      .def("getString", &C::getString)
      .def("setString", &C::setString)
      .def("clearNamedVariable", &C::clearNamedVariable)
      .def("modbusAddSignal", &C::modbusAddSignal)
      .def("modbusDeleteSignal", &C::modbusDeleteSignal)
      .def("modbusDeleteAllSignals", &C::modbusDeleteAllSignals)
      .def("modbusGetSignalStatus", &C::modbusGetSignalStatus)
      .def("modbusGetSignalNames", &C::modbusGetSignalNames)
      .def("modbusGetSignalTypes", &C::modbusGetSignalTypes)
      .def("modbusGetSignalValues", &C::modbusGetSignalValues)
      .def("modbusGetSignalErrors", &C::modbusGetSignalErrors)
      .def("modbusSendCustomCommand", &C::modbusSendCustomCommand)
      .def("modbusSetDigitalInputAction", &C::modbusSetDigitalInputAction)
      .def("modbusSetOutputRunstate", &C::modbusSetOutputRunstate)
      .def("modbusSetOutputSignal", &C::modbusSetOutputSignal)
      .def("modbusSetOutputSignalPulse", &C::modbusSetOutputSignalPulse)
      .def("modbusSetSignalUpdateFrequency", &C::modbusSetSignalUpdateFrequency);
}

}  // namespace zudiro_py
