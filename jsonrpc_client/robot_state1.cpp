/*
 * Turns RobotState queries about a robot's power, boards, joints, tool and safety into remote
 * calls. The methods take no arguments and do no checking or arithmetic of their own: they hand d
 * and a method name to remoteCall, and the template argument fixes the C++ type the reply must
 * become. The object is built as RobotState1, whose constructor supplies the client and the name
 * prefix, so a robot called rob1 is asked for rob1.RobotState.getToolPose. No reading is kept
 * here, so values fetched one after another need not belong to the same moment.
 */
#include "jsonrpc_client/robot_state1.h"

#include <string>
#include <vector>

namespace kesh {
namespace common_interface {

using jsonrpc_client::remoteCall;
using Doubles = std::vector<double>;
using Ints = std::vector<int>;
using Strings = std::vector<std::string>;

// The destructor is declared in the interface header and defined here, so code that destroys a
// RobotState links to this definition; dropping the line leaves it undefined.
RobotState::~RobotState() = default;

// The string is the remote method name, not a label: it must match what the remote side offers, so
// renaming the C++ method must leave it alone.
double RobotState::getRobotCurrent() { return remoteCall<double>(d, "getRobotCurrent"); }
double RobotState::getRobotVoltage() { return remoteCall<double>(d, "getRobotVoltage"); }
double RobotState::getMainCurrent() { return remoteCall<double>(d, "getMainCurrent"); }
double RobotState::getMainVoltage() { return remoteCall<double>(d, "getMainVoltage"); }
double RobotState::getControlBoxHumidity() {
  return remoteCall<double>(d, "getControlBoxHumidity");
}
double RobotState::getControlBoxTemperature() {
  return remoteCall<double>(d, "getControlBoxTemperature");
}
int RobotState::getPedestalHardwareVersion() {
  return remoteCall<int>(d, "getPedestalHardwareVersion");
}
int RobotState::getPedestalFirmwareVersion() {
  return remoteCall<int>(d, "getPedestalFirmwareVersion");
}
// Unique ids are read as text while the version numbers beside them are read as int, so the
// template argument has to change with the return type when a getter is copied.
std::string RobotState::getPedestalUniqueId() {
  return remoteCall<std::string>(d, "getPedestalUniqueId");
}
int RobotState::getToolHardwareVersion() { return remoteCall<int>(d, "getToolHardwareVersion"); }
int RobotState::getToolFirmwareVersion() { return remoteCall<int>(d, "getToolFirmwareVersion"); }
std::string RobotState::getToolUniqueId() { return remoteCall<std::string>(d, "getToolUniqueId"); }
int RobotState::getSlaveBoardHardwareVersion() {
  return remoteCall<int>(d, "getSlaveBoardHardwareVersion");
}
int RobotState::getSlaveBoardFirmwareVersion() {
  return remoteCall<int>(d, "getSlaveBoardFirmwareVersion");
}
std::string RobotState::getSlaveBoardUniqueId() {
  return remoteCall<std::string>(d, "getSlaveBoardUniqueId");
}
int RobotState::getMasterBoardHardwareVersion() {
  return remoteCall<int>(d, "getMasterBoardHardwareVersion");
}
int RobotState::getMasterBoardFirmwareVersion() {
  return remoteCall<int>(d, "getMasterBoardFirmwareVersion");
}
std::string RobotState::getMasterBoardUniqueId() {
  return remoteCall<std::string>(d, "getMasterBoardUniqueId");
}
// One call brings back the whole list, and its length comes from the reply; nothing here compares
// it with a joint count, so callers need to check size() before indexing.
Ints RobotState::getJointHardwareVersions() {
  return remoteCall<Ints>(d, "getJointHardwareVersions");
}
Ints RobotState::getJointFirmwareVersions() {
  return remoteCall<Ints>(d, "getJointFirmwareVersions");
}
Strings RobotState::getJointUniqueIds() { return remoteCall<Strings>(d, "getJointUniqueIds"); }
Doubles RobotState::getJointTargetCurrents() {
  return remoteCall<Doubles>(d, "getJointTargetCurrents");
}
Doubles RobotState::getJointTargetTorques() {
  return remoteCall<Doubles>(d, "getJointTargetTorques");
}
Doubles RobotState::getJointTargetAccelerations() {
  return remoteCall<Doubles>(d, "getJointTargetAccelerations");
}
Doubles RobotState::getJointTargetSpeeds() {
  return remoteCall<Doubles>(d, "getJointTargetSpeeds");
}
Doubles RobotState::getJointTargetPositions() {
  return remoteCall<Doubles>(d, "getJointTargetPositions");
}
Doubles RobotState::getJointTemperatures() {
  return remoteCall<Doubles>(d, "getJointTemperatures");
}
Doubles RobotState::getJointVoltages() { return remoteCall<Doubles>(d, "getJointVoltages"); }
Doubles RobotState::getJointCurrents() { return remoteCall<Doubles>(d, "getJointCurrents"); }
Doubles RobotState::getJointTorqueSensors() {
  return remoteCall<Doubles>(d, "getJointTorqueSensors");
}
Doubles RobotState::getJointAccelerations() {
  return remoteCall<Doubles>(d, "getJointAccelerations");
}
Doubles RobotState::getJointSpeeds() { return remoteCall<Doubles>(d, "getJointSpeeds"); }
Doubles RobotState::getJointPositions() { return remoteCall<Doubles>(d, "getJointPositions"); }
// The enum results decode by their name tables (type_def.h): the two lists
// require an array, the two scalars never fail.
std::vector<JointServoModeType> RobotState::getJointServoMode() {
  return remoteCall<std::vector<JointServoModeType>>(d, "getJointServoMode");
}
std::vector<JointStateType> RobotState::getJointState() {
  return remoteCall<std::vector<JointStateType>>(d, "getJointState");
}
Doubles RobotState::getTcpForceSensors() { return remoteCall<Doubles>(d, "getTcpForceSensors"); }
Doubles RobotState::getBaseForceSensor() { return remoteCall<Doubles>(d, "getBaseForceSensor"); }
Doubles RobotState::getTcpTargetForce() { return remoteCall<Doubles>(d, "getTcpTargetForce"); }
Doubles RobotState::getTcpTargetSpeed() { return remoteCall<Doubles>(d, "getTcpTargetSpeed"); }
Doubles RobotState::getTcpTargetPose() { return remoteCall<Doubles>(d, "getTcpTargetPose"); }
Doubles RobotState::getBaseForce() { return remoteCall<Doubles>(d, "getBaseForce"); }
Doubles RobotState::getElbowVelocity() { return remoteCall<Doubles>(d, "getElbowVelocity"); }
// The spelling Posistion is in the remote name as well as in the C++ name; changing the string
// would request another method.
Doubles RobotState::getElbowPosistion() { return remoteCall<Doubles>(d, "getElbowPosistion"); }
Doubles RobotState::getTcpForce() { return remoteCall<Doubles>(d, "getTcpForce"); }
Doubles RobotState::getTcpSpeed() { return remoteCall<Doubles>(d, "getTcpSpeed"); }
Doubles RobotState::getToolPose() { return remoteCall<Doubles>(d, "getToolPose"); }
// getTargetTcpPose and getTcpTargetPose differ only in word order, yet they ask for two remote
// methods; nothing here makes one an alias of the other.
Doubles RobotState::getTargetTcpPose() { return remoteCall<Doubles>(d, "getTargetTcpPose"); }
Doubles RobotState::getTcpPose() { return remoteCall<Doubles>(d, "getTcpPose"); }
// The answer is a reading, not a lock: the robot's condition can change after the reply, so a
// caller that acts on this or the flags below may be using an old value.
bool RobotState::isWithinSafetyLimits() { return remoteCall<bool>(d, "isWithinSafetyLimits"); }
bool RobotState::isCollisionOccurred() { return remoteCall<bool>(d, "isCollisionOccurred"); }
bool RobotState::isSteady() { return remoteCall<bool>(d, "isSteady"); }
bool RobotState::isPowerOn() { return remoteCall<bool>(d, "isPowerOn"); }
SafetyModeType RobotState::getSafetyModeType() {
  return remoteCall<SafetyModeType>(d, "getSafetyModeType");
}
RobotModeType RobotState::getRobotModeType() {
  return remoteCall<RobotModeType>(d, "getRobotModeType");
}

}  // namespace common_interface
}  // namespace kesh
