#include "jsonrpc_client/register_control1.h"

namespace kesh {
namespace common_interface {

RegisterControl::~RegisterControl() = default;

}  // namespace common_interface
}  // namespace kesh
