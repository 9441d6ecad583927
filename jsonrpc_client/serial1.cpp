#include "jsonrpc_client/serial1.h"

namespace kesh {
namespace common_interface {

Serial::~Serial() = default;

}  // namespace common_interface
}  // namespace kesh
