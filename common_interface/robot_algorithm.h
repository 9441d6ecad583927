#pragma once

/// \file
/// Kinematics and identification computed by the controller: RobotAlgorithm.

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

/// Model-based algorithms the controller runs for one robot: kinematics and
/// dynamics, joint-space paths, workpiece and force-sensor calibration,
/// friction and payload identification. Per-robot: one object per robot.
///
/// Every method makes exactly one remote call and returns the controller's
/// answer as received: no argument is checked (no vector length, no row
/// count), nothing is computed or cached locally. A result code (of
/// ResultWithCode and of the solution sets) is returned, never raised.
/// Failures throw VornException with the bare method name in front of the
/// text: a JSON-RPC error keeps the server's code, everything else (transport,
/// a result of the wrong JSON form) has code -1; no partial result is
/// returned and the object stays usable. Thread-safe: calls meet at the
/// connection's request lock. A facade made without implementation throws
/// VornException(-1) from every method.
class ZUDIRO_API RobotAlgorithm {
 public:
  using Doubles = std::vector<double>;            ///< A list of numbers: joints, a pose.
  using Rows = std::vector<std::vector<double>>;  ///< A list of such lists.

  RobotAlgorithm() = default;
  virtual ~RobotAlgorithm();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  RobotAlgorithm(const RobotAlgorithm&) = delete;
  RobotAlgorithm& operator=(const RobotAlgorithm&) = delete;

  // Kinematics and dynamics. ResultWithCode: [values, code], code read
  // first; the solution sets: [[joint vectors..], code], read in that order.
  /// Asks the controller for the flange pose of the joint vector q (radians).
  /// Returns (pose, code): x, y, z (metres), rx, ry, rz (radians); code 0 when the pose is valid.
  ResultWithCode forwardKinematics(const Doubles& q);
  /// As forwardKinematics, for the tool: the pose of the joint vector q (radians), and a code.
  ResultWithCode forwardToolKinematics(const Doubles& q);
  /// Asks the controller for the joint vector that reaches pose, the solution nearest qnear.
  /// pose: tool-centre-point pose (metres, radians); qnear and the solution in radians.
  /// Returns (joint vector, code); the code is 0 or more when solved.
  ResultWithCode inverseKinematics(const Doubles& qnear, const Doubles& pose);
  /// As inverseKinematics, for the tool: (joint vector nearest qnear, code).
  ResultWithCode inverseToolKinematics(const Doubles& qnear, const Doubles& pose);
  /// Asks the controller for every joint vector that reaches pose (metres, radians).
  /// Returns (solutions, code): a list of joint vectors in radians, and the controller's code.
  std::tuple<Rows, int> inverseKinematicsAll(const Doubles& pose);
  /// As inverseKinematicsAll, for the tool: (solutions, code).
  std::tuple<Rows, int> inverseToolKinematicsAll(const Doubles& pose);
  /// Runs the controller's forward dynamics for the joint vector q and the joint torques torqs.
  /// Returns (values, code); their meaning is the controller's.
  ResultWithCode forwardDynamics(const Doubles& q, const Doubles& torqs);

  // Joint-space paths: the controller's points, one joint vector each.
  /// Asks the controller for a joint-space path from q1 to q2.
  /// r1, r2 and d are passed on as given; their meaning is the controller's.
  Rows pathMovej(const Doubles& q1, double r1, const Doubles& q2, double r2, double d);
  /// Asks the controller for a blended joint-space path from q_start through q_via to q_to.
  /// type, r and d are passed on as given; their meaning is the controller's.
  Rows pathBlend3Points(int type, const Doubles& q_start, const Doubles& q_via, const Doubles& q_to,
                        double r, double d);

  // Calibration and identification. The force-sensor calibrations read the
  // result's elements 0, 1, 2, 3 (and 4) in order; further ones are ignored.
  /// Asks the controller for a workpiece frame computed from the joint vectors q.
  /// type is the controller's selector; returns (values, code).
  ResultWithCode calibWorkpieceCoordinatePara(const Rows& q, int type);
  /// Calibrates the tool-side force sensor from a list of force readings and a list of poses.
  /// Returns four values: a list, a list, a number and a list, in the controller's order.
  std::tuple<Doubles, Doubles, double, Doubles> calibrateTcpForceSensor(const Rows& forces,
                                                                        const Rows& poses);
  /// As calibrateTcpForceSensor, with a fifth value, a number.
  /// A result of fewer than five elements fails with code -1.
  std::tuple<Doubles, Doubles, double, Doubles, double> calibrateTcpForceSensor2(const Rows& forces,
                                                                                 const Rows& poses);
  /// Identifies the joint friction model from series of joint data; the controller's answer.
  /// q, qd, qdd and temp: joint positions, speeds, accelerations and temperatures.
  bool frictionModelIdentify(const Rows& q, const Rows& qd, const Rows& qdd, const Rows& temp);

  // Payload identification.
  /// Asks the controller to generate the payload identification trajectory under name.
  /// Shapes and move axes travel by name; an unknown one as "Cube" or "Joint_2_6". 0 for
  /// success. From Python it always raises TypeError: TrajConfig has no Python class.
  int generatePayloadIdentifyTraj(const std::string& name, const TrajConfig& traj);
  /// Asks whether the identification trajectory has been generated; the controller's answer.
  int payloadIdentifyTrajGenFinished();
  /// Asks the controller to identify the payload from two named data sets: without and with it.
  /// 0 for success; getPayloadIdentifyResult fetches the result.
  int payloadIdentify(const std::string& data_no_payload, const std::string& data_with_payload);
  /// Asks whether the payload calculation has finished; the controller's answer.
  int payloadCalculateFinished();
  /// Fetches the identified payload: (mass, cog, aom, inertia), a number and three lists.
  /// The result must be a list of at least four elements, read as RobotConfig.getPayload reads.
  Payload getPayloadIdentifyResult();

 protected:
  /// The implementation the methods call through; null: every method throws VornException(-1).
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
