#pragma once

#include <string>

#include "common_interface/force_control.h"
#include "jsonrpc_client/api_impl.h"

namespace kesh {
namespace jsonrpc_client {

// Remote names robot name + ".ForceControl." + method.
class ZUDIRO_API ForceControl1 : public ApiObject<common_interface::ForceControl> {
 public:
  ForceControl1(ClientPtr client, const std::string& robot_name)
      : ApiObject(std::move(client), robot_name + ".ForceControl.") {}
};

}  // namespace jsonrpc_client
}  // namespace kesh
