#pragma once

/// \file
/// State of one robot: RobotState.

#include <string>
#include <vector>

#include "common_interface/export.h"
#include "common_interface/type_def.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

/// Read-only state of one robot: electrical state of the robot and its control
/// box, board and joint identities and versions, joint data, tool-centre-point,
/// base and elbow data, safety and mode state. Per-robot: one object per robot.
///
/// Every method makes one remote call without parameters and returns the
/// controller's answer as received: no length, range or unit is checked, lists
/// keep the controller's length and order, nothing is cached. Failures throw
/// VornException with the bare method name in front of the text: a JSON-RPC
/// error keeps the server's code, everything else (transport, a result of the
/// wrong JSON type) has code -1. No partial result is returned.
/// Thread-safe: calls meet at the connection's request lock. A facade made
/// without implementation throws VornException(-1) from every method.
class ZUDIRO_API RobotState {
 public:
  RobotState() = default;
  virtual ~RobotState();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  RobotState(const RobotState&) = delete;
  RobotState& operator=(const RobotState&) = delete;

  // Robot and control-box electrical state.
  /// Reads the robot's current, in the controller's unit.
  double getRobotCurrent();
  /// Reads the robot's voltage, in the controller's unit.
  double getRobotVoltage();
  /// Reads the main current, in the controller's unit.
  double getMainCurrent();
  /// Reads the main voltage, in the controller's unit.
  double getMainVoltage();
  /// Reads the humidity inside the control box, in the controller's unit.
  double getControlBoxHumidity();
  /// Reads the temperature inside the control box, in the controller's unit.
  double getControlBoxTemperature();

  // Boards, versions and identities.
  /// Reads the hardware version of the pedestal board.
  int getPedestalHardwareVersion();
  /// Reads the firmware version of the pedestal board.
  int getPedestalFirmwareVersion();
  /// Reads the unique id of the pedestal board.
  std::string getPedestalUniqueId();
  /// Reads the hardware version of the tool board.
  int getToolHardwareVersion();
  /// Reads the firmware version of the tool board.
  int getToolFirmwareVersion();
  /// Reads the unique id of the tool board.
  std::string getToolUniqueId();
  /// Reads the hardware version of the slave board.
  int getSlaveBoardHardwareVersion();
  /// Reads the firmware version of the slave board.
  int getSlaveBoardFirmwareVersion();
  /// Reads the unique id of the slave board.
  std::string getSlaveBoardUniqueId();
  /// Reads the hardware version of the master board.
  int getMasterBoardHardwareVersion();
  /// Reads the firmware version of the master board.
  int getMasterBoardFirmwareVersion();
  /// Reads the unique id of the master board.
  std::string getMasterBoardUniqueId();
  /// Reads the hardware version of each joint, joint 1 first.
  std::vector<int> getJointHardwareVersions();
  /// Reads the firmware version of each joint, joint 1 first.
  std::vector<int> getJointFirmwareVersions();
  /// Reads the unique id of each joint, joint 1 first.
  std::vector<std::string> getJointUniqueIds();

  // Joint data, one entry per joint.
  /// Reads the target current of each joint, joint 1 first, in the controller's unit.
  std::vector<double> getJointTargetCurrents();
  /// Reads the target torque of each joint, joint 1 first, in the controller's unit.
  std::vector<double> getJointTargetTorques();
  /// Reads the target acceleration of each joint, joint 1 first, in the controller's unit.
  std::vector<double> getJointTargetAccelerations();
  /// Reads the target speed of each joint, joint 1 first, in the controller's unit.
  std::vector<double> getJointTargetSpeeds();
  /// Reads the target position of each joint, joint 1 first, in radians.
  std::vector<double> getJointTargetPositions();
  /// Reads the temperature of each joint, joint 1 first, in the controller's unit.
  std::vector<double> getJointTemperatures();
  /// Reads the voltage of each joint, joint 1 first, in the controller's unit.
  std::vector<double> getJointVoltages();
  /// Reads the current of each joint, joint 1 first, in the controller's unit.
  std::vector<double> getJointCurrents();
  /// Reads the torque sensor of each joint, joint 1 first, in the controller's unit.
  std::vector<double> getJointTorqueSensors();
  /// Reads the acceleration of each joint, joint 1 first, in the controller's unit.
  std::vector<double> getJointAccelerations();
  /// Reads the speed of each joint, joint 1 first, signed, in the controller's unit.
  std::vector<double> getJointSpeeds();
  /// Reads the position of each joint, joint 1 first, in radians.
  std::vector<double> getJointPositions();
  /// Reads the servo mode of each joint, joint 1 first.
  /// The result must be a list (else code -1, "type must be array, but is <type>"); an
  /// element that names no mode, a number too, reads as Unknown (-1), not 0.
  std::vector<JointServoModeType> getJointServoMode();
  /// Reads the state of each joint, joint 1 first.
  /// As getJointServoMode: a list is required; an element that names no state reads as Poweroff.
  std::vector<JointStateType> getJointState();

  // Tool-centre-point, base and elbow data.
  /// Reads the tool-side force sensor: six values, in the controller's order and unit.
  std::vector<double> getTcpForceSensors();
  /// Reads the base-side force sensor, in the controller's order and unit.
  std::vector<double> getBaseForceSensor();
  /// Reads the target force at the tool centre point, in the controller's order and unit.
  std::vector<double> getTcpTargetForce();
  /// Reads the target speed of the tool centre point, in the controller's order and unit.
  std::vector<double> getTcpTargetSpeed();
  /// Reads the target pose of the tool centre point: x, y, z (metres), rx, ry, rz (radians).
  std::vector<double> getTcpTargetPose();
  /// Reads the force measured at the base, in the controller's order and unit.
  std::vector<double> getBaseForce();
  /// Reads the velocity of the elbow, in the controller's order and unit.
  std::vector<double> getElbowVelocity();
  /// Reads the position of the elbow, in the controller's order and unit.
  /// "Posistion" is the controller's own spelling of the remote method.
  std::vector<double> getElbowPosistion();
  /// Reads the force at the tool centre point, in the controller's order and unit.
  std::vector<double> getTcpForce();
  /// Reads the speed of the tool centre point, in the controller's order and unit.
  std::vector<double> getTcpSpeed();
  /// Reads the tool pose: x, y, z (metres), rx, ry, rz (radians).
  std::vector<double> getToolPose();
  /// Reads the target pose of the tool centre point: x, y, z (metres), rx, ry, rz (radians).
  std::vector<double> getTargetTcpPose();
  /// Reads the current pose of the tool centre point.
  /// x, y, z (metres), roll, pitch, yaw (radians).
  std::vector<double> getTcpPose();

  // Safety and mode state.
  /// Tells whether the robot is within its safety limits.
  bool isWithinSafetyLimits();
  /// Tells whether a collision has occurred.
  bool isCollisionOccurred();
  /// Tells whether the robot is steady.
  bool isSteady();
  /// Tells whether the robot's power is on.
  bool isPowerOn();
  /// Reads the robot's safety mode.
  /// Never fails on the result: any value that names no mode, of any JSON type, reads as
  /// Undefined.
  SafetyModeType getSafetyModeType();
  /// Reads the robot's mode.
  /// As getSafetyModeType: any value that names no mode reads as NoController.
  RobotModeType getRobotModeType();

 protected:
  /// The implementation the methods call through; null: every method throws VornException(-1).
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
