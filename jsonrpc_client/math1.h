#pragma once

#include <string>

#include "common_interface/math.h"
#include "jsonrpc_client/api_impl.h"

namespace kesh {
namespace jsonrpc_client {

// Remote names "Math." + method.
class ZUDIRO_API Math1 : public ApiObject<common_interface::Math> {
 public:
  explicit Math1(ClientPtr client) : ApiObject(std::move(client), "Math.") {}
};

}  // namespace jsonrpc_client
}  // namespace kesh
