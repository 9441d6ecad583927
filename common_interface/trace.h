#pragma once

#include "common_interface/export.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

// Trace messages of one robot. Per-robot: one object per robot of a client.
// Every remote method makes one call and throws VornException on failure;
// thread-safe (calls meet at the connection's request lock). A facade made
// without implementation throws VornException(-1) from every method.
class ZUDIRO_API Trace {
 public:
  Trace() = default;
  virtual ~Trace();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

 protected:
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
