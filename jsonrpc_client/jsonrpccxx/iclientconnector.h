#pragma once

#include <string>

#include "common_interface/export.h"

namespace jsonrpccxx {

// Carries one JSON-RPC request text to the server and returns the reply text.
class ZUDIRO_API IClientConnector {
 public:
  virtual ~IClientConnector() = default;
  // Throws whatever the transport throws on failure.
  virtual std::string Send(const std::string& request) = 0;
};

}  // namespace jsonrpccxx
