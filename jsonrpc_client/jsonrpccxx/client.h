#pragma once

#include <cstddef>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common_interface/export.h"
#include "common_interface/json/named_params.h"
#include "common_interface/json/peer_bounds.h"
#include "jsonrpc_client/jsonrpccxx/iclientconnector.h"

namespace jsonrpccxx {

using json = nlohmann::json;
// Named parameters of one call; a std::map, so they are written sorted by name.
using named_parameter = std::map<std::string, json>;

enum class version { v2 };

// The deepest reply accepted, counting the reply object as the first level
// (ample for every result of the API): the bound every channel applies to a
// peer's values. A deeper reply fails as one that cannot be parsed (-32700),
// found while parsing, before any recursive copy, dump or conversion could
// run out of stack.
constexpr std::size_t kMaxReplyDepth = kesh::vorn_sdk::kMaxPeerDepth;

// A JSON-RPC error: the server's (code, message[, data]) or the client's own
// -32700 / -32603. what() = code in decimal, ": ", message, and ", data: " with
// the data's compact JSON when data was given (even when it is null).
class ZUDIRO_API JsonRpcException : public std::exception {
 public:
  JsonRpcException(int code, const std::string& message);
  JsonRpcException(int code, const std::string& message, json data);
  ~JsonRpcException() override;

  int Code() const noexcept { return code_; }
  const std::string& Message() const noexcept { return message_; }
  bool HasData() const noexcept { return has_data_; }
  const json& Data() const noexcept { return data_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  int code_;
  std::string message_;
  json data_;
  bool has_data_;
  std::string text_;
};

// The buffers of one call: the request text, the reply text, and the
// reply's "result", "error" and "id" as read. A thread reuses its own from
// call to call (see Lease), so a stream of similar calls allocates nothing
// for them.
// NOLINTNEXTLINE(bugprone-exception-escape): a null json's constructor throws on no path it takes
class ZUDIRO_API CallBuffers {
 public:
  // The calling thread's buffers for one call. A call made while they are in
  // use further up the same thread (from a log handler inside a call) gets
  // buffers of its own. On release, buffers that grew with a large reply are
  // let go. Not copyable; use on the thread that made it.
  class ZUDIRO_API Lease {
   public:
    Lease();
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    CallBuffers& operator*() const noexcept { return *buffers_; }

   private:
    CallBuffers* buffers_;
    std::unique_ptr<CallBuffers> own_;
  };

  std::string request;
  std::string reply;
  json result;
  json error;
  json id;

 private:
  void trim() noexcept;
  bool busy_ = false;
};

// The client's reply filter for a request with the string id `id` (kept by
// reference): it accepts a reply frame whose top-level "id" is that string,
// one without a usable id (none, null, an object or an array, or text that
// is not JSON up to it) and one that is not JSON at all (the client reports
// it); it refuses a JSON reply with another id, a late reply of an earlier
// request. Not thread-safe.
class ZUDIRO_API ReplyToId final : public ReplyFilter {
 public:
  explicit ReplyToId(std::string_view id) noexcept : id_(id) {}
  // Throws std::bad_alloc.
  bool accepts(const char* payload, std::size_t size) override;

 private:
  std::string_view id_;
  std::string id_json_;  // the id's JSON text, once needed
};

// JSON-RPC 2.0 client over a connector, with string ids and named parameters.
// It shares ownership of its connector. Thread-safe as far as its connector's
// Send is (it keeps no state of its own between calls).
class ZUDIRO_API JsonRpcClient {
 public:
  JsonRpcClient(std::shared_ptr<IClientConnector> connector, version v);

  // One call; returns the reply's "result". The request is
  // {"id":id,"jsonrpc":"2.0","method":name,"params":{...}}, compact, members
  // sorted, without "params" when there are none.
  // Throws JsonRpcException (-32700 reply not JSON or nested deeper than
  // kMaxReplyDepth, -32603 malformed reply, an error "code" that is not a
  // negative int among them, or the server's error), nlohmann::json exceptions (a request text that
  // is not valid UTF-8, a reply id that is not a string or an integer), and whatever the connector
  // throws.
  json CallMethodNamed(const std::string& id, const std::string& name,
                       const named_parameter& params = {});

  // The stubs' road: the request, the same text as above with the method
  // name `prefix` + `name`, written from its parts into `buffers`, sent, and
  // the reply read into them. Returns the reply's "result" inside `buffers`
  // (valid until they are used again; the caller may move from it). Throws
  // as above, and the type_error that `params` kept.
  json& CallMethodNamed(CallBuffers& buffers, std::string_view id, std::string_view prefix,
                        std::string_view name, const kesh::vorn_sdk::NamedParams& params);

 private:
  json& exchange(CallBuffers& buffers, std::string_view id);

  std::shared_ptr<IClientConnector> connector_;
  IReplyBufferConnector* reply_buffer_;  // the connector's, when it offers one
};

}  // namespace jsonrpccxx
