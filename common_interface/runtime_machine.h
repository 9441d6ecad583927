#pragma once

#include "common_interface/export.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

// Controller programs: load, run, pause, step, breakpoints, tasks. Controller-wide: one object per
// client. Every remote method makes one call and throws VornException on failure; thread-safe
// (calls meet at the connection's request lock). A facade made without implementation throws
// VornException(-1) from every method.
class ZUDIRO_API RuntimeMachine {
 public:
  RuntimeMachine() = default;
  virtual ~RuntimeMachine();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  RuntimeMachine(const RuntimeMachine&) = delete;
  RuntimeMachine& operator=(const RuntimeMachine&) = delete;

 protected:
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
