#pragma once

#include <string>

#include "common_interface/io_control.h"
#include "jsonrpc_client/api_impl.h"

namespace kesh {
namespace jsonrpc_client {

// Remote names robot name + ".IoControl." + method.
class ZUDIRO_API IoControl1 : public ApiObject<common_interface::IoControl> {
 public:
  IoControl1(ClientPtr client, const std::string& robot_name)
      : ApiObject(std::move(client), robot_name + ".IoControl.") {}
};

}  // namespace jsonrpc_client
}  // namespace kesh
