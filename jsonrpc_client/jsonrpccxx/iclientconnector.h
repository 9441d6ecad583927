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

// A connector that can leave the reply in a string the caller keeps, so a
// caller making call after call reuses its buffers instead of taking a new
// string each time. JsonRpcClient uses it when its connector offers it.
class ZUDIRO_API IReplyBufferConnector {
 public:
  virtual ~IReplyBufferConnector() = default;
  // As IClientConnector::Send, with the reply left in `reply`: its earlier
  // content is gone, its buffer may have been exchanged for the connector's.
  virtual void SendInto(const std::string& request, std::string& reply) = 0;
};

}  // namespace jsonrpccxx
