/*
 * Forwards the configuration getters and setters of RobotConfig to the controller. Values are
 * neither cached nor range-checked here: a getter asks again on every call, and a setter sends its
 * arguments as given and returns the int from the reply without interpreting it. Most methods name
 * the reply type and let remoteCall decode it; the firmware progress query passes its own decoding
 * function to remoteCallWith, because the order in which it reads the two elements matters.
 * Parameters travel by name, so the quoted keys are part of the protocol.
 */
#include "jsonrpc_client/robot_config1.h"

#include <string>
#include <vector>

namespace kesh {
namespace common_interface {

using jsonrpc_client::Decoder;
using jsonrpc_client::json;
using jsonrpc_client::Params;
using jsonrpc_client::remoteCall;
using jsonrpc_client::remoteCallWith;
using jsonrpc_client::requireArray;
using Doubles = std::vector<double>;
using Strings = std::vector<std::string>;
using KinematicsMap = RobotConfig::KinematicsMap;

// Defined out of line, so the destructor is emitted with this source file and not in each user of
// the header.
RobotConfig::~RobotConfig() = default;

// Identity and kinematics.
std::string RobotConfig::getName() { return remoteCall<std::string>(d, "getName"); }
int RobotConfig::getDof() { return remoteCall<int>(d, "getDof"); }
double RobotConfig::getCycletime() { return remoteCall<double>(d, "getCycletime"); }
std::string RobotConfig::getRobotType() { return remoteCall<std::string>(d, "getRobotType"); }
std::string RobotConfig::getRobotSubType() { return remoteCall<std::string>(d, "getRobotSubType"); }
std::string RobotConfig::getControlBoxType() {
  return remoteCall<std::string>(d, "getControlBoxType");
}
// The flag is forwarded for the controller to act on; both values take the same path here and give
// the same map type.
KinematicsMap RobotConfig::getKinematicsParam(bool real) {
  return remoteCall<KinematicsMap>(d, "getKinematicsParam", [&] { return Params{{"real", real}}; });
}
KinematicsMap RobotConfig::getKinematicsCompensate(double ref_temperature) {
  return remoteCall<KinematicsMap>(d, "getKinematicsCompensate", [&] {
    return Params{{"ref_temperature", ref_temperature}};
  });
}
// Takes the same map type that getKinematicsCompensate returns, so a fetched map can be edited and
// sent back without conversion.
int RobotConfig::setKinematicsCompensate(const KinematicsMap& param) {
  return remoteCall<int>(d, "setKinematicsCompensate", [&] { return Params{{"param", param}}; });
}
int RobotConfig::setRobotZero() { return remoteCall<int>(d, "setRobotZero"); }

// Limits and default speeds.
Doubles RobotConfig::getJointMaxPositions() {
  return remoteCall<Doubles>(d, "getJointMaxPositions");
}
Doubles RobotConfig::getJointMinPositions() {
  return remoteCall<Doubles>(d, "getJointMinPositions");
}
Doubles RobotConfig::getJointMaxSpeeds() { return remoteCall<Doubles>(d, "getJointMaxSpeeds"); }
Doubles RobotConfig::getJointMaxAccelerations() {
  return remoteCall<Doubles>(d, "getJointMaxAccelerations");
}
Doubles RobotConfig::getTcpMaxSpeeds() { return remoteCall<Doubles>(d, "getTcpMaxSpeeds"); }
Doubles RobotConfig::getTcpMaxAccelerations() {
  return remoteCall<Doubles>(d, "getTcpMaxAccelerations");
}
double RobotConfig::getDefaultJointSpeed() { return remoteCall<double>(d, "getDefaultJointSpeed"); }
double RobotConfig::getDefaultJointAcc() { return remoteCall<double>(d, "getDefaultJointAcc"); }
double RobotConfig::getDefaultToolSpeed() { return remoteCall<double>(d, "getDefaultToolSpeed"); }
double RobotConfig::getDefaultToolAcc() { return remoteCall<double>(d, "getDefaultToolAcc"); }
// The answer comes from the controller, so each check costs a request; keep that in mind before
// calling it in a tight loop.
bool RobotConfig::toolSpaceInRange(const Doubles& pose) {
  return remoteCall<bool>(d, "toolSpaceInRange", [&] { return Params{{"pose", pose}}; });
}

// Tool, payload, gravity and mounting.
Doubles RobotConfig::getTcpOffset() { return remoteCall<Doubles>(d, "getTcpOffset"); }
// The offset goes out as a plain array of whatever length the caller passes; an empty vector is
// sent too, not treated as "leave unchanged".
int RobotConfig::setTcpOffset(const Doubles& offset) {
  return remoteCall<int>(d, "setTcpOffset", [&] { return Params{{"offset", offset}}; });
}
Payload RobotConfig::getPayload() { return remoteCall<Payload>(d, "getPayload"); }
int RobotConfig::setPayload(double m, const Doubles& cog, const Doubles& aom,
                            const Doubles& inertia) {
  // All four values go in one request, so there is no way here to change only the mass: read
  // getPayload first and pass the other parts back.
  return remoteCall<int>(d, "setPayload", [&] {
    return Params{{"m", m}, {"cog", cog}, {"aom", aom}, {"inertia", inertia}};
  });
}
int RobotConfig::setToolInertial(double m, const Doubles& com, const Doubles& inertial) {
  // The keys differ from setPayload: "com" and "inertial" here, "cog" and "inertia" there. Copying
  // a key from one call to the other would change the message.
  return remoteCall<int>(d, "setToolInertial", [&] {
    return Params{{"m", m}, {"com", com}, {"inertial", inertial}};
  });
}
Doubles RobotConfig::getGravity() { return remoteCall<Doubles>(d, "getGravity"); }
int RobotConfig::setGravity(const Doubles& gravity) {
  return remoteCall<int>(d, "setGravity", [&] { return Params{{"gravity", gravity}}; });
}
Doubles RobotConfig::getMountingPose() { return remoteCall<Doubles>(d, "getMountingPose"); }
int RobotConfig::setMountingPose(const Doubles& pose) {
  return remoteCall<int>(d, "setMountingPose", [&] { return Params{{"pose", pose}}; });
}

// Force sensors.
Strings RobotConfig::getTcpForceSensorNames() {
  return remoteCall<Strings>(d, "getTcpForceSensorNames");
}
// The name is not compared with getTcpForceSensorNames before it is sent, so an unknown name is
// for the controller to judge and the caller has to look at the returned int.
int RobotConfig::selectTcpForceSensor(const std::string& name) {
  return remoteCall<int>(d, "selectTcpForceSensor", [&] { return Params{{"name", name}}; });
}
bool RobotConfig::hasTcpForceSensor() { return remoteCall<bool>(d, "hasTcpForceSensor"); }
Doubles RobotConfig::getTcpForceSensorPose() {
  return remoteCall<Doubles>(d, "getTcpForceSensorPose");
}
int RobotConfig::setTcpForceSensorPose(const Doubles& sensor_pose) {
  // The key is "sensor_pose", while setMountingPose and toolSpaceInRange use plain "pose".
  return remoteCall<int>(d, "setTcpForceSensorPose", [&] {
    return Params{{"sensor_pose", sensor_pose}};
  });
}
Doubles RobotConfig::getTcpForceOffset() { return remoteCall<Doubles>(d, "getTcpForceOffset"); }
int RobotConfig::setTcpForceOffset(const Doubles& force_offset) {
  return remoteCall<int>(d, "setTcpForceOffset", [&] {
    return Params{{"force_offset", force_offset}};
  });
}
Strings RobotConfig::getBaseForceSensorNames() {
  return remoteCall<Strings>(d, "getBaseForceSensorNames");
}
int RobotConfig::selectBaseForceSensor(const std::string& name) {
  return remoteCall<int>(d, "selectBaseForceSensor", [&] { return Params{{"name", name}}; });
}
bool RobotConfig::hasBaseForceSensor() { return remoteCall<bool>(d, "hasBaseForceSensor"); }
Doubles RobotConfig::getBaseForceOffset() { return remoteCall<Doubles>(d, "getBaseForceOffset"); }
int RobotConfig::setBaseForceOffset(const Doubles& force_offset) {
  return remoteCall<int>(d, "setBaseForceOffset", [&] {
    return Params{{"force_offset", force_offset}};
  });
}

// Safety parameters, collision and slow-down. The record's JSON is built
// inside the call's failure conversion, like every other parameter.
std::uint32_t RobotConfig::getSafetyParametersCheckSum() {
  // Decoded as unsigned 32-bit because a checksum may use the top bit: 4000000000 fits here but is
  // above 2147483647, the largest value of a 32-bit int.
  return remoteCall<std::uint32_t>(d, "getSafetyParametersCheckSum");
}
// Sends the given record and returns a checksum of the same type as getSafetyParametersCheckSum,
// so the two can be compared directly. That comparison is left to the caller;
// confirmSafetyParameters does not make it here.
std::uint32_t RobotConfig::calcSafetyParametersCheckSum(
    const RobotSafetyParameterRange& parameters) {
  return remoteCall<std::uint32_t>(d, "calcSafetyParametersCheckSum", [&] {
    return Params{{"parameters", parameters}};
  });
}
int RobotConfig::confirmSafetyParameters(const RobotSafetyParameterRange& parameters) {
  return remoteCall<int>(d, "confirmSafetyParameters", [&] {
    return Params{{"parameters", parameters}};
  });
}
int RobotConfig::getCollisionLevel() { return remoteCall<int>(d, "getCollisionLevel"); }
int RobotConfig::setCollisionLevel(int level) {
  return remoteCall<int>(d, "setCollisionLevel", [&] { return Params{{"level", level}}; });
}
int RobotConfig::getCollisionStopType() { return remoteCall<int>(d, "getCollisionStopType"); }
int RobotConfig::setCollisionStopType(int type) {
  return remoteCall<int>(d, "setCollisionStopType", [&] { return Params{{"type", type}}; });
}
double RobotConfig::getSlowDownFraction(int level) {
  return remoteCall<double>(d, "getSlowDownFraction", [&] { return Params{{"level", level}}; });
}
// Sets one level per call. For level 1 and fraction 0.5 the parameters are "level": 1 and
// "fraction": 0.5; the fraction is not clamped here.
int RobotConfig::setSlowDownFraction(int level, double fraction) {
  return remoteCall<int>(d, "setSlowDownFraction", [&] {
    return Params{{"level", level}, {"fraction", fraction}};
  });
}

// Freedrive damping and home position.
Doubles RobotConfig::getFreedriveDamp() { return remoteCall<Doubles>(d, "getFreedriveDamp"); }
int RobotConfig::setFreedriveDamp(const Doubles& damp) {
  return remoteCall<int>(d, "setFreedriveDamp", [&] { return Params{{"damp", damp}}; });
}
Doubles RobotConfig::getHomePosition() { return remoteCall<Doubles>(d, "getHomePosition"); }
int RobotConfig::setHomePosition(const Doubles& positions) {
  return remoteCall<int>(d, "setHomePosition", [&] { return Params{{"positions", positions}}; });
}

// Firmware and custom parameters.
int RobotConfig::firmwareUpdate(const std::string& fw) {
  // Sends the string itself; no file is opened here. Progress is read with the separate call
  // getFirmwareUpdateProcess.
  return remoteCall<int>(d, "firmwareUpdate", [&] { return Params{{"fw", fw}}; });
}
std::tuple<std::string, double> RobotConfig::getFirmwareUpdateProcess() {
  // The controller's pair, read progress first (element 1), then the text.
  return remoteCallWith(d, "getFirmwareUpdateProcess", [](const json& r) {
    // Must come before the indexed reads, which are only meaningful on an array.
    requireArray(r);
    // Element 1 is read into a local first, so its failure is the one reported when both elements
    // are bad. The access is bounds-checked: a reply with one element fails here, before the text
    // is decoded.
    const double progress = Decoder<double>::decode(r.at(1));
    // Puts the pair back in wire order: a reply of ["copy", 0.5] gives the tuple ("copy", 0.5).
    return std::make_tuple(Decoder<std::string>::decode(r.at(0)), progress);
  });
}
// The whole text travels as one string under "param"; it is not parsed here, so malformed content
// is not noticed before sending.
int RobotConfig::setPersistentParameters(const std::string& param) {
  return remoteCall<int>(d, "setPersistentParameters", [&] { return Params{{"param", param}}; });
}
// A getter that needs an argument: the string goes out under "param", the same key the setter uses
// for its own text.
std::string RobotConfig::getHardwareCustomParameters(const std::string& param) {
  return remoteCall<std::string>(d, "getHardwareCustomParameters", [&] {
    return Params{{"param", param}};
  });
}
int RobotConfig::setHardwareCustomParameters(const std::string& param) {
  return remoteCall<int>(d, "setHardwareCustomParameters", [&] {
    return Params{{"param", param}};
  });
}

}  // namespace common_interface
}  // namespace kesh
