#pragma once

#include <string>

#include "common_interface/robot_manage.h"
#include "jsonrpc_client/api_impl.h"

namespace kesh {
namespace jsonrpc_client {

// Remote names robot name + ".RobotManage." + method.
class ZUDIRO_API RobotManage1 : public ApiObject<common_interface::RobotManage> {
 public:
  RobotManage1(ClientPtr client, const std::string& robot_name)
      : ApiObject(std::move(client), robot_name + ".RobotManage.") {}
};

}  // namespace jsonrpc_client
}  // namespace kesh
