#include "jsonrpc_client/motion_control1.h"

namespace kesh {
namespace common_interface {

MotionControl::~MotionControl() = default;

}  // namespace common_interface
}  // namespace kesh
