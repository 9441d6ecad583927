/*
 * Binds the register interface to a JSON-RPC client under one fixed prefix that carries no robot
 * name, unlike the per-robot interface classes.
 */
#pragma once

#include <string>

#include "common_interface/register_control.h"
#include "jsonrpc_client/api_impl.h"

namespace kesh {
namespace jsonrpc_client {

// Remote names "RegisterControl." + method.
class ZUDIRO_API RegisterControl1 : public ApiObject<common_interface::RegisterControl> {
 public:
  explicit RegisterControl1(ClientPtr client) : ApiObject(std::move(client), "RegisterControl.") {}
};

}  // namespace jsonrpc_client
}  // namespace kesh
