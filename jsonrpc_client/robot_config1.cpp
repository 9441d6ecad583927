#include "jsonrpc_client/robot_config1.h"

namespace kesh {
namespace common_interface {

RobotConfig::~RobotConfig() = default;

}  // namespace common_interface
}  // namespace kesh
