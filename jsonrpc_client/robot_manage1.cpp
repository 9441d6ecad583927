#include "jsonrpc_client/robot_manage1.h"

namespace kesh {
namespace common_interface {

RobotManage::~RobotManage() = default;

}  // namespace common_interface
}  // namespace kesh
