#include "jsonrpc_client/jsonrpccxx/client.h"

#include "common_interface/json/json_text.h"
#include "common_interface/json/peer_json.h"
#include "common_interface/json/top_level_id.h"
#include "common_interface/json_integer.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace jsonrpccxx {

using kesh::vorn_sdk::appendJson;
using kesh::vorn_sdk::appendJsonString;
using kesh::vorn_sdk::NamedParams;
using kesh::vorn_sdk::plainJsonText;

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

constexpr std::string_view kReplyMembers[] = {"error", "result", "id"};

// Writes the request object {"id":<id>,"jsonrpc":"2.0","method":<prefix +
// name>} with, when `members` is given, "params":{<members>} before the
// closing brace: the same bytes as dumping that object, whose members stand
// in this order.
void writeRequest(std::string& out, std::string_view id, std::string_view prefix,
                  std::string_view name, const std::string* members) {
  static constexpr char kOpen[] = "{\"id\":";
  static constexpr char kMethod[] = ",\"jsonrpc\":\"2.0\",\"method\":";
  static constexpr char kParams[] = ",\"params\":{";
  if (plainJsonText(id.data(), id.size()) && plainJsonText(prefix.data(), prefix.size()) &&
      plainJsonText(name.data(), name.size())) {
    // The usual request: every size is known, so it is written in one go.
    const std::size_t size = sizeof kOpen - 1 + id.size() + 2 + sizeof kMethod - 1 + prefix.size() +
                             name.size() + 2 +
                             (members ? sizeof kParams - 1 + members->size() + 1 : 0) + 1;
    out.clear();
    out.resize(size);
    char* p = &out[0];
    const auto put = [&p](const char* s, std::size_t n) {
      if (n == 0) return;  // s may be null then (an empty view)
      std::memcpy(p, s, n);
      p += n;
    };
    put(kOpen, sizeof kOpen - 1);
    *p++ = '"';
    put(id.data(), id.size());
    *p++ = '"';
    put(kMethod, sizeof kMethod - 1);
    *p++ = '"';
    put(prefix.data(), prefix.size());
    put(name.data(), name.size());
    *p++ = '"';
    if (members) {
      put(kParams, sizeof kParams - 1);
      put(members->data(), members->size());
      *p++ = '}';
    }
    *p++ = '}';
    return;
  }
  out.clear();
  out += kOpen;
  appendJsonString(out, id.data(), id.size());
  out += kMethod;
  appendJsonString(out, prefix.data(), prefix.size(), name.data(), name.size());
  if (members) {
    out += kParams;
    out += *members;
    out += '}';
  }
  out += '}';
}

// Reads the reply text in `b` into its "error", "result" and "id"; returns
// "result" or throws the reply's failure.
json& readReply(CallBuffers& b) {
  json* const outs[] = {&b.error, &b.result, &b.id};
  bool found[3];
  bool is_object;
  try {
    is_object = kesh::vorn_sdk::parsePeerJsonMembers(b.reply.data(), b.reply.size(), kReplyMembers,
                                                     outs, found, 3);
  } catch (const json::parse_error& e) {
    throw JsonRpcException(-32700, std::string("invalid JSON response from server: ") + e.what());
  } catch (const kesh::vorn_sdk::PeerDepthError& e) {
    throw JsonRpcException(-32700, std::string("invalid JSON response from server: ") + e.what());
  }
  // A reply that is JSON but not an object has none of the members.
  if (is_object) {
    if (found[0]) {
      json& error = b.error;
      if (error.is_object()) {
        auto code = error.find("code");
        auto message = error.find("message");
        // A code counts only as a negative integer that fits int: a wider
        // one must not arrive cut to its low bits.
        if (code != error.end() && code->is_number_integer() && !code->is_number_unsigned() &&
            code->get<std::int64_t>() < 0 &&
            code->get<std::int64_t>() >= std::numeric_limits<int>::min() &&
            message != error.end() && message->is_string()) {
          const int value = static_cast<int>(code->get<std::int64_t>());
          auto data = error.find("data");
          if (data != error.end())
            throw JsonRpcException(value, message->get<std::string>(), std::move(*data));
          throw JsonRpcException(value, message->get<std::string>());
        }
        throw JsonRpcException(
            -32603,
            R"(invalid error response: "code" (negative number) and "message" (string) are required)");
      }
      if (error.is_string()) throw JsonRpcException(-32603, error.get<std::string>());
    }
    if (found[1] && found[2]) {
      // The id is read, not compared: a string stays, anything else must be
      // an integer (replies of other requests were refused by ReplyToId,
      // when the connector asks).
      if (!b.id.is_string()) (void)kesh::common_interface::decodeInteger<int>(b.id);
      return b.result;
    }
  }
  throw JsonRpcException(-32603,
                         R"(invalid server response: neither "result" nor "error" fields found)");
}

