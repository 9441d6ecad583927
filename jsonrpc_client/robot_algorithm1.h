#pragma once

#include <string>

#include "common_interface/robot_algorithm.h"
#include "jsonrpc_client/api_impl.h"

namespace kesh {
namespace jsonrpc_client {

// Remote names robot name + ".RobotAlgorithm." + method.
class ZUDIRO_API RobotAlgorithm1 : public ApiObject<common_interface::RobotAlgorithm> {
 public:
  RobotAlgorithm1(ClientPtr client, const std::string& robot_name)
      : ApiObject(std::move(client), robot_name + ".RobotAlgorithm.") {}
};

}  // namespace jsonrpc_client
}  // namespace kesh
