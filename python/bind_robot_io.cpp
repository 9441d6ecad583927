// IoControl: one robot's digital and analog IO, run states, input actions,
// static-link IO and encoder. Each method is the facade's member function
// itself, in the module's registration order.

#include <memory>

#include "common_interface/io_control.h"
#include "python/bindings_robot.h"
#include "python/conversions.h"

namespace zudiro_py {
namespace ci = kesh::common_interface;

void registerIoControl(py::module_& m) {
  using C = ci::IoControl;
  py::class_<C, std::shared_ptr<C>>(m, "IoControl")
      .def(py::init<>())
      .def("getStandardDigitalInputNum", &C::getStandardDigitalInputNum)
      .def("getToolDigitalInputNum", &C::getToolDigitalInputNum)
      .def("getConfigurableDigitalInputNum", &C::getConfigurableDigitalInputNum)
      .def("getStandardDigitalOutputNum", &C::getStandardDigitalOutputNum)
      .def("getToolDigitalOutputNum", &C::getToolDigitalOutputNum)
      .def("setToolIoInput", &C::setToolIoInput)
      .def("isToolIoInput", &C::isToolIoInput)
      .def("getConfigurableDigitalOutputNum", &C::getConfigurableDigitalOutputNum)
      .def("getStandardAnalogInputNum", &C::getStandardAnalogInputNum)
      .def("getToolAnalogInputNum", &C::getToolAnalogInputNum)
      .def("getStandardAnalogOutputNum", &C::getStandardAnalogOutputNum)
      .def("getToolAnalogOutputNum", &C::getToolAnalogOutputNum)
      .def("setDigitalInputActionDefault", &C::setDigitalInputActionDefault)
      .def("setStandardDigitalInputAction", &C::setStandardDigitalInputAction)
      .def("setToolDigitalInputAction", &C::setToolDigitalInputAction)
      .def("setConfigurableDigitalInputAction", &C::setConfigurableDigitalInputAction)
      .def("getStandardDigitalInputAction", &C::getStandardDigitalInputAction)
      .def("getToolDigitalInputAction", &C::getToolDigitalInputAction)
      .def("getConfigurableDigitalInputAction", &C::getConfigurableDigitalInputAction)
      .def("setDigitalOutputRunstateDefault", &C::setDigitalOutputRunstateDefault)
      .def("setStandardDigitalOutputRunstate", &C::setStandardDigitalOutputRunstate)
      .def("setToolDigitalOutputRunstate", &C::setToolDigitalOutputRunstate)
      .def("setConfigurableDigitalOutputRunstate", &C::setConfigurableDigitalOutputRunstate)
      .def("getStandardDigitalOutputRunstate", &C::getStandardDigitalOutputRunstate)
      .def("getToolDigitalOutputRunstate", &C::getToolDigitalOutputRunstate)
      .def("getConfigurableDigitalOutputRunstate", &C::getConfigurableDigitalOutputRunstate)
      .def("setStandardAnalogOutputRunstate", &C::setStandardAnalogOutputRunstate)
      .def("setToolAnalogOutputRunstate", &C::setToolAnalogOutputRunstate)
      .def("getStandardAnalogOutputRunstate", &C::getStandardAnalogOutputRunstate)
      .def("getToolAnalogOutputRunstate", &C::getToolAnalogOutputRunstate)
      .def("setStandardAnalogInputDomain", &C::setStandardAnalogInputDomain)
      .def("setToolAnalogInputDomain", &C::setToolAnalogInputDomain)
      .def("getStandardAnalogInputDomain", &C::getStandardAnalogInputDomain)
      .def("getToolAnalogInputDomain", &C::getToolAnalogInputDomain)
      .def("setStandardAnalogOutputDomain", &C::setStandardAnalogOutputDomain)
      .def("setToolAnalogOutputDomain", &C::setToolAnalogOutputDomain)
      .def("setToolVoltageOutputDomain", &C::setToolVoltageOutputDomain)
      .def("getToolVoltageOutputDomain", &C::getToolVoltageOutputDomain)
      .def("getStandardAnalogOutputDomain", &C::getStandardAnalogOutputDomain)
      .def("getToolAnalogOutputDomain", &C::getToolAnalogOutputDomain)
      .def("setStandardDigitalOutput", &C::setStandardDigitalOutput)
      .def("setStandardDigitalOutputPulse", &C::setStandardDigitalOutputPulse)
      .def("setToolDigitalOutput", &C::setToolDigitalOutput)
      .def("setToolDigitalOutputPulse", &C::setToolDigitalOutputPulse)
      .def("setConfigurableDigitalOutput", &C::setConfigurableDigitalOutput)
      .def("setConfigurableDigitalOutputPulse", &C::setConfigurableDigitalOutputPulse)
      .def("setStandardAnalogOutput", &C::setStandardAnalogOutput)
      .def("setToolAnalogOutput", &C::setToolAnalogOutput)
      .def("getStandardDigitalInput", &C::getStandardDigitalInput)
      .def("getStandardDigitalInputs", &C::getStandardDigitalInputs)
      .def("getToolDigitalInput", &C::getToolDigitalInput)
      .def("getToolDigitalInputs", &C::getToolDigitalInputs)
      .def("getConfigurableDigitalInput", &C::getConfigurableDigitalInput)
      .def("getConfigurableDigitalInputs", &C::getConfigurableDigitalInputs)
      .def("getStandardAnalogInput", &C::getStandardAnalogInput)
      .def("getToolAnalogInput", &C::getToolAnalogInput)
      .def("getStandardDigitalOutput", &C::getStandardDigitalOutput)
      .def("getStandardDigitalOutputs", &C::getStandardDigitalOutputs)
      .def("getToolDigitalOutput", &C::getToolDigitalOutput)
      .def("getToolDigitalOutputs", &C::getToolDigitalOutputs)
      .def("getConfigurableDigitalOutput", &C::getConfigurableDigitalOutput)
      .def("getConfigurableDigitalOutputs", &C::getConfigurableDigitalOutputs)
      .def("getStandardAnalogOutput", &C::getStandardAnalogOutput)
      .def("getToolAnalogOutput", &C::getToolAnalogOutput)
      .def("getStaticLinkInputNum", &C::getStaticLinkInputNum)
      .def("getStaticLinkOutputNum", &C::getStaticLinkOutputNum)
      .def("getStaticLinkInputs", &C::getStaticLinkInputs)
      .def("getStaticLinkOutputs", &C::getStaticLinkOutputs)
      .def("hasEncoderSensor", &C::hasEncoderSensor)
      .def("setEncDecoderType", &C::setEncDecoderType)
      .def("setEncTickCount", &C::setEncTickCount)
      .def("getEncDecoderType", &C::getEncDecoderType)
      .def("getEncTickCount", &C::getEncTickCount)
      .def("unwindEncDeltaTickCount", &C::unwindEncDeltaTickCount);
}

}  // namespace zudiro_py
