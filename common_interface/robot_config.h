#pragma once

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

// Configuration of one robot: identity and kinematics, limits and default
// speeds, tool centre point, payload, gravity and mounting, force sensors,
// safety parameters, collision and slow-down, freedrive, home position,
// firmware and custom parameters. Per-robot: one object per robot.
//
// Every method makes exactly one remote call and returns the controller's
// answer as received: no argument is checked (empty vectors and strings are
// sent as they are), nothing is cached, setters return the controller's int
// status unchanged. Failures throw VornException with the bare method name in
// front of the text: a JSON-RPC error keeps the server's code, everything
// else (transport, a result of the wrong JSON form) has code -1; no partial
// result is returned. Thread-safe: calls meet at the connection's request
// lock. A facade made without implementation throws VornException(-1) from
// every method.
class ZUDIRO_API RobotConfig {
 public:
  // Denavit-Hartenberg style parameters by name ("a", "d", "alpha", "theta"),
  // one value per joint. Travels as a JSON object of number arrays.
  using KinematicsMap = std::unordered_map<std::string, std::vector<double>>;

  RobotConfig() = default;
  virtual ~RobotConfig();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  RobotConfig(const RobotConfig&) = delete;
  RobotConfig& operator=(const RobotConfig&) = delete;

  // Identity and kinematics.
  std::string getName();
  int getDof();
  double getCycletime();
  std::string getRobotType();
  std::string getRobotSubType();
  std::string getControlBoxType();
  // The result must be an object whose members are arrays of numbers ({}
  // gives an empty map); anything else is code -1.
  KinematicsMap getKinematicsParam(bool real);
  KinematicsMap getKinematicsCompensate(double ref_temperature);
  // "param" is sent as an object with members in byte order; {} when empty.
  int setKinematicsCompensate(const KinematicsMap& param);
  int setRobotZero();

  // Limits and default speeds.
  std::vector<double> getJointMaxPositions();
  std::vector<double> getJointMinPositions();
  std::vector<double> getJointMaxSpeeds();
  std::vector<double> getJointMaxAccelerations();
  std::vector<double> getTcpMaxSpeeds();
  std::vector<double> getTcpMaxAccelerations();
  double getDefaultJointSpeed();
  double getDefaultJointAcc();
  double getDefaultToolSpeed();
  double getDefaultToolAcc();
  bool toolSpaceInRange(const std::vector<double>& pose);

  // Tool, payload, gravity and mounting.
  std::vector<double> getTcpOffset();
  int setTcpOffset(const std::vector<double>& offset);
  // The result must be an array of at least four elements: a number, then
  // three arrays of numbers, read in that order; further elements ignored.
  Payload getPayload();
  int setPayload(double m, const std::vector<double>& cog, const std::vector<double>& aom,
                 const std::vector<double>& inertia);
  // Note the keys: "com" and "inertial" (setPayload sends "cog", "inertia").
  int setToolInertial(double m, const std::vector<double>& com,
                      const std::vector<double>& inertial);
  std::vector<double> getGravity();
  int setGravity(const std::vector<double>& gravity);
  std::vector<double> getMountingPose();
  int setMountingPose(const std::vector<double>& pose);

  // Force sensors, tool side then base side.
  std::vector<std::string> getTcpForceSensorNames();
  int selectTcpForceSensor(const std::string& name);
  bool hasTcpForceSensor();
  std::vector<double> getTcpForceSensorPose();
  int setTcpForceSensorPose(const std::vector<double>& sensor_pose);
  std::vector<double> getTcpForceOffset();
  int setTcpForceOffset(const std::vector<double>& force_offset);
  std::vector<std::string> getBaseForceSensorNames();
  int selectBaseForceSensor(const std::string& name);
  bool hasBaseForceSensor();
  std::vector<double> getBaseForceOffset();
  int setBaseForceOffset(const std::vector<double>& force_offset);

  // Safety parameters, collision and slow-down. The checksums are unsigned
  // 32-bit (4294967295 stays so); the record travels as "parameters".
  std::uint32_t getSafetyParametersCheckSum();
  std::uint32_t calcSafetyParametersCheckSum(const RobotSafetyParameterRange& parameters);
  int confirmSafetyParameters(const RobotSafetyParameterRange& parameters);
  int getCollisionLevel();
  int setCollisionLevel(int level);
  int getCollisionStopType();
  int setCollisionStopType(int type);
  double getSlowDownFraction(int level);
  int setSlowDownFraction(int level, double fraction);

  // Freedrive damping and home position.
  std::vector<double> getFreedriveDamp();
  int setFreedriveDamp(const std::vector<double>& damp);
  std::vector<double> getHomePosition();
  int setHomePosition(const std::vector<double>& positions);

  // Firmware and custom parameters.
  int firmwareUpdate(const std::string& fw);
  // (text, progress): the result must be an array whose element 1 is a number
  // (read first) and element 0 a string; anything else is code -1.
  std::tuple<std::string, double> getFirmwareUpdateProcess();
  int setPersistentParameters(const std::string& param);
  std::string getHardwareCustomParameters(const std::string& param);
  int setHardwareCustomParameters(const std::string& param);

 protected:
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
