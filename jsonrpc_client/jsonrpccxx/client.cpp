#include "jsonrpc_client/jsonrpccxx/client.h"

#include "jsonrpc_client/json_decode.h"
#include "src/frame/peer_bounds.h"

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace jsonrpccxx {

JsonRpcException::JsonRpcException(int code, const std::string& message)
    : code_(code),
      message_(message),
      has_data_(false),
      text_(std::to_string(code) + ": " + message) {}

JsonRpcException::JsonRpcException(int code, const std::string& message, json data)
    : code_(code),
      message_(message),
      data_(std::move(data)),
      has_data_(true),
      text_(std::to_string(code) + ": " + message + ", data: " + data_.dump()) {}

JsonRpcException::~JsonRpcException() = default;

namespace {

// The request object's compact text, written straight from its parts: the
// same bytes as dumping {"id":..,"jsonrpc":"2.0","method":..,"params":{..}}
// (members in key order, each value by the JSON library's own writer),
// without first building that object and copying the parameters into it.
std::string requestText(const std::string& id, const std::string& name,
                        const named_parameter& params) {
  std::string out;
  out.reserve(64 + id.size() + name.size() + 32 * params.size());
  nlohmann::detail::serializer<json> writer(nlohmann::detail::output_adapter<char>(out), ' ');
  out += "{\"id\":";
  writer.dump(json(id), false, false, 0);
  out += ",\"jsonrpc\":\"2.0\",\"method\":";
  writer.dump(json(name), false, false, 0);
  if (!params.empty()) {
    out += ",\"params\":{";
    bool first = true;
    for (const auto& member : params) {
      if (!first) out += ',';
      first = false;
      writer.dump(json(member.first), false, false, 0);
      out += ':';
      writer.dump(member.second, false, false, 0);
    }
    out += '}';
  }
  out += '}';
  return out;
}

json parseReply(const std::string& text) {
  json reply;
  try {
    kesh::vorn_sdk::parsePeerJson(text.data(), text.size(), reply);
  } catch (const json::parse_error& e) {
    throw JsonRpcException(-32700, std::string("invalid JSON response from server: ") + e.what());
  } catch (const kesh::vorn_sdk::PeerDepthError& e) {
    throw JsonRpcException(-32700, std::string("invalid JSON response from server: ") + e.what());
  }
  return reply;
}

}  // namespace

JsonRpcClient::JsonRpcClient(std::shared_ptr<IClientConnector> connector, version)
    : connector_(std::move(connector)) {}

json JsonRpcClient::CallMethodNamed(const std::string& id, const std::string& name,
                                    const named_parameter& params) {
  const std::string reply_text = connector_->Send(requestText(id, name, params));

  json reply = parseReply(reply_text);
  // find(), not operator[]: a reply that is JSON but not an object has
  // neither member.
  if (reply.is_object()) {
    auto error = reply.find("error");
    if (error != reply.end()) {
      if (error->is_object()) {
        auto code = error->find("code");
        auto message = error->find("message");
        // A code counts only as a negative integer that fits int: a wider
        // one must not arrive cut to its low bits.
        if (code != error->end() && code->is_number_integer() && !code->is_number_unsigned() &&
            code->get<std::int64_t>() < 0 &&
            code->get<std::int64_t>() >= std::numeric_limits<int>::min() &&
            message != error->end() && message->is_string()) {
          const int value = static_cast<int>(code->get<std::int64_t>());
          auto data = error->find("data");
          if (data != error->end())
            throw JsonRpcException(value, message->get<std::string>(), std::move(*data));
          throw JsonRpcException(value, message->get<std::string>());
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
      return std::move(*result);
    }
  }
  throw JsonRpcException(-32603,
                         R"(invalid server response: neither "result" nor "error" fields found)");
}

}  // namespace jsonrpccxx
