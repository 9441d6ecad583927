#include "jsonrpc_client/runtime_machine1.h"

namespace kesh {
namespace common_interface {

RuntimeMachine::~RuntimeMachine() = default;

}  // namespace common_interface
}  // namespace kesh
