#pragma once

#include "common_interface/export.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

// Power, modes and management of one robot. Per-robot: one object per robot of a client.
// Every remote method makes one call and throws VornException on failure;
// thread-safe (calls meet at the connection's request lock). A facade made
// without implementation throws VornException(-1) from every method.
class ZUDIRO_API RobotManage {
 public:
  RobotManage() = default;
  virtual ~RobotManage();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  RobotManage(const RobotManage&) = delete;
  RobotManage& operator=(const RobotManage&) = delete;

 protected:
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
