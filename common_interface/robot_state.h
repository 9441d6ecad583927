#pragma once

#include <string>
#include <vector>

#include "common_interface/export.h"
#include "common_interface/type_def.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

// Read-only state of one robot: electrical state of the robot and its control
// box, board and joint identities and versions, joint data, tool-centre-point,
// base and elbow data, safety and mode state. Per-robot: one object per robot.
//
// Every method makes one remote call without parameters and returns the
// controller's answer as received: no length, range or unit is checked, lists
// keep the controller's length and order, nothing is cached. Failures throw
// VornException with the bare method name in front of the text: a JSON-RPC
// error keeps the server's code, everything else (transport, a result of the
// wrong JSON type) has code -1. No partial result is returned.
// Thread-safe: calls meet at the connection's request lock. A facade made
// without implementation throws VornException(-1) from every method.
class ZUDIRO_API RobotState {
 public:
  RobotState() = default;
  virtual ~RobotState();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  RobotState(const RobotState&) = delete;
  RobotState& operator=(const RobotState&) = delete;

  // Robot and control-box electrical state.
  double getRobotCurrent();
  double getRobotVoltage();
  double getMainCurrent();
  double getMainVoltage();
  double getControlBoxHumidity();
  double getControlBoxTemperature();

  // Boards, versions and identities.
  int getPedestalHardwareVersion();
  int getPedestalFirmwareVersion();
  std::string getPedestalUniqueId();
  int getToolHardwareVersion();
  int getToolFirmwareVersion();
  std::string getToolUniqueId();
  int getSlaveBoardHardwareVersion();
  int getSlaveBoardFirmwareVersion();
  std::string getSlaveBoardUniqueId();
  int getMasterBoardHardwareVersion();
  int getMasterBoardFirmwareVersion();
  std::string getMasterBoardUniqueId();
  std::vector<int> getJointHardwareVersions();
  std::vector<int> getJointFirmwareVersions();
  std::vector<std::string> getJointUniqueIds();

  // Joint data, one entry per joint.
  std::vector<double> getJointTargetCurrents();
  std::vector<double> getJointTargetTorques();
  std::vector<double> getJointTargetAccelerations();
  std::vector<double> getJointTargetSpeeds();
  std::vector<double> getJointTargetPositions();
  std::vector<double> getJointTemperatures();
  std::vector<double> getJointVoltages();
  std::vector<double> getJointCurrents();
  std::vector<double> getJointTorqueSensors();
  std::vector<double> getJointAccelerations();
  std::vector<double> getJointSpeeds();
  std::vector<double> getJointPositions();
  // The result must be an array (else code -1, "type must be array, but is
  // <type>"); each element reads by the name table, an unlisted one (a number
  // too) as Unknown (-1).
  std::vector<JointServoModeType> getJointServoMode();
  // As getJointServoMode; an unlisted element reads as Poweroff.
  std::vector<JointStateType> getJointState();

  // Tool-centre-point, base and elbow data.
  std::vector<double> getTcpForceSensors();
  std::vector<double> getBaseForceSensor();
  std::vector<double> getTcpTargetForce();
  std::vector<double> getTcpTargetSpeed();
  std::vector<double> getTcpTargetPose();
  std::vector<double> getBaseForce();
  std::vector<double> getElbowVelocity();
  // "Posistion" is the controller's own spelling of the remote method.
  std::vector<double> getElbowPosistion();
  std::vector<double> getTcpForce();
  std::vector<double> getTcpSpeed();
  std::vector<double> getToolPose();
  std::vector<double> getTargetTcpPose();
  std::vector<double> getTcpPose();

  // Safety and mode state.
  bool isWithinSafetyLimits();
  bool isCollisionOccurred();
  bool isSteady();
  bool isPowerOn();
  // Never fails on the result: any value that is no name of the table, of
  // any JSON type, reads as Undefined.
  SafetyModeType getSafetyModeType();
  // As getSafetyModeType; the fallback is NoController.
  RobotModeType getRobotModeType();

 protected:
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
