#pragma once

#include "common_interface/export.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

// Serial ports of the controller. Controller-wide: one object per client.
// Every remote method makes one call and throws VornException on failure;
// thread-safe (calls meet at the connection's request lock). A facade made
// without implementation throws VornException(-1) from every method.
class ZUDIRO_API Serial {
 public:
  Serial() = default;
  virtual ~Serial();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  Serial(const Serial&) = delete;
  Serial& operator=(const Serial&) = delete;

 protected:
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
