// IoControl: one robot's digital and analog IO, run states, input actions,
// static-link IO and encoder. Each method is the facade's member function
// itself, in the module's registration order.

#include <memory>

#include "common_interface/io_control.h"
#include "python/bindings_robot.h"
#include "python/conversions.h"
#include "python/documented.h"

namespace zudiro_py {
namespace ci = kesh::common_interface;

// Puts the IoControl class into the module and returns the callable that fills it. Between the two
// steps a caller can register the types that these methods take or return, such as the enums for
// input actions and output run states. Enum arguments are matched by Python class, so a plain int
// passed for an enum parameter raises TypeError rather than being converted.
Methods registerIoControl(py::module_& m) {
  using C = ci::IoControl;
  // shared_ptr is also what lets RobotInterface.getIoControl hand its own object to Python without
  // giving up ownership. An IoControl built by calling the class is a different native object, so
  // a script that works with a particular robot interface goes through the getter.
  Bound cls(py::class_<C, std::shared_ptr<C>>(m, "IoControl"));
  // Nothing is bound while this line runs; the body waits until the callable is invoked. If the
  // callable is dropped without being run, the import can still succeed, but IoControl then has
  // neither a constructor nor these methods.
  return [cls]() mutable {
    // Many names differ by one letter or one word: getStandardDigitalInput and
    // getStandardDigitalInputs, or setToolDigitalOutput and setToolDigitalOutputPulse. They are
    // separate rows, and the compiler does not check that the string matches the pointer, so copy
    // both halves when adding one. Arguments are converted before the native call, so a wrong type
    // raises TypeError and no output is set. Where a parameter is a bool, pybind11 also accepts
    // other values by their truth: 0 becomes false, and 2 becomes true just like 1.
    cls.init(py::init<>())
        .method("getStandardDigitalInputNum", &C::getStandardDigitalInputNum)
        .method("getToolDigitalInputNum", &C::getToolDigitalInputNum)
        .method("getConfigurableDigitalInputNum", &C::getConfigurableDigitalInputNum)
        .method("getStandardDigitalOutputNum", &C::getStandardDigitalOutputNum)
        .method("getToolDigitalOutputNum", &C::getToolDigitalOutputNum)
        .method("setToolIoInput", &C::setToolIoInput)
        .method("isToolIoInput", &C::isToolIoInput)
        .method("getConfigurableDigitalOutputNum", &C::getConfigurableDigitalOutputNum)
        .method("getStandardAnalogInputNum", &C::getStandardAnalogInputNum)
        .method("getToolAnalogInputNum", &C::getToolAnalogInputNum)
        .method("getStandardAnalogOutputNum", &C::getStandardAnalogOutputNum)
        .method("getToolAnalogOutputNum", &C::getToolAnalogOutputNum)
        .method("setDigitalInputActionDefault", &C::setDigitalInputActionDefault)
        .method("setStandardDigitalInputAction", &C::setStandardDigitalInputAction)
        .method("setToolDigitalInputAction", &C::setToolDigitalInputAction)
        .method("setConfigurableDigitalInputAction", &C::setConfigurableDigitalInputAction)
        .method("getStandardDigitalInputAction", &C::getStandardDigitalInputAction)
        .method("getToolDigitalInputAction", &C::getToolDigitalInputAction)
        .method("getConfigurableDigitalInputAction", &C::getConfigurableDigitalInputAction)
        .method("setDigitalOutputRunstateDefault", &C::setDigitalOutputRunstateDefault)
        .method("setStandardDigitalOutputRunstate", &C::setStandardDigitalOutputRunstate)
        .method("setToolDigitalOutputRunstate", &C::setToolDigitalOutputRunstate)
        .method("setConfigurableDigitalOutputRunstate", &C::setConfigurableDigitalOutputRunstate)
        .method("getStandardDigitalOutputRunstate", &C::getStandardDigitalOutputRunstate)
        .method("getToolDigitalOutputRunstate", &C::getToolDigitalOutputRunstate)
        .method("getConfigurableDigitalOutputRunstate", &C::getConfigurableDigitalOutputRunstate)
        .method("setStandardAnalogOutputRunstate", &C::setStandardAnalogOutputRunstate)
        .method("setToolAnalogOutputRunstate", &C::setToolAnalogOutputRunstate)
        .method("getStandardAnalogOutputRunstate", &C::getStandardAnalogOutputRunstate)
        .method("getToolAnalogOutputRunstate", &C::getToolAnalogOutputRunstate)
        .method("setStandardAnalogInputDomain", &C::setStandardAnalogInputDomain)
        .method("setToolAnalogInputDomain", &C::setToolAnalogInputDomain)
        .method("getStandardAnalogInputDomain", &C::getStandardAnalogInputDomain)
        .method("getToolAnalogInputDomain", &C::getToolAnalogInputDomain)
        .method("setStandardAnalogOutputDomain", &C::setStandardAnalogOutputDomain)
        .method("setToolAnalogOutputDomain", &C::setToolAnalogOutputDomain)
        .method("setToolVoltageOutputDomain", &C::setToolVoltageOutputDomain)
        .method("getToolVoltageOutputDomain", &C::getToolVoltageOutputDomain)
        .method("getStandardAnalogOutputDomain", &C::getStandardAnalogOutputDomain)
        .method("getToolAnalogOutputDomain", &C::getToolAnalogOutputDomain)
        .method("setStandardDigitalOutput", &C::setStandardDigitalOutput)
        .method("setStandardDigitalOutputPulse", &C::setStandardDigitalOutputPulse)
        .method("setToolDigitalOutput", &C::setToolDigitalOutput)
        .method("setToolDigitalOutputPulse", &C::setToolDigitalOutputPulse)
        .method("setConfigurableDigitalOutput", &C::setConfigurableDigitalOutput)
        .method("setConfigurableDigitalOutputPulse", &C::setConfigurableDigitalOutputPulse)
        .method("setStandardAnalogOutput", &C::setStandardAnalogOutput)
        .method("setToolAnalogOutput", &C::setToolAnalogOutput)
        .method("getStandardDigitalInput", &C::getStandardDigitalInput)
        .method("getStandardDigitalInputs", &C::getStandardDigitalInputs)
        .method("getToolDigitalInput", &C::getToolDigitalInput)
        .method("getToolDigitalInputs", &C::getToolDigitalInputs)
        .method("getConfigurableDigitalInput", &C::getConfigurableDigitalInput)
        .method("getConfigurableDigitalInputs", &C::getConfigurableDigitalInputs)
        .method("getStandardAnalogInput", &C::getStandardAnalogInput)
        .method("getToolAnalogInput", &C::getToolAnalogInput)
        .method("getStandardDigitalOutput", &C::getStandardDigitalOutput)
        .method("getStandardDigitalOutputs", &C::getStandardDigitalOutputs)
        .method("getToolDigitalOutput", &C::getToolDigitalOutput)
        .method("getToolDigitalOutputs", &C::getToolDigitalOutputs)
        .method("getConfigurableDigitalOutput", &C::getConfigurableDigitalOutput)
        .method("getConfigurableDigitalOutputs", &C::getConfigurableDigitalOutputs)
        .method("getStandardAnalogOutput", &C::getStandardAnalogOutput)
        .method("getToolAnalogOutput", &C::getToolAnalogOutput)
        .method("getStaticLinkInputNum", &C::getStaticLinkInputNum)
        .method("getStaticLinkOutputNum", &C::getStaticLinkOutputNum)
        .method("getStaticLinkInputs", &C::getStaticLinkInputs)
        .method("getStaticLinkOutputs", &C::getStaticLinkOutputs)
        .method("hasEncoderSensor", &C::hasEncoderSensor)
        .method("setEncDecoderType", &C::setEncDecoderType)
        .method("setEncTickCount", &C::setEncTickCount)
        .method("getEncDecoderType", &C::getEncDecoderType)
        .method("getEncTickCount", &C::getEncTickCount)
        .method("unwindEncDeltaTickCount", &C::unwindEncDeltaTickCount);
  };
}

}  // namespace zudiro_py
