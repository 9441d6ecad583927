#pragma once

/// \file
/// One robot's interface objects: RobotInterface.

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

/// The nine interface objects of one robot. Getters make no request and take
/// no lock: each returns a share of the same object on every call. Thread-safe.
/// A facade made without implementation throws VornException(-1) from every
/// getter.
class ZUDIRO_API RobotInterface {
 public:
  RobotInterface() = default;
  virtual ~RobotInterface();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  RobotInterface(const RobotInterface&) = delete;
  RobotInterface& operator=(const RobotInterface&) = delete;

  /// Hands out this robot's configuration: limits, tool, payload, sensors, safety parameters.
  std::shared_ptr<RobotConfig> getRobotConfig();
  /// Hands out this robot's motion commands.
  std::shared_ptr<MotionControl> getMotionControl();
  /// Hands out this robot's force control.
  std::shared_ptr<ForceControl> getForceControl();
  /// Hands out this robot's digital and analog IO.
  std::shared_ptr<IoControl> getIoControl();
  /// Hands out this robot's synchronised moves.
  std::shared_ptr<SyncMove> getSyncMove();
  /// Hands out this robot's algorithms run by the controller: kinematics, calibration, payload.
  std::shared_ptr<RobotAlgorithm> getRobotAlgorithm();
  /// Hands out this robot's management: power, drive modes, recording, operational mode.
  std::shared_ptr<RobotManage> getRobotManage();
  /// Hands out this robot's read-only state: electrical, joint, tool and safety data.
  std::shared_ptr<RobotState> getRobotState();
  /// Hands out this robot's trace: alarms, pop-ups, text messages, the controller's messages.
  std::shared_ptr<Trace> getTrace();

 protected:
  /// The implementation the methods call through; null: every method throws VornException(-1).
  jsonrpc_client::RobotInterfaceImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
