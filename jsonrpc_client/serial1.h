#pragma once

#include <string>

#include "common_interface/serial.h"
#include "jsonrpc_client/api_impl.h"

namespace kesh {
namespace jsonrpc_client {

// Remote names "Serial." + method.
class ZUDIRO_API Serial1 : public ApiObject<common_interface::Serial> {
 public:
  explicit Serial1(ClientPtr client) : ApiObject(std::move(client), "Serial.") {}
};

}  // namespace jsonrpc_client
}  // namespace kesh
