#pragma once

#include <array>
#include <vector>

#include "common_interface/export.h"
#include "common_interface/result_with_code.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

// Pose arithmetic, rotation conversions, frame transfer, calibration and a
// circle construction computed by the controller. Controller-wide: one object
// per client; remote names carry no robot name.
//
// Every method makes one remote call and returns the controller's answer;
// nothing is computed, checked or cached here (sequences of any length, empty
// included, are sent as given). Failures throw VornException with the bare
// method name in front of the text: a JSON-RPC error keeps the server's code,
// everything else (transport, a result of the wrong JSON type) has code -1.
// No partial result. Thread-safe: calls meet at the connection's request
// lock. A facade made without implementation throws VornException(-1) from
// every method.
class ZUDIRO_API Math {
 public:
  Math() = default;
  virtual ~Math();

  std::vector<double> poseAdd(const std::vector<double>& p1, const std::vector<double>& p2);
  std::vector<double> poseSub(const std::vector<double>& p1, const std::vector<double>& p2);
  std::vector<double> poseTrans(const std::vector<double>& pose_from,
                                const std::vector<double>& pose_from_to);
  std::vector<double> poseTransInv(const std::vector<double>& pose_from,
                                   const std::vector<double>& pose_to_from);
  std::vector<double> poseInverse(const std::vector<double>& pose);
  double poseDistance(const std::vector<double>& p1, const std::vector<double>& p2);
  double poseAngleDistance(const std::vector<double>& p1, const std::vector<double>& p2);
  bool poseEqual(const std::vector<double>& p1, const std::vector<double>& p2, double eps);
  std::vector<double> interpolatePose(const std::vector<double>& p1, const std::vector<double>& p2,
                                      double alpha);
  std::vector<double> poseRotation(const std::vector<double>& pose,
                                   const std::vector<double>& rotv);
  // Sends "F_b_a_old", "V_in_a" (always three numbers) and "type".
  std::vector<double> transferRefFrame(const std::vector<double>& old_frame,
                                       const std::array<double, 3>& vec_in_a, int type);
  // Roll, pitch, yaw -> quaternion w, x, y, z.
  std::vector<double> rpyToQuaternion(const std::vector<double>& rpy);
  // Quaternion w, x, y, z (sent as "quant") -> roll, pitch, yaw.
  std::vector<double> quaternionToRpy(const std::vector<double>& quant);

  // Values and the controller's code; a non-zero code is returned, not
  // thrown. A result that is not [values, code] throws VornException(-1).
  ResultWithCode tcpOffsetIdentify(const std::vector<std::vector<double>>& poses);
  ResultWithCode calibrateCoordinate(const std::vector<std::vector<double>>& poses, int type);
  ResultWithCode calculateCircleFourthPoint(const std::vector<double>& p1,
                                            const std::vector<double>& p2,
                                            const std::vector<double>& p3, int mode);

 protected:
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
