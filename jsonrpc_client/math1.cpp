#include "jsonrpc_client/math1.h"

namespace kesh {
namespace common_interface {

Math::~Math() = default;

}  // namespace common_interface
}  // namespace kesh
