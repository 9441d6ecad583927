#pragma once

/// \file
/// Management of one robot: RobotManage.

#include <string>

#include "common_interface/export.h"
#include "common_interface/type_def.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

/// Power, drive modes, recording and operating modes of one robot. Per-robot:
/// one object per robot of a client.
///
/// Every method makes one remote call and returns the controller's answer: an
/// int is its status code (0 for success) passed on unchanged, a bool its
/// answer. No argument is checked. Bool parameters travel as JSON true/false.
/// Failures throw VornException with the bare method name in front of the
/// text: a JSON-RPC error keeps the server's code, everything else (transport,
/// time-out, busy connection, a result of the wrong JSON type) has code -1.
/// Thread-safe: calls meet at the connection's request lock. A facade made
/// without implementation throws VornException(-1) from every method.
class ZUDIRO_API RobotManage {
 public:
  RobotManage() = default;
  virtual ~RobotManage();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  RobotManage(const RobotManage&) = delete;
  RobotManage& operator=(const RobotManage&) = delete;

  // Power and recovery; no parameters.
  /// Switches the robot's power on; 0 for success.
  int poweron();
  /// Starts the powered robot up and releases its brakes; 0 for success.
  int startup();
  /// Switches the robot's power off; 0 for success.
  int poweroff();
  /// Clears a protective stop so that the robot can move again; 0 for success.
  int setUnlockProtectiveStop();
  /// Restarts the robot's interface board; 0 for success.
  int restartInterfaceBoard();

  // Drive modes: each setter sends {"enable": bool}.
  /// Switches freedrive on (True) or off (False); 0 for success.
  int freedrive(bool enable);
  /// Tells whether freedrive is on.
  bool isFreedriveEnabled();
  /// Switches backdrive on (True) or off (False); 0 for success.
  int backdrive(bool enable);
  /// Tells whether backdrive is on.
  bool isBackdriveEnabled();
  /// Switches the simulation mode on (True) or off (False); 0 for success.
  int setSim(bool enable);
  /// Tells whether the simulation mode is on.
  bool isSimulationEnabled();
  /// Switches link mode on (True) or off (False); 0 for success.
  int setLinkModeEnable(bool enable);
  /// Tells whether link mode is on.
  bool isLinkModeEnabled();

  // Recording into a named file on the controller.
  /// Starts recording into the file named file_name; 0 for success.
  int startRecord(const std::string& file_name);
  /// Pauses the recording (True) or lets it go on (False); 0 for success.
  int pauseRecord(bool pause);
  /// Ends the recording; 0 for success.
  int stopRecord();

  /// Reads the robot's operational mode: Disabled, Automatic or Manual.
  /// Never fails on the result: any value that names no mode (other case, a number, null, ...)
  /// reads as Disabled.
  OperationalModeType getOperationalMode();
  /// Sets the robot's operational mode; 0 for success.
  /// Sends the mode's name; a value outside the table sends "Disabled".
  int setOperationalMode(OperationalModeType mode);
  /// Reads the kind of control that the controller exerts on the robot now.
  /// As getOperationalMode: any value that names no mode reads as Unknown.
  RobotControlModeType getRobotControlMode();

 protected:
  /// The implementation the methods call through; null: every method throws VornException(-1).
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
