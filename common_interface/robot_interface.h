#pragma once

#include <memory>

#include "common_interface/export.h"

namespace kesh {
namespace jsonrpc_client {
struct RobotInterfaceImpl;
}
namespace common_interface {

class RobotConfig;
class MotionControl;
class ForceControl;
class IoControl;
class SyncMove;
class RobotAlgorithm;
class RobotManage;
class RobotState;
class Trace;

// The nine interface objects of one robot. Getters make no request and take
// no lock: each returns a share of the same object on every call. Thread-safe.
// A facade made without implementation throws VornException(-1) from every
// getter.
class ZUDIRO_API RobotInterface {
 public:
  RobotInterface() = default;
  virtual ~RobotInterface();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  RobotInterface(const RobotInterface&) = delete;
  RobotInterface& operator=(const RobotInterface&) = delete;

  std::shared_ptr<RobotConfig> getRobotConfig();
  std::shared_ptr<MotionControl> getMotionControl();
  std::shared_ptr<ForceControl> getForceControl();
  std::shared_ptr<IoControl> getIoControl();
  std::shared_ptr<SyncMove> getSyncMove();
  std::shared_ptr<RobotAlgorithm> getRobotAlgorithm();
  std::shared_ptr<RobotManage> getRobotManage();
  std::shared_ptr<RobotState> getRobotState();
  std::shared_ptr<Trace> getTrace();

 protected:
  jsonrpc_client::RobotInterfaceImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
