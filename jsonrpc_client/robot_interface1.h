#pragma once

#include <memory>
#include <string>

#include "common_interface/robot_interface.h"
#include "jsonrpc_client/api_impl.h"

namespace kesh {
namespace jsonrpc_client {

// The private block of a RobotInterface1: the robot's name, the shared
// JSON-RPC client and its nine interface objects (the unused slot is kept
// empty, where the controller's layout has one).
struct RobotInterfaceImpl {
  std::string robot_name;
  ClientPtr client;
  std::shared_ptr<common_interface::RobotConfig> robot_config;
  std::shared_ptr<common_interface::MotionControl> motion_control;
  std::shared_ptr<common_interface::ForceControl> force_control;
  std::shared_ptr<common_interface::IoControl> io_control;
  std::shared_ptr<common_interface::SyncMove> sync_move;
  std::shared_ptr<common_interface::RobotAlgorithm> robot_algorithm;
  std::shared_ptr<common_interface::RobotManage> robot_manage;
  std::shared_ptr<common_interface::RobotState> robot_state;
  std::shared_ptr<void> unused;
  std::shared_ptr<common_interface::Trace> trace;
};

// One robot of a client: builds its nine interface objects (no request),
// all sending as robot_name + ".<Interface>." + method over `client`.
// Throws only std::bad_alloc; nothing half-made remains.
class ZUDIRO_API RobotInterface1 : public common_interface::RobotInterface {
 public:
  RobotInterface1(const std::string& robot_name, const ClientPtr& client);
  ~RobotInterface1() override;
  RobotInterface1(const RobotInterface1&) = delete;
  RobotInterface1& operator=(const RobotInterface1&) = delete;
};

}  // namespace jsonrpc_client
}  // namespace kesh