CallBuffers& threadBuffers() {
  static thread_local CallBuffers buffers;
  return buffers;
}

}  // namespace

CallBuffers::Lease::Lease() : buffers_(&threadBuffers()) {
  if (buffers_->busy_) {
    own_ = std::make_unique<CallBuffers>();
    buffers_ = own_.get();
  }
  buffers_->busy_ = true;
}

CallBuffers::Lease::~Lease() {
  buffers_->trim();
  buffers_->busy_ = false;
}

void CallBuffers::trim() noexcept {
  // After a large reply neither its text nor its tree waits for the next call.
  constexpr std::size_t kKeptTreeReply = std::size_t(64) << 10;
  if (reply.size() > kKeptTreeReply) {
    result = nullptr;
    error = nullptr;
    id = nullptr;
  }
  if (reply.capacity() > kesh::vorn_sdk::kKeptReadBytes) std::string().swap(reply);
  if (request.capacity() > kesh::vorn_sdk::kKeptReadBytes) std::string().swap(request);
}

bool ReplyToId::accepts(const char* payload, std::size_t size) {
  // The usual case: the reply repeats the id as the request wrote it.
  const char* id = nullptr;
  std::size_t id_size = 0;
  if (kesh::vorn_sdk::quickTopLevelId(payload, size, &id, &id_size) && id_size == id_.size() + 2 &&
      id[0] == '"' && id[id_size - 1] == '"' && std::memcmp(id + 1, id_.data(), id_.size()) == 0 &&
      plainJsonText(id_.data(), id_.size()))
    return true;
  // Otherwise compare the ids as JSON values.
  if (id_json_.empty()) appendJsonString(id_json_, id_.data(), id_.size());
  const std::string reply_id = kesh::vorn_sdk::topLevelIdJson(payload, size);
  if (reply_id.empty() || reply_id == id_json_) return true;
  // Another request's reply is refused only when it is JSON at all: a reply
  // that is not is taken, so that it is reported.
  return !json::accept(payload, payload + size);
}

JsonRpcClient::JsonRpcClient(std::shared_ptr<IClientConnector> connector, version)
    : connector_(std::move(connector)),
      reply_buffer_(dynamic_cast<IReplyBufferConnector*>(connector_.get())) {}

json& JsonRpcClient::exchange(CallBuffers& b, std::string_view id) {
  if (reply_buffer_ != nullptr) {
    ReplyToId own(id);
    reply_buffer_->SendInto(b.request, b.reply, &own);
  } else {
    b.reply = connector_->Send(b.request);
  }
  return readReply(b);
}

json& JsonRpcClient::CallMethodNamed(CallBuffers& buffers, std::string_view id,
                                     std::string_view prefix, std::string_view name,
                                     const NamedParams& params) {
  writeRequest(buffers.request, id, prefix, name, params.empty() ? nullptr : &params.members());
  return exchange(buffers, id);
}

json JsonRpcClient::CallMethodNamed(const std::string& id, const std::string& name,
                                    const named_parameter& params) {
  CallBuffers::Lease lease;
  CallBuffers& b = *lease;
  std::string members;
  for (const auto& member : params) {
    if (!members.empty()) members += ',';
    appendJsonString(members, member.first.data(), member.first.size());
    members += ':';
    appendJson(members, member.second);
  }
  writeRequest(b.request, id, std::string_view(), name, params.empty() ? nullptr : &members);
  return std::move(exchange(b, id));
}

}  // namespace jsonrpccxx
