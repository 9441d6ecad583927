#pragma once

#include "common_interface/export.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

// The controller's pose math. Controller-wide: one object per client.
// Every remote method makes one call and throws VornException on failure;
// thread-safe (calls meet at the connection's request lock). A facade made
// without implementation throws VornException(-1) from every method.
class ZUDIRO_API Math {
 public:
  Math() = default;
  virtual ~Math();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  Math(const Math&) = delete;
  Math& operator=(const Math&) = delete;

 protected:
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
