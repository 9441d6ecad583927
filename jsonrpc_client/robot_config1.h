#pragma once

#include <string>

#include "common_interface/robot_config.h"
#include "jsonrpc_client/api_impl.h"

namespace kesh {
namespace jsonrpc_client {

// Remote names robot name + ".RobotConfig." + method.
class ZUDIRO_API RobotConfig1 : public ApiObject<common_interface::RobotConfig> {
 public:
  RobotConfig1(ClientPtr client, const std::string& robot_name)
      : ApiObject(std::move(client), robot_name + ".RobotConfig.") {}
};

}  // namespace jsonrpc_client
}  // namespace kesh
