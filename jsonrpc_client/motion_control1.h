#pragma once

#include <string>

#include "common_interface/motion_control.h"
#include "jsonrpc_client/api_impl.h"

namespace kesh {
namespace jsonrpc_client {

// Remote names robot name + ".MotionControl." + method.
class ZUDIRO_API MotionControl1 : public ApiObject<common_interface::MotionControl> {
 public:
  MotionControl1(ClientPtr client, const std::string& robot_name)
      : ApiObject(std::move(client), robot_name + ".MotionControl.") {}
};

}  // namespace jsonrpc_client
}  // namespace kesh
