#include "jsonrpc_client/robot_algorithm1.h"

namespace kesh {
namespace common_interface {

RobotAlgorithm::~RobotAlgorithm() = default;

}  // namespace common_interface
}  // namespace kesh
