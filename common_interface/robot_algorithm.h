#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "common_interface/export.h"
#include "common_interface/payload.h"
#include "common_interface/result_with_code.h"
#include "common_interface/traj_config.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

// Model-based algorithms the controller runs for one robot: kinematics and
// dynamics, joint-space paths, workpiece and force-sensor calibration,
// friction and payload identification. Per-robot: one object per robot.
//
// Every method makes exactly one remote call and returns the controller's
// answer as received: no argument is checked (no vector length, no row
// count), nothing is computed or cached locally. A result code (of
// ResultWithCode and of the solution sets) is returned, never raised.
// Failures throw VornException with the bare method name in front of the
// text: a JSON-RPC error keeps the server's code, everything else (transport,
// a result of the wrong JSON form) has code -1; no partial result is
// returned and the object stays usable. Thread-safe: calls meet at the
// connection's request lock. A facade made without implementation throws
// VornException(-1) from every method.
class ZUDIRO_API RobotAlgorithm {
 public:
  using Doubles = std::vector<double>;
  using Rows = std::vector<std::vector<double>>;

  RobotAlgorithm() = default;
  virtual ~RobotAlgorithm();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  RobotAlgorithm(const RobotAlgorithm&) = delete;
  RobotAlgorithm& operator=(const RobotAlgorithm&) = delete;

  // Kinematics and dynamics. ResultWithCode: [values, code], code read
  // first; the solution sets: [[joint vectors..], code], read in that order.
  ResultWithCode forwardKinematics(const Doubles& q);
  ResultWithCode forwardToolKinematics(const Doubles& q);
  ResultWithCode inverseKinematics(const Doubles& qnear, const Doubles& pose);
  ResultWithCode inverseToolKinematics(const Doubles& qnear, const Doubles& pose);
  std::tuple<Rows, int> inverseKinematicsAll(const Doubles& pose);
  std::tuple<Rows, int> inverseToolKinematicsAll(const Doubles& pose);
  ResultWithCode forwardDynamics(const Doubles& q, const Doubles& torqs);

  // Joint-space paths: the controller's points, one joint vector each.
  Rows pathMovej(const Doubles& q1, double r1, const Doubles& q2, double r2, double d);
  Rows pathBlend3Points(int type, const Doubles& q_start, const Doubles& q_via, const Doubles& q_to,
                        double r, double d);

  // Calibration and identification. The force-sensor calibrations read the
  // result's elements 0, 1, 2, 3 (and 4) in order; further ones are ignored.
  ResultWithCode calibWorkpieceCoordinatePara(const Rows& q, int type);
  std::tuple<Doubles, Doubles, double, Doubles> calibrateTcpForceSensor(const Rows& forces,
                                                                        const Rows& poses);
  std::tuple<Doubles, Doubles, double, Doubles, double> calibrateTcpForceSensor2(const Rows& forces,
                                                                                 const Rows& poses);
  bool frictionModelIdentify(const Rows& q, const Rows& qd, const Rows& qdd, const Rows& temp);

  // Payload identification.
  int generatePayloadIdentifyTraj(const std::string& name, const TrajConfig& traj);
  int payloadIdentifyTrajGenFinished();
  int payloadIdentify(const std::string& data_no_payload, const std::string& data_with_payload);
  int payloadCalculateFinished();
  Payload getPayloadIdentifyResult();

 protected:
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
