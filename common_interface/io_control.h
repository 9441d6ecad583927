#pragma once

#include "common_interface/export.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

// Digital and analog IO of one robot. Per-robot: one object per robot of a client.
// Every remote method makes one call and throws VornException on failure;
// thread-safe (calls meet at the connection's request lock). A facade made
// without implementation throws VornException(-1) from every method.
class ZUDIRO_API IoControl {
 public:
  IoControl() = default;
  virtual ~IoControl();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  IoControl(const IoControl&) = delete;
  IoControl& operator=(const IoControl&) = delete;

 protected:
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
