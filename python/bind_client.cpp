// VornApi and RpcClient: connect, log in and hand out the interface objects.

#include <memory>

#include "common_interface/vorn_api.h"
#include "python/bindings.h"
#include "python/conversions.h"
#include "src/rpc/rpc.h"

namespace zudiro_py {
namespace ci = kesh::common_interface;
using kesh::vorn_sdk::RpcClient;

void registerVornApi(py::module_& m) {
  py::class_<ci::VornApi, std::shared_ptr<ci::VornApi>>(m, "VornApi").def(py::init<>());
}

void registerRpcClient(py::module_& m) {
  py::class_<RpcClient, ci::VornApi, std::shared_ptr<RpcClient>>(m, "RpcClient").def(py::init<>());
}

}  // namespace zudiro_py
