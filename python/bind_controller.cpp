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

namespace zudiro_py {
namespace ci = kesh::common_interface;

void registerRuntimeMachine(py::module_& m) {
  using C = ci::RuntimeMachine;
  py::class_<C, std::shared_ptr<C>>(m, "RuntimeMachine")
      .def(py::init<>())
      .def("newTask", &C::newTask)
      .def("deleteTask", &C::deleteTask)
      .def("detachTask", &C::detachTask)
      .def("isTaskAlive", &C::isTaskAlive)
      .def("nop", &C::nop)
      .def("setPlanContext", &C::setPlanContext)
      .def("gotoLine", &C::gotoLine)
      .def("getAdvancePlanContext", &C::getAdvancePlanContext)
      .def("getAdvancePtr", &C::getAdvancePtr)
      .def("getMainPtr", &C::getMainPtr)
      .def("getPlanContext", &C::getPlanContext)
      .def("getExecutionStatus", &C::getExecutionStatus)
      .def("loadProgram", &C::loadProgram)
      .def("runProgram", &C::runProgram)
      .def("start", &C::start)
      .def("stop", &C::stop)
      .def("abort", &C::abort)
      .def("pause", &C::pause)
      .def("step", &C::step)
      .def("setResumeWait", &C::setResumeWait)
      .def("resume", &C::resume)
      .def("getStatus", &C::getStatus)
      .def("setBreakPoint", &C::setBreakPoint)
      .def("removeBreakPoint", &C::removeBreakPoint)
      .def("clearBreakPoints", &C::clearBreakPoints)
      .def("timerStart", &C::timerStart)
      .def("timerStop", &C::timerStop)
      .def("timerReset", &C::timerReset)
      .def("timerDelete", &C::timerDelete)
      .def("getTimer", &C::getTimer)
      .def("triggBegin", &C::triggBegin)
      .def("triggEnd", &C::triggEnd)
      .def("triggInterrupt", &C::triggInterrupt)
      .def("getTriggInterrupts", &C::getTriggInterrupts);
}

void registerSystemInfo(py::module_& m) {
  using C = ci::SystemInfo;
  py::class_<C, std::shared_ptr<C>>(m, "SystemInfo")
      .def(py::init<>())
      .def("getControlSoftwareVersionCode", &C::getControlSoftwareVersionCode)
      .def("getInterfaceVersionCode", &C::getInterfaceVersionCode)
      .def("getControlSoftwareBuildDate", &C::getControlSoftwareBuildDate)
      .def("getControlSoftwareVersionHash", &C::getControlSoftwareVersionHash)
      .def("getControlSystemTime", &C::getControlSystemTime);
}

void registerMath(py::module_& m) {
  using C = ci::Math;
  py::class_<C, std::shared_ptr<C>>(m, "Math")
      .def(py::init<>())
      .def("poseAdd", &C::poseAdd)
      .def("poseSub", &C::poseSub)
      .def("interpolatePose", &C::interpolatePose)
      .def("poseTrans", &C::poseTrans)
      .def("poseTransInv", &C::poseTransInv)
      .def("poseInverse", &C::poseInverse)
      .def("poseDistance", &C::poseDistance)
      .def("poseAngleDistance", &C::poseAngleDistance)
      .def("poseEqual", &C::poseEqual)
      .def("transferRefFrame", &C::transferRefFrame)
      .def("poseRotation", &C::poseRotation)
      .def("rpyToQuaternion", &C::rpyToQuaternion)
      .def("quaternionToRpy", &C::quaternionToRpy)
      .def("tcpOffsetIdentify", &C::tcpOffsetIdentify)
      .def("calibrateCoordinate", &C::calibrateCoordinate)
      .def("calculateCircleFourthPoint", &C::calculateCircleFourthPoint);
}

void registerSerial(py::module_& m) {
  using C = ci::Serial;
  py::class_<C, std::shared_ptr<C>>(m, "Serial")
      .def(py::init<>())
      .def("serialOpen", &C::serialOpen)
      .def("serialClose", &C::serialClose)
      .def("serialReadByte", &C::serialReadByte)
      .def("serialReadByteList", &C::serialReadByteList)
      .def("serialReadString", &C::serialReadString)
      .def("serialSendByte", &C::serialSendByte)
      .def("serialSendInt", &C::serialSendInt)
      .def("serialSendLine", &C::serialSendLine)
      .def("serialSendString", &C::serialSendString)
      .def("serialSendAllString", &C::serialSendAllString);
}

void registerSocket(py::module_& m) {
  using C = ci::Socket;
  py::class_<C, std::shared_ptr<C>>(m, "Socket")
      .def(py::init<>())
      .def("socketOpen", &C::socketOpen)
      .def("socketClose", &C::socketClose)
      .def("socketReadAsciiFloat", &C::socketReadAsciiFloat)
      .def("socketReadBinaryInteger", &C::socketReadBinaryInteger)
      .def("socketReadByteList", &C::socketReadByteList)
      .def("socketReadString", &C::socketReadString)
      .def("socketReadAllString", &C::socketReadAllString)
      .def("socketSendByte", &C::socketSendByte)
      .def("socketSendInt", &C::socketSendInt)
      .def("socketSendLine", &C::socketSendLine)
      .def("socketSendString", &C::socketSendString)
      .def("socketSendAllString", &C::socketSendAllString);
}

}  // namespace zudiro_py
