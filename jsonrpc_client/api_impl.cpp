#include "jsonrpc_client/api_impl.h"

namespace kesh {
namespace jsonrpc_client {

void rethrowAsVornException(const char* method) {
  using common_interface::VornException;
  try {
    throw;
  } catch (const jsonrpccxx::JsonRpcException& e) {
    throw VornException(e.Code(), method, e.what());
  } catch (const VornException& e) {
    // Reported as -1 like any other failure; the transport's own code rides
    // along for callers that tell a time-out from a lost connection.
    throw VornException(-1, method, e.what(), e.transportCode());
  } catch (const std::exception& e) {
    throw VornException(-1, method, e.what());
  } catch (...) {
    throw VornException(-1, method, "Unkown exception");
  }
}

}  // namespace jsonrpc_client
}  // namespace kesh
