#pragma once

#include <string>

#include "common_interface/sync_move.h"
#include "jsonrpc_client/api_impl.h"

namespace kesh {
namespace jsonrpc_client {

// Remote names robot name + ".SyncMove." + method.
class ZUDIRO_API SyncMove1 : public ApiObject<common_interface::SyncMove> {
 public:
  SyncMove1(ClientPtr client, const std::string& robot_name)
      : ApiObject(std::move(client), robot_name + ".SyncMove.") {}
};

}  // namespace jsonrpc_client
}  // namespace kesh
