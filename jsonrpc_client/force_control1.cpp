#include "jsonrpc_client/force_control1.h"

namespace kesh {
namespace common_interface {

ForceControl::~ForceControl() = default;

}  // namespace common_interface
}  // namespace kesh
