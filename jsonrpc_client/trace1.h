#pragma once

#include <string>

#include "common_interface/trace.h"
#include "jsonrpc_client/api_impl.h"

namespace kesh {
namespace jsonrpc_client {

// Remote names robot name + ".Trace." + method.
class ZUDIRO_API Trace1 : public ApiObject<common_interface::Trace> {
 public:
  Trace1(ClientPtr client, const std::string& robot_name)
      : ApiObject(std::move(client), robot_name + ".Trace.") {}
};

}  // namespace jsonrpc_client
}  // namespace kesh
