/*
 * Gives the RuntimeMachine interface its client and a fixed name prefix with no robot name in it,
 * unlike per-robot objects such as RobotState1.
 */
#pragma once

#include <string>

#include "common_interface/runtime_machine.h"
#include "jsonrpc_client/api_impl.h"

namespace kesh {
namespace jsonrpc_client {

// Remote names "RuntimeMachine." + method.
class ZUDIRO_API RuntimeMachine1 : public ApiObject<common_interface::RuntimeMachine> {
 public:
  explicit RuntimeMachine1(ClientPtr client) : ApiObject(std::move(client), "RuntimeMachine.") {}
};

}  // namespace jsonrpc_client
}  // namespace kesh
