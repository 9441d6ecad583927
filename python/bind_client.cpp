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
      .def("getMath", &ci::VornApi::getMath)
      .def("getSystemInfo", &ci::VornApi::getSystemInfo)
      .def("getRuntimeMachine", &ci::VornApi::getRuntimeMachine)
      .def("getRegisterControl", &ci::VornApi::getRegisterControl)
      .def("getRobotNames", &ci::VornApi::getRobotNames)
      .def("getRobotInterface", &ci::VornApi::getRobotInterface)
      .def("getSocket", &ci::VornApi::getSocket)
      .def("getSerial", &ci::VornApi::getSerial);
}

void registerRpcClient(py::module_& m) {
  py::class_<RpcClient, ci::VornApi, std::shared_ptr<RpcClient>>(m, "RpcClient")
      .def(py::init<>())
      .def("setLogHandler", &RpcClient::setLogHandler)
      .def("connect", &RpcClient::connect)
      .def("disconnect", &RpcClient::disconnect)
      .def("hasConnected", &RpcClient::hasConnected)
      .def("login", &RpcClient::login)
      .def("logout", &RpcClient::logout)
      .def("hasLogined", &RpcClient::hasLogined)
      .def("setRequestTimeout", &RpcClient::setRequestTimeout);
}

}  // namespace zudiro_py
