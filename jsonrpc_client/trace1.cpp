#include "jsonrpc_client/trace1.h"

namespace kesh {
namespace common_interface {

Trace::~Trace() = default;

}  // namespace common_interface
}  // namespace kesh
