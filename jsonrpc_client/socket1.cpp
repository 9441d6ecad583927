#include "jsonrpc_client/socket1.h"

namespace kesh {
namespace common_interface {

Socket::~Socket() = default;

}  // namespace common_interface
}  // namespace kesh
