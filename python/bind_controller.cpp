// RuntimeMachine, SystemInfo, Math, Serial and Socket: the small
// controller-wide classes, grouped in one translation unit. Each method is
// bound straight to the facade's member function: positional arguments,
// pybind11's conversions of the exact native types, the interpreter lock held
// for the whole call.

#include <memory>

#include "common_interface/math.h"
#include "common_interface/runtime_machine.h"
#include "common_interface/serial.h"
#include "common_interface/socket.h"
#include "common_interface/system_info.h"
#include "python/bindings.h"
#include "python/conversions.h"
#include "python/documented.h"

namespace zudiro_py {
namespace ci = kesh::common_interface;

// The work is split in two steps. The call itself puts an empty RuntimeMachine class into the
// module; the returned callable, when run, adds the constructor and the methods. The gap lets a
// caller register other classes in between. That matters because pybind11 writes a method's
// signature text at the moment the method is defined, and a type with no Python class by then
// appears under its C++ name.
Methods registerRuntimeMachine(py::module_& m) {
  using C = ci::RuntimeMachine;
  // With a shared_ptr holder, a Python instance shares ownership with C++ code that holds the same
  // object. pybind11 throws here if the C++ type is already registered or the module already has
  // an attribute of this name, so a second call for the same module fails.
  Bound cls(py::class_<C, std::shared_ptr<C>>(m, "RuntimeMachine"));
  // cls is captured by value because the local is gone once this function has returned, and a
  // reference would dangle. mutable is needed to modify that copy, since a lambda's captured
  // copies are const by default.
  return [cls]() mutable {
    // Until init<>() has been added, calling the class from Python raises TypeError. The Python
    // name and the member pointer in a row are independent, so pairing "pause" with &C::stop could
    // still compile; the two have to be kept equal by hand.
    cls.init(py::init<>())
        .method("newTask", &C::newTask)
        .method("deleteTask", &C::deleteTask)
        .method("detachTask", &C::detachTask)
        .method("isTaskAlive", &C::isTaskAlive)
        .method("nop", &C::nop)
        .method("setPlanContext", &C::setPlanContext)
        .method("gotoLine", &C::gotoLine)
        .method("getAdvancePlanContext", &C::getAdvancePlanContext)
        .method("getAdvancePtr", &C::getAdvancePtr)
        .method("getMainPtr", &C::getMainPtr)
        .method("getPlanContext", &C::getPlanContext)
        .method("getExecutionStatus", &C::getExecutionStatus)
        .method("loadProgram", &C::loadProgram)
        .method("runProgram", &C::runProgram)
        .method("start", &C::start)
        .method("stop", &C::stop)
        .method("abort", &C::abort)
        .method("pause", &C::pause)
        .method("step", &C::step)
        .method("setResumeWait", &C::setResumeWait)
        .method("resume", &C::resume)
        .method("getStatus", &C::getStatus)
        .method("setBreakPoint", &C::setBreakPoint)
        .method("removeBreakPoint", &C::removeBreakPoint)
        .method("clearBreakPoints", &C::clearBreakPoints)
        .method("timerStart", &C::timerStart)
        .method("timerStop", &C::timerStop)
        .method("timerReset", &C::timerReset)
        .method("timerDelete", &C::timerDelete)
        .method("getTimer", &C::getTimer)
        .method("triggBegin", &C::triggBegin)
        .method("triggEnd", &C::triggEnd)
        .method("triggInterrupt", &C::triggInterrupt)
        .method("getTriggInterrupts", &C::getTriggInterrupts);
  };
}

Methods registerSystemInfo(py::module_& m) {
  using C = ci::SystemInfo;
  Bound cls(py::class_<C, std::shared_ptr<C>>(m, "SystemInfo"));
  return [cls]() mutable {
    // The getters are bound as methods, not as Python properties. A script that leaves out the
    // call parentheses gets a bound method object instead of the value.
    cls.init(py::init<>())
        .method("getControlSoftwareVersionCode", &C::getControlSoftwareVersionCode)
        .method("getInterfaceVersionCode", &C::getInterfaceVersionCode)
        .method("getControlSoftwareBuildDate", &C::getControlSoftwareBuildDate)
        .method("getControlSoftwareVersionHash", &C::getControlSoftwareVersionHash)
        .method("getControlSystemTime", &C::getControlSystemTime);
  };
}

Methods registerMath(py::module_& m) {
  using C = ci::Math;
  Bound cls(py::class_<C, std::shared_ptr<C>>(m, "Math"));
  return [cls]() mutable {
    // Python calls these on an instance, as in Math().poseAdd(...), so even pure calculation needs
    // an object first. A bare &C::poseAdd works as long as the name has one C++ signature; if an
    // overload is added, the row needs a cast to choose one.
    cls.init(py::init<>())
        .method("poseAdd", &C::poseAdd)
        .method("poseSub", &C::poseSub)
        .method("interpolatePose", &C::interpolatePose)
        .method("poseTrans", &C::poseTrans)
        .method("poseTransInv", &C::poseTransInv)
        .method("poseInverse", &C::poseInverse)
        .method("poseDistance", &C::poseDistance)
        .method("poseAngleDistance", &C::poseAngleDistance)
        .method("poseEqual", &C::poseEqual)
        .method("transferRefFrame", &C::transferRefFrame)
        .method("poseRotation", &C::poseRotation)
        .method("rpyToQuaternion", &C::rpyToQuaternion)
        .method("quaternionToRpy", &C::quaternionToRpy)
        .method("tcpOffsetIdentify", &C::tcpOffsetIdentify)
        .method("calibrateCoordinate", &C::calibrateCoordinate)
        .method("calculateCircleFourthPoint", &C::calculateCircleFourthPoint);
  };
}

Methods registerSerial(py::module_& m) {
  using C = ci::Serial;
  Bound cls(py::class_<C, std::shared_ptr<C>>(m, "Serial"));
  return [cls]() mutable {
    // Because the interpreter lock stays held during a call, other Python threads wait for as long
    // as a serial read or write takes.
    cls.init(py::init<>())
        .method("serialOpen", &C::serialOpen)
        .method("serialClose", &C::serialClose)
        .method("serialReadByte", &C::serialReadByte)
        .method("serialReadByteList", &C::serialReadByteList)
        .method("serialReadString", &C::serialReadString)
        .method("serialSendByte", &C::serialSendByte)
        .method("serialSendInt", &C::serialSendInt)
        .method("serialSendLine", &C::serialSendLine)
        .method("serialSendString", &C::serialSendString)
        .method("serialSendAllString", &C::serialSendAllString);
  };
}

Methods registerSocket(py::module_& m) {
  using C = ci::Socket;
  Bound cls(py::class_<C, std::shared_ptr<C>>(m, "Socket"));
  return [cls]() mutable {
    // Where a native result is a std::string, pybind11 decodes it as UTF-8. Bytes that are not
    // valid UTF-8 then raise UnicodeDecodeError in Python, after the native read has already run.
    cls.init(py::init<>())
        .method("socketOpen", &C::socketOpen)
        .method("socketClose", &C::socketClose)
        .method("socketReadAsciiFloat", &C::socketReadAsciiFloat)
        .method("socketReadBinaryInteger", &C::socketReadBinaryInteger)
        .method("socketReadByteList", &C::socketReadByteList)
        .method("socketReadString", &C::socketReadString)
        .method("socketReadAllString", &C::socketReadAllString)
        .method("socketSendByte", &C::socketSendByte)
        .method("socketSendInt", &C::socketSendInt)
        .method("socketSendLine", &C::socketSendLine)
        .method("socketSendString", &C::socketSendString)
        .method("socketSendAllString", &C::socketSendAllString);
  };
}

}  // namespace zudiro_py
