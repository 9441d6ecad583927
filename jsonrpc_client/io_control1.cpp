#include "jsonrpc_client/io_control1.h"

namespace kesh {
namespace common_interface {

IoControl::~IoControl() = default;

}  // namespace common_interface
}  // namespace kesh
