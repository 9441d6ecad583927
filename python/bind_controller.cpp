// RuntimeMachine, SystemInfo, Math, Serial and Socket: the small
// controller-wide classes, grouped in one translation unit.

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
  py::class_<ci::RuntimeMachine, std::shared_ptr<ci::RuntimeMachine>>(m, "RuntimeMachine").def(py::init<>());
}

void registerSystemInfo(py::module_& m) {
  py::class_<ci::SystemInfo, std::shared_ptr<ci::SystemInfo>>(m, "SystemInfo").def(py::init<>());
}

void registerMath(py::module_& m) {
  py::class_<ci::Math, std::shared_ptr<ci::Math>>(m, "Math").def(py::init<>());
}

void registerSerial(py::module_& m) {
  py::class_<ci::Serial, std::shared_ptr<ci::Serial>>(m, "Serial").def(py::init<>());
}

void registerSocket(py::module_& m) {
  py::class_<ci::Socket, std::shared_ptr<ci::Socket>>(m, "Socket").def(py::init<>());
}

}  // namespace zudiro_py
