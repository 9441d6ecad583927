/*
 * Forwards the kinematics, path, calibration and payload methods of RobotAlgorithm to the
 * controller; no numerics are done here. A method hands remoteCall the block d, the remote method
 * name and, if it takes arguments, a lambda that builds the named Params. The template argument
 * fixes the type the reply is decoded into. These methods keep no results between calls and send
 * vectors as given, without checking their lengths.
 */
#include "jsonrpc_client/robot_algorithm1.h"

#include <string>
#include <tuple>
#include <vector>

namespace kesh {
namespace common_interface {

using jsonrpc_client::Params;
using jsonrpc_client::remoteCall;
using Doubles = RobotAlgorithm::Doubles;
using Rows = RobotAlgorithm::Rows;
using Solutions = std::tuple<Rows, int>;
using ForceCalibration = std::tuple<Doubles, Doubles, double, Doubles>;
using ForceCalibration2 = std::tuple<Doubles, Doubles, double, Doubles, double>;

RobotAlgorithm::~RobotAlgorithm() = default;

// Kinematics and dynamics.
ResultWithCode RobotAlgorithm::forwardKinematics(const Doubles& q) {
  // The lambda captures by reference, so it must run before this method returns. The quoted key is
  // the wire name and has to stay as it is even if the C++ parameter is renamed.
  return remoteCall<ResultWithCode>(d, "forwardKinematics", [&] { return Params{{"q", q}}; });
}
ResultWithCode RobotAlgorithm::forwardToolKinematics(const Doubles& q) {
  return remoteCall<ResultWithCode>(d, "forwardToolKinematics", [&] { return Params{{"q", q}}; });
}
ResultWithCode RobotAlgorithm::inverseKinematics(const Doubles& qnear, const Doubles& pose) {
  return remoteCall<ResultWithCode>(d, "inverseKinematics", [&] {
    return Params{{"qnear", qnear}, {"pose", pose}};
  });
}
ResultWithCode RobotAlgorithm::inverseToolKinematics(const Doubles& qnear, const Doubles& pose) {
  return remoteCall<ResultWithCode>(d, "inverseToolKinematics", [&] {
    return Params{{"qnear", qnear}, {"pose", pose}};
  });
}
// Takes no qnear, unlike inverseKinematics: the reply is a pair of rows and an int instead of one
// result picked with a start guess.
Solutions RobotAlgorithm::inverseKinematicsAll(const Doubles& pose) {
  return remoteCall<Solutions>(d, "inverseKinematicsAll", [&] { return Params{{"pose", pose}}; });
}
Solutions RobotAlgorithm::inverseToolKinematicsAll(const Doubles& pose) {
  return remoteCall<Solutions>(d, "inverseToolKinematicsAll", [&] {
    return Params{{"pose", pose}};
  });
}
ResultWithCode RobotAlgorithm::forwardDynamics(const Doubles& q, const Doubles& torqs) {
  return remoteCall<ResultWithCode>(d, "forwardDynamics", [&] {
    return Params{{"q", q}, {"torqs", torqs}};
  });
}

// Joint-space paths.
Rows RobotAlgorithm::pathMovej(const Doubles& q1, double r1, const Doubles& q2, double r2,
                               double d_) {
  // The parameter is d_ because a parameter called d would hide the member d that remoteCall
  // needs; the wire key is still "d". With r1 = 0.1, r2 = 0.2 and d_ = 0.01 the call sends "r1":
  // 0.1, "r2": 0.2, "d": 0.01.
  return remoteCall<Rows>(d, "pathMovej", [&] {
    return Params{{"q1", q1}, {"r1", r1}, {"q2", q2}, {"r2", r2}, {"d", d_}};
  });
}
Rows RobotAlgorithm::pathBlend3Points(int type, const Doubles& q_start, const Doubles& q_via,
                                      const Doubles& q_to, double r, double d_) {
  return remoteCall<Rows>(d, "pathBlend3Points", [&] {
    return Params{{"type", type}, {"q_start", q_start}, {"q_via", q_via}, {"q_to", q_to}, {"r", r},
                  {"d", d_}};
  });
}

// Calibration and identification.
ResultWithCode RobotAlgorithm::calibWorkpieceCoordinatePara(const Rows& q, int type) {
  return remoteCall<ResultWithCode>(d, "calibWorkpieceCoordinatePara", [&] {
    return Params{{"q", q}, {"type", type}};
  });
}
ForceCalibration RobotAlgorithm::calibrateTcpForceSensor(const Rows& forces, const Rows& poses) {
  return remoteCall<ForceCalibration>(d, "calibrateTcpForceSensor", [&] {
    return Params{{"forces", forces}, {"poses", poses}};
  });
}
// Same arguments as calibrateTcpForceSensor, but the reply type has a fifth element, a double, so
// the two result types can't be swapped.
ForceCalibration2 RobotAlgorithm::calibrateTcpForceSensor2(const Rows& forces, const Rows& poses) {
  return remoteCall<ForceCalibration2>(d, "calibrateTcpForceSensor2", [&] {
    return Params{{"forces", forces}, {"poses", poses}};
  });
}
bool RobotAlgorithm::frictionModelIdentify(const Rows& q, const Rows& qd, const Rows& qdd,
                                           const Rows& temp) {
  return remoteCall<bool>(d, "frictionModelIdentify", [&] {
    return Params{{"q", q}, {"qd", qd}, {"qdd", qdd}, {"temp", temp}};
  });
}

// Payload identification.
int RobotAlgorithm::generatePayloadIdentifyTraj(const std::string& name, const TrajConfig& traj) {
  return remoteCall<int>(d, "generatePayloadIdentifyTraj", [&] {
    // The second key is "TrajConfig", the type's name, not the parameter's name traj.
    return Params{{"name", name}, {"TrajConfig", traj}};
  });
}
int RobotAlgorithm::payloadIdentifyTrajGenFinished() {
  return remoteCall<int>(d, "payloadIdentifyTrajGenFinished");
}
int RobotAlgorithm::payloadIdentify(const std::string& data_no_payload,
                                    const std::string& data_with_payload) {
  // Only the two strings are sent; nothing is opened or read here. The outcome is fetched by a
  // separate call, getPayloadIdentifyResult, which takes no argument to tell one run from another.
  return remoteCall<int>(d, "payloadIdentify", [&] {
    return Params{{"data_no_payload", data_no_payload}, {"data_with_payload", data_with_payload}};
  });
}
int RobotAlgorithm::payloadCalculateFinished() {
  return remoteCall<int>(d, "payloadCalculateFinished");
}
Payload RobotAlgorithm::getPayloadIdentifyResult() {
  return remoteCall<Payload>(d, "getPayloadIdentifyResult");
}

}  // namespace common_interface
}  // namespace kesh
