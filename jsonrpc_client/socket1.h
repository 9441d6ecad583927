#pragma once

#include <string>

#include "common_interface/socket.h"
#include "jsonrpc_client/api_impl.h"

namespace kesh {
namespace jsonrpc_client {

// Remote names "Socket." + method.
class ZUDIRO_API Socket1 : public ApiObject<common_interface::Socket> {
 public:
  explicit Socket1(ClientPtr client) : ApiObject(std::move(client), "Socket.") {}
};

}  // namespace jsonrpc_client
}  // namespace kesh
