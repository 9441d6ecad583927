#pragma once

/// \file
/// Configuration of one robot: RobotConfig.

#include <cstdint>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "common_interface/export.h"
#include "common_interface/payload.h"
#include "common_interface/safety_parameters.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

/// Configuration of one robot: identity and kinematics, limits and default
/// speeds, tool centre point, payload, gravity and mounting, force sensors,
/// safety parameters, collision and slow-down, freedrive, home position,
/// firmware and custom parameters. Per-robot: one object per robot.
///
/// Every method makes exactly one remote call and returns the controller's
/// answer as received: no argument is checked (empty vectors and strings are
/// sent as they are), nothing is cached, setters return the controller's int
/// status unchanged. Failures throw VornException with the bare method name in
/// front of the text: a JSON-RPC error keeps the server's code, everything
/// else (transport, a result of the wrong JSON form) has code -1; no partial
/// result is returned. Thread-safe: calls meet at the connection's request
/// lock. A facade made without implementation throws VornException(-1) from
/// every method.
class ZUDIRO_API RobotConfig {
 public:
  /// Denavit-Hartenberg style parameters by name ("a", "d", "alpha", "theta"),
  /// one value per joint. Travels as a JSON object of number arrays.
  using KinematicsMap = std::unordered_map<std::string, std::vector<double>>;

  RobotConfig() = default;
  virtual ~RobotConfig();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  RobotConfig(const RobotConfig&) = delete;
  RobotConfig& operator=(const RobotConfig&) = delete;

  // Identity and kinematics.
  /// Reads the robot's name.
  std::string getName();
  /// Reads the robot's number of joints (degrees of freedom).
  int getDof();
  /// Reads the robot's control cycle time, in the controller's unit.
  double getCycletime();
  /// Reads the robot's type as text.
  std::string getRobotType();
  /// Reads the robot's subtype as text.
  std::string getRobotSubType();
  /// Reads the control box's type as text.
  std::string getControlBoxType();
  /// Reads the robot's kinematics parameters: a mapping from name to a list of numbers.
  /// What real selects is the controller's. The result must be an object whose members are
  /// lists of numbers ({} gives an empty mapping); anything else fails with code -1.
  KinematicsMap getKinematicsParam(bool real);
  /// Reads the kinematics compensation at the reference temperature ref_temperature.
  /// Denavit-Hartenberg parameters under "a", "d", "alpha" and "theta", one value per joint;
  /// decoded as getKinematicsParam (anything but an object of number lists is code -1).
  KinematicsMap getKinematicsCompensate(double ref_temperature);
  /// Sets the kinematics compensation: lists of numbers by parameter name; 0 for success.
  /// "param" is sent as an object with its members in byte order of their names; {} when empty.
  int setKinematicsCompensate(const KinematicsMap& param);
  /// Asks the controller to set the robot's zero; 0 for success.
  int setRobotZero();

  // Limits and default speeds.
  /// Reads the upper position limit of each joint, joint 1 first, in radians.
  std::vector<double> getJointMaxPositions();
  /// Reads the lower position limit of each joint, joint 1 first, in radians.
  std::vector<double> getJointMinPositions();
  /// Reads the speed limit of each joint, joint 1 first, in the controller's unit.
  std::vector<double> getJointMaxSpeeds();
  /// Reads the acceleration limit of each joint, joint 1 first, in the controller's unit.
  std::vector<double> getJointMaxAccelerations();
  /// Reads the speed limits of the tool centre point, in the controller's order and unit.
  std::vector<double> getTcpMaxSpeeds();
  /// Reads the acceleration limits of the tool centre point, in the controller's order and unit.
  std::vector<double> getTcpMaxAccelerations();
  /// Reads the default joint speed, in the controller's unit.
  double getDefaultJointSpeed();
  /// Reads the default joint acceleration, in the controller's unit.
  double getDefaultJointAcc();
  /// Reads the default tool speed, in the controller's unit.
  double getDefaultToolSpeed();
  /// Reads the default tool acceleration, in the controller's unit.
  double getDefaultToolAcc();
  /// Tells whether the pose lies within the robot's tool space.
  /// pose: x, y, z (metres), rx, ry, rz (radians).
  bool toolSpaceInRange(const std::vector<double>& pose);

