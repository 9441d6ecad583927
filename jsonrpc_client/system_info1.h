#pragma once

#include "common_interface/system_info.h"
#include "jsonrpc_client/api_impl.h"

namespace kesh {
namespace jsonrpc_client {

// Remote names "SystemInfo." + method.
class ZUDIRO_API SystemInfo1 : public ApiObject<common_interface::SystemInfo> {
 public:
  explicit SystemInfo1(ClientPtr client) : ApiObject(std::move(client), "SystemInfo.") {}
};

}  // namespace jsonrpc_client
}  // namespace kesh
