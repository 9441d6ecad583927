#pragma once

#include <cstddef>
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

// Tells the reply to the request in flight from a frame that is not one (a
// late reply of an earlier request that timed out). The transport moves
// frames only; the JSON-RPC client, which reads the ids, decides.
class ZUDIRO_API ReplyFilter {
 public:
  virtual ~ReplyFilter() = default;
  // Whether the reply frame's payload answers the request in flight.
  virtual bool accepts(const char* payload, std::size_t size) = 0;
};

// A connector that can leave the reply in a string the caller keeps, so a
// caller making call after call reuses its buffers instead of taking a new
// string each time, and that asks the caller about each reply frame.
// JsonRpcClient uses it when its connector offers it.
class ZUDIRO_API IReplyBufferConnector {
 public:
  virtual ~IReplyBufferConnector() = default;
  // As IClientConnector::Send, with the reply left in `reply`: its earlier
  // content is gone, its buffer may have been exchanged for the connector's.
  // A frame that `filter` (when not null) refuses is dropped, and the
  // connector waits for the next one within the request's time-out.
  virtual void SendInto(const std::string& request, std::string& reply, ReplyFilter* filter) = 0;
};

}  // namespace jsonrpccxx
