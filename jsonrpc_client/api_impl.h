#pragma once

// The shape every interface object shares: a facade in common_interface whose
// one member `d` points to an ApiImpl block, and an implementation `X1`
// derived from it (through ApiObject) that owns the block. Each facade method
// is one line: `return remoteCall<Result>(d, "name", {{"param", value}, ...});`

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "common_interface/export.h"
#include "common_interface/vorn_exception.h"
#include "jsonrpc_client/json_decode.h"
#include "jsonrpc_client/jsonrpccxx/client.h"
#include "jsonrpc_client/request_id.h"

namespace kesh {
namespace jsonrpc_client {

using ClientPtr = std::shared_ptr<jsonrpccxx::JsonRpcClient>;
using Params = kesh::vorn_sdk::NamedParams;

// The private block of an interface object: the JSON-RPC client (shared, so
// an object outliving its RpcClient fails cleanly instead of dangling) and the
// remote-name prefix: robot name + ".RobotState." for per-robot interfaces,
// "SystemInfo." for controller-wide ones. Never changed after construction,
// so one object may be used from several threads at once.
class ZUDIRO_API ApiImpl {
 public:
  ApiImpl(ClientPtr client, std::string prefix)
      : client_(std::move(client)), prefix_(std::move(prefix)) {}

  // One call of `method` with a fresh id, in `buffers`; returns the reply's
  // "result" inside them. Throws as JsonRpcClient::CallMethodNamed.
  json& call(jsonrpccxx::CallBuffers& buffers, const char* method, const Params& params) const {
    char id[kRequestIdSize];
    generateRequestId(id);
    return client_->CallMethodNamed(buffers, {id, sizeof id}, prefix_, method, params);
  }

 private:
  ClientPtr client_;
  std::string prefix_;
};

// Rethrows the exception being handled as common_interface::VornException
// with `method` in front of its text: a JsonRpcException keeps its code, any
// other std::exception (transport, JSON, platform) gets -1, anything else -1
// "Unkown exception". A transport failure also keeps the transport's code
// (-1 ... -7) as transportCode(); every other failure has transportCode() 0.
// Call only from inside a catch block.
[[noreturn]] ZUDIRO_API void rethrowAsVornException(const char* method);

// The block behind a facade, or VornException(-1, method, "interface object
// has no implementation") for a facade made without one.
template <typename Block>
Block& requireBlock(Block* d, const char* method) {
  if (d == nullptr) {
    throw common_interface::VornException(-1, method, "interface object has no implementation");
  }
  return *d;
}

// The one road of every remote call: block check, then inside the failure
// conversion: parameters from `build`, full method name, fresh id, one untyped
// call, `decode` of the "result". Never retries. The public forms below only
// choose `build` and `decode`.
template <typename Build, typename Decode>
auto callAndDecode(const ApiImpl* d, const char* method, Build& build, Decode& decode)
    -> decltype(decode(std::declval<json&>())) {
  const ApiImpl& block = requireBlock(d, method);
  try {
    jsonrpccxx::CallBuffers::Lease buffers;
    return decode(block.call(*buffers, method, build()));
  } catch (...) {
    rethrowAsVornException(method);
  }
}

// One remote call: params -> full method name -> fresh id -> one call ->
// typed decode; failures converted by rethrowAsVornException. Never retries.
// Thread-safe. For calls without parameters (and for tests); a stub with
// parameters uses the builder form below, so that building them is inside
// the conversion too.
template <typename R>
R remoteCall(const ApiImpl* d, const char* method, const Params& params = {}) {
  auto build = [&]() -> const Params& { return params; };
  auto decode = [](json& result) { return decodeResult<R>(result); };
  return callAndDecode(d, method, build, decode);
}

// The same with the parameters made by `build` (a callable returning Params)
// inside the conversion: a record whose JSON writer throws, or an allocation
// failure, ends as VornException(-1, "<method>-...") like any other failure.
// A stub stays one line:
//   return remoteCall<int>(d, "moveLine", [&] { return Params{{"pose", pose}, {"a", a}}; });
template <typename R, typename Build,
          typename = std::enable_if_t<std::is_invocable_r<Params, Build&>::value>>
R remoteCall(const ApiImpl* d, const char* method, Build&& build) {
  auto decode = [](json& result) { return decodeResult<R>(result); };
  return callAndDecode(d, method, build, decode);
}

// A call without parameters whose "result" the stub reads itself, for the few
// results with a reading order of their own: `decode` (const json& -> R) runs
// inside the same conversion, so its failures are code -1 with the method
// name. Thread-safe when `decode` is.
//   return remoteCallWith(d, "getX", [](const json& r) { ...; return value; });
template <typename Decode>
auto remoteCallWith(const ApiImpl* d, const char* method, Decode&& decode)
    -> decltype(decode(std::declval<const json&>())) {
  auto build = [] { return Params{}; };
  return callAndDecode(d, method, build, decode);
}

// Base of every implementation class `X1`: owns the block it makes, and
// sets the facade's `d` (the raw pointer the stubs read) to it. Interface
// objects are made by make_shared and never copied or moved.
template <typename Facade>
class ZUDIRO_API ApiObject : public Facade {
 public:
  ApiObject(const ApiObject&) = delete;
  ApiObject& operator=(const ApiObject&) = delete;
  ~ApiObject() override = default;

 protected:
  ApiObject(ClientPtr client, std::string prefix)
      : block_(std::make_unique<ApiImpl>(std::move(client), std::move(prefix))) {
    this->d = block_.get();
  }

 private:
  std::unique_ptr<ApiImpl> block_;
};

}  // namespace jsonrpc_client
}  // namespace kesh
