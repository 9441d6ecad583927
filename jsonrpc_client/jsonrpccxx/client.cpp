#include "jsonrpc_client/jsonrpccxx/client.h"

#include "jsonrpc_client/json_decode.h"

namespace jsonrpccxx {

JsonRpcException::JsonRpcException(int code, const std::string& message)
    : code_(code),
      message_(message),
      has_data_(false),
      text_(std::to_string(code) + ": " + message) {}

JsonRpcException::JsonRpcException(int code, const std::string& message, const json& data)
    : code_(code),
      message_(message),
      data_(data),
      has_data_(true),
      text_(std::to_string(code) + ": " + message + ", data: " + data.dump()) {}

JsonRpcException::~JsonRpcException() = default;

JsonRpcClient::JsonRpcClient(std::shared_ptr<IClientConnector> connector, version)
    : connector_(std::move(connector)) {}

json JsonRpcClient::CallMethodNamed(const std::string& id, const std::string& name,
                                    const named_parameter& params) {
  json request = {{"id", id}, {"jsonrpc", "2.0"}, {"method", name}};
  if (!params.empty()) request["params"] = params;
  const std::string reply_text = connector_->Send(request.dump());

  json reply;
  try {
    reply = json::parse(reply_text);
  } catch (const json::parse_error& e) {
    throw JsonRpcException(-32700, std::string("invalid JSON response from server: ") + e.what());
  }
  // find(), not operator[]: a reply that is JSON but not an object has
  // neither member.
  if (reply.is_object()) {
    auto error = reply.find("error");
    if (error != reply.end()) {
      if (error->is_object()) {
        auto code = error->find("code");
        auto message = error->find("message");
        if (code != error->end() && code->is_number_integer() && !code->is_number_unsigned() &&
            code->get<std::int64_t>() < 0 && message != error->end() && message->is_string()) {
          auto data = error->find("data");
          if (data != error->end())
            throw JsonRpcException(code->get<int>(), message->get<std::string>(), *data);
          throw JsonRpcException(code->get<int>(), message->get<std::string>());
        }
        throw JsonRpcException(
            -32603,
            R"(invalid error response: "code" (negative number) and "message" (string) are required)");
      }
      if (error->is_string()) throw JsonRpcException(-32603, error->get<std::string>());
    }
    auto result = reply.find("result");
    auto reply_id = reply.find("id");
    if (result != reply.end() && reply_id != reply.end()) {
      // The id is read, not compared: a string stays, anything else must be
      // an integer (the transport already drops replies of other requests).
      if (!reply_id->is_string()) (void)kesh::jsonrpc_client::decodeInteger<int>(*reply_id);
      return *result;
    }
  }
  throw JsonRpcException(-32603,
                         R"(invalid server response: neither "result" nor "error" fields found)");
}

}  // namespace jsonrpccxx
