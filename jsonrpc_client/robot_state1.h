#pragma once

#include <string>

#include "common_interface/robot_state.h"
#include "jsonrpc_client/api_impl.h"

namespace kesh {
namespace jsonrpc_client {

// Remote names robot_name + ".RobotState." + method; the robot name is used
// exactly as given (empty, or with points and blanks, included).
class ZUDIRO_API RobotState1 : public ApiObject<common_interface::RobotState> {
 public:
  RobotState1(ClientPtr client, const std::string& robot_name)
      : ApiObject(std::move(client), robot_name + ".RobotState.") {}
};

}  // namespace jsonrpc_client
}  // namespace kesh
