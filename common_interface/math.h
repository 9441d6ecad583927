#pragma once

/// \file
/// Pose arithmetic computed by the controller: Math.

#include <array>
#include <vector>

#include "common_interface/export.h"
#include "common_interface/result_with_code.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

/// Pose arithmetic, rotation conversions, frame transfer, calibration and a
/// circle construction computed by the controller. Controller-wide: one object
/// per client; remote names carry no robot name.
///
/// Every method makes one remote call and returns the controller's answer;
/// nothing is computed, checked or cached here (sequences of any length, empty
/// included, are sent as given). Failures throw VornException with the bare
/// method name in front of the text: a JSON-RPC error keeps the server's code,
/// everything else (transport, a result of the wrong JSON type) has code -1.
/// No partial result. Thread-safe: calls meet at the connection's request
/// lock. A facade made without implementation throws VornException(-1) from
/// every method.
class ZUDIRO_API Math {
 public:
  Math() = default;
  virtual ~Math();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  Math(const Math&) = delete;
  Math& operator=(const Math&) = delete;

  /// Asks the controller for the sum of the poses p1 and p2.
  std::vector<double> poseAdd(const std::vector<double>& p1, const std::vector<double>& p2);
  /// Asks the controller for the difference of the poses p1 and p2.
  std::vector<double> poseSub(const std::vector<double>& p1, const std::vector<double>& p2);
  /// Asks the controller for the composition of two poses, pose_from first.
  /// The result is the pose pose_from_to carried by pose_from.
  std::vector<double> poseTrans(const std::vector<double>& pose_from,
                                const std::vector<double>& pose_from_to);
  /// Asks the controller for the inverse composition of pose_from and pose_to_from.
  std::vector<double> poseTransInv(const std::vector<double>& pose_from,
                                   const std::vector<double>& pose_to_from);
  /// Asks the controller for the inverse of pose.
  std::vector<double> poseInverse(const std::vector<double>& pose);
  /// Asks the controller for the distance between the poses p1 and p2.
  double poseDistance(const std::vector<double>& p1, const std::vector<double>& p2);
  /// Asks the controller for the angle between the orientations of the poses p1 and p2.
  double poseAngleDistance(const std::vector<double>& p1, const std::vector<double>& p2);
  /// Asks the controller whether the poses p1 and p2 are equal within eps.
  bool poseEqual(const std::vector<double>& p1, const std::vector<double>& p2, double eps);
  /// Asks the controller for the pose at fraction alpha of the way from p1 to p2.
  std::vector<double> interpolatePose(const std::vector<double>& p1, const std::vector<double>& p2,
                                      double alpha);
  /// Asks the controller to rotate pose by the rotation rotv.
  std::vector<double> poseRotation(const std::vector<double>& pose,
                                   const std::vector<double>& rotv);
  /// Asks the controller to transfer the vector vec_in_a from one reference frame to another.
  /// Sends "F_b_a_old" (old_frame, any length), "V_in_a" (always three numbers) and "type",
  /// the controller's selector.
  std::vector<double> transferRefFrame(const std::vector<double>& old_frame,
                                       const std::array<double, 3>& vec_in_a, int type);
  /// Asks the controller to convert roll, pitch, yaw (radians) to a quaternion w, x, y, z.
  std::vector<double> rpyToQuaternion(const std::vector<double>& rpy);
  /// Asks the controller to convert a quaternion w, x, y, z to roll, pitch, yaw (radians).
  /// The quaternion is sent as "quant".
  std::vector<double> quaternionToRpy(const std::vector<double>& quant);

  // Values and the controller's code; a non-zero code is returned, not
  // thrown. A result that is not [values, code] throws VornException(-1).
  /// Identifies the tool centre point offset from a list of poses.
  /// Returns (offset, code): x, y, z (metres), roll, pitch, yaw (radians); code 0 on success.
  ResultWithCode tcpOffsetIdentify(const std::vector<std::vector<double>>& poses);
  /// Calibrates a coordinate frame from a list of poses; type is the controller's selector.
  /// Returns (values, code).
  ResultWithCode calibrateCoordinate(const std::vector<std::vector<double>>& poses, int type);
  /// Asks the controller for a fourth point of the circle through p1, p2 and p3.
  /// mode is the controller's selector; returns (values, code).
  ResultWithCode calculateCircleFourthPoint(const std::vector<double>& p1,
                                            const std::vector<double>& p2,
                                            const std::vector<double>& p3, int mode);

 protected:
  /// The implementation the methods call through; null: every method throws VornException(-1).
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
