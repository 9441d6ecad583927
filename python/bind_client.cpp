// VornApi and RpcClient: connect, log in and hand out the interface objects.

#include <memory>

#include "common_interface/math.h"
#include "common_interface/register_control.h"
#include "common_interface/robot_interface.h"
#include "common_interface/runtime_machine.h"
#include "common_interface/serial.h"
#include "common_interface/socket.h"
#include "common_interface/system_info.h"
#include "common_interface/vorn_api.h"
#include "python/bindings.h"
#include "python/conversions.h"
#include "src/rpc/rpc.h"

namespace zudiro_py {
namespace ci = kesh::common_interface;
using kesh::vorn_sdk::RpcClient;

void registerVornApi(py::module_& m) {
  py::class_<ci::VornApi, std::shared_ptr<ci::VornApi>>(m, "VornApi")
      .def(py::init<>())
      .def("getMath", &ci::VornApi::getMath, Unlocked())
      .def("getSystemInfo", &ci::VornApi::getSystemInfo, Unlocked())
      .def("getRuntimeMachine", &ci::VornApi::getRuntimeMachine, Unlocked())
      .def("getRegisterControl", &ci::VornApi::getRegisterControl, Unlocked())
      .def("getRobotNames", &ci::VornApi::getRobotNames, Unlocked())
      .def("getRobotInterface", &ci::VornApi::getRobotInterface, Unlocked())
      .def("getSocket", &ci::VornApi::getSocket, Unlocked())
      .def("getSerial", &ci::VornApi::getSerial, Unlocked());
}

void registerRpcClient(py::module_& m) {
  py::class_<RpcClient, ci::VornApi, std::shared_ptr<RpcClient>>(m, "RpcClient")
      .def(py::init<>())
      .def("setLogHandler", &RpcClient::setLogHandler, Unlocked())
      .def("connect", &RpcClient::connect, Unlocked())
      .def("disconnect", &RpcClient::disconnect, Unlocked())
      .def("hasConnected", &RpcClient::hasConnected, Unlocked())
      .def("login", &RpcClient::login, Unlocked())
      .def("logout", &RpcClient::logout, Unlocked())
      .def("hasLogined", &RpcClient::hasLogined, Unlocked())
      .def("setRequestTimeout", &RpcClient::setRequestTimeout, Unlocked());
}

}  // namespace zudiro_py