  // Tool, payload, gravity and mounting.
  /// Reads the active tool centre point offset in the flange frame.
  /// x, y, z (metres), roll, pitch, yaw (radians).
  std::vector<double> getTcpOffset();
  /// Sets the tool centre point offset in the flange frame; 0 for success.
  /// offset: x, y, z (metres), roll, pitch, yaw (radians).
  int setTcpOffset(const std::vector<double>& offset);
  /// Reads the payload: (mass, cog, aom, inertia), a number and three lists of numbers.
  /// The result must be a list of at least four elements: a number, then three lists of
  /// numbers, read in that order; further elements are ignored.
  Payload getPayload();
  /// Sets the payload: mass m, centre of gravity cog, aom and inertia; 0 for success.
  /// Sent as "m", "cog", "aom" and "inertia"; what aom holds is the controller's.
  int setPayload(double m, const std::vector<double>& cog, const std::vector<double>& aom,
                 const std::vector<double>& inertia);
  /// Sets the tool's mass m, centre of mass com and inertia terms inertial; 0 for success.
  /// com: x, y, z; inertial: xx, xy, xz, yy, yz, zz. Note the keys: "com" and "inertial"
  /// (setPayload sends "cog" and "inertia").
  int setToolInertial(double m, const std::vector<double>& com,
                      const std::vector<double>& inertial);
  /// Reads the robot's gravity setting, in the controller's order and unit.
  std::vector<double> getGravity();
  /// Sets the robot's gravity setting; 0 for success.
  int setGravity(const std::vector<double>& gravity);
  /// Reads the robot's mounting pose: x, y, z (metres), rx, ry, rz (radians).
  std::vector<double> getMountingPose();
  /// Sets the robot's mounting pose: x, y, z (metres), rx, ry, rz (radians); 0 for success.
  int setMountingPose(const std::vector<double>& pose);

  // Force sensors, tool side then base side.
  /// Lists the names of the tool-side force sensors that the controller offers.
  std::vector<std::string> getTcpForceSensorNames();
  /// Selects the tool-side force sensor of that name; 0 for success.
  int selectTcpForceSensor(const std::string& name);
  /// Tells whether the robot has a tool-side force sensor.
  bool hasTcpForceSensor();
  /// Reads the pose of the tool-side force sensor: x, y, z (metres), rx, ry, rz (radians).
  std::vector<double> getTcpForceSensorPose();
  /// Sets the pose of the tool-side force sensor; 0 for success.
  /// sensor_pose: x, y, z (metres), rx, ry, rz (radians).
  int setTcpForceSensorPose(const std::vector<double>& sensor_pose);
  /// Reads the offset of the tool-side force sensor, in the controller's order and unit.
  std::vector<double> getTcpForceOffset();
  /// Sets the offset of the tool-side force sensor; 0 for success.
  int setTcpForceOffset(const std::vector<double>& force_offset);
  /// Lists the names of the base-side force sensors that the controller offers.
  std::vector<std::string> getBaseForceSensorNames();
  /// Selects the base-side force sensor of that name; 0 for success.
  int selectBaseForceSensor(const std::string& name);
  /// Tells whether the robot has a base-side force sensor.
  bool hasBaseForceSensor();
  /// Reads the offset of the base-side force sensor, in the controller's order and unit.
  std::vector<double> getBaseForceOffset();
  /// Sets the offset of the base-side force sensor; 0 for success.
  int setBaseForceOffset(const std::vector<double>& force_offset);

  // Safety parameters, collision and slow-down. The checksums are unsigned
  // 32-bit (4294967295 stays so); the record travels as "parameters".
  /// Reads the checksum of the safety parameters that the controller uses.
  std::uint32_t getSafetyParametersCheckSum();
  /// Asks the controller for the checksum of the given safety parameters.
  /// From Python it always raises TypeError: the record has no Python class.
  std::uint32_t calcSafetyParametersCheckSum(const RobotSafetyParameterRange& parameters);
  /// Confirms the given safety parameters to the controller; 0 for success.
  /// From Python it always raises TypeError: the record has no Python class.
  int confirmSafetyParameters(const RobotSafetyParameterRange& parameters);
  /// Reads the collision level (a controller code).
  int getCollisionLevel();
  /// Sets the collision level (a controller code); 0 for success.
  int setCollisionLevel(int level);
  /// Reads the collision stop type (a controller code).
  int getCollisionStopType();
  /// Sets the collision stop type (a controller code); 0 for success.
  int setCollisionStopType(int type);
  /// Reads the slow-down fraction of the given slow-down level.
  double getSlowDownFraction(int level);
  /// Sets the slow-down fraction of the given slow-down level; 0 for success.
  int setSlowDownFraction(int level, double fraction);

  // Freedrive damping and home position.
  /// Reads the freedrive damping, in the controller's order and unit.
  std::vector<double> getFreedriveDamp();
  /// Sets the freedrive damping; 0 for success.
  int setFreedriveDamp(const std::vector<double>& damp);
  /// Reads the robot's home position.
  std::vector<double> getHomePosition();
  /// Sets the robot's home position (sent as "positions"); 0 for success.
  int setHomePosition(const std::vector<double>& positions);

  // Firmware and custom parameters.
  /// Starts a firmware update from fw, a text whose form is the controller's; 0 for success.
  int firmwareUpdate(const std::string& fw);
  /// Reads the progress of a firmware update: (text, progress).
  /// The result must be a list whose element 1 is a number (read first) and element 0 a
  /// string; anything else fails with code -1.
  std::tuple<std::string, double> getFirmwareUpdateProcess();
  /// Sets the persistent parameters, given as text in the controller's format; 0 for success.
  int setPersistentParameters(const std::string& param);
  /// Reads hardware custom parameters; param and the answer are text in the controller's format.
  std::string getHardwareCustomParameters(const std::string& param);
  /// Sets hardware custom parameters, given as text in the controller's format; 0 for success.
  int setHardwareCustomParameters(const std::string& param);

 protected:
  /// The implementation the methods call through; null: every method throws VornException(-1).
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
