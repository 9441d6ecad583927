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
#include "python/documented.h"
#include "src/rpc/rpc.h"

namespace zudiro_py {
namespace ci = kesh::common_interface;
using kesh::vorn_sdk::RpcClient;

// Registration has two steps: the class is created at once, and its methods are added only when
// the returned closure runs. Running the closures after all classes exist lets pybind11 show
// Python type names in the signatures.
Methods registerVornApi(py::module_& m) {
  Bound cls(py::class_<ci::VornApi, std::shared_ptr<ci::VornApi>>(m, "VornApi"));
  return [cls]() mutable {
    // Interface objects returned by these getters need their own classes registered before Python
    // calls them, or pybind11 cannot convert the result.
    cls.init(py::init<>())
        .method("getMath", &ci::VornApi::getMath, Unlocked())
        .method("getSystemInfo", &ci::VornApi::getSystemInfo, Unlocked())
        .method("getRuntimeMachine", &ci::VornApi::getRuntimeMachine, Unlocked())
        .method("getRegisterControl", &ci::VornApi::getRegisterControl, Unlocked())
        .method("getRobotNames", &ci::VornApi::getRobotNames, Unlocked())
        .method("getRobotInterface", &ci::VornApi::getRobotInterface, Unlocked())
        .method("getSocket", &ci::VornApi::getSocket, Unlocked())
        .method("getSerial", &ci::VornApi::getSerial, Unlocked());
  };
}

// Must run after registerVornApi: pybind11 refuses a class whose base is not yet registered.
Methods registerRpcClient(py::module_& m) {
  // Naming VornApi as the base gives Python's RpcClient the getters bound above. Both classes use
  // a shared_ptr holder, because pybind11 requires base and derived holders to match in kind.
  return [cls = Bound(py::class_<RpcClient, ci::VornApi, std::shared_ptr<RpcClient>>(
              m, "RpcClient"))]() mutable {
    cls.init(py::init<>())
        .method("setLogHandler", &RpcClient::setLogHandler, Unlocked())
        .method("connect", &RpcClient::connect, Unlocked())
        .method("disconnect", &RpcClient::disconnect, Unlocked())
        .method("hasConnected", &RpcClient::hasConnected, Unlocked())
        .method("login", &RpcClient::login, Unlocked())
        .method("logout", &RpcClient::logout, Unlocked())
        .method("hasLogined", &RpcClient::hasLogined, Unlocked())
        .method("setRequestTimeout", &RpcClient::setRequestTimeout, Unlocked());
  };
}

}  // namespace zudiro_py
