// ServiceInterface: the rotation conversions and the forward kinematics.
// Built with -ffp-contract=off: the single-precision steps of quaternionToRPY
// are part of its results.

#include <cmath>
#include <vector>

#include "common_interface/math.h"
#include "common_interface/robot_algorithm.h"
#include "common_interface/robot_config.h"
#include "robot_math/robot_math.h"
#include "robot_service/service_impl.h"

namespace ns = vorn_robot_namespace;
using kesh::robot_service::kPi;

namespace {

// An angle rounded through degrees in single precision. Not inlined and the
// degree value kept in a volatile float: an optimiser that vectorises the
// three calls drops the narrowing otherwise.
__attribute__((noinline)) double roundThroughDegrees(float a) {
  // A single-precision quarter turn, 1.5707964, becomes about 282.74335 and then 90.0000027; the
  // narrowing makes it exactly 90, and the caller gets kPi / 2 in double precision.
  volatile float d = static_cast<float>(static_cast<double>(a * 180.0f) / kPi);
  return static_cast<double>(d) / 180.0 * kPi;
}

}  // namespace

// Multiplies three half-angle rotations, in radians: about x first, then y, then z, on fixed axes.
// For rx = ry = 0 and rz = kPi / 2 this gives w = z = 0.7071 and x = y = 0.
int ServiceInterface::RPYToQuaternion(const ns::Rpy& rpy, ns::Ori& ori) {
  const double cr = std::cos(rpy.rx / 2), sr = std::sin(rpy.rx / 2);
  const double cp = std::cos(rpy.ry / 2), sp = std::sin(rpy.ry / 2);
  const double cy = std::cos(rpy.rz / 2), sy = std::sin(rpy.rz / 2);
  ori.w = cr * cp * cy + sr * sp * sy;
  ori.x = sr * cp * cy - cr * sp * sy;
  ori.y = cr * sp * cy + sr * cp * sy;
  ori.z = cr * cp * sy - sr * sp * cy;
  return 0;
}

// Computes the rotation matrix elements it needs and reads the angles from them. The diagonal
// terms hold for a unit quaternion; the input is not normalised here.
int ServiceInterface::quaternionToRPY(const ns::Ori& ori, ns::Rpy& rpy) {
  const double w = ori.w, x = ori.x, y = ori.y, z = ori.z;
  const float A = static_cast<float>(2 * (w * w + x * x) - 1);
  const float B = static_cast<float>(2 * (x * y + w * z));
  const float C = static_cast<float>(2 * (x * z - w * y));
  const float P = static_cast<float>(2 * (y * z + w * x));
  const float D = static_cast<float>(2 * (w * w + z * z) - 1);
  float roll, pitch, yaw;
  // At a pitch of plus or minus 90 degrees roll and yaw turn about the same line, and A and B
  // vanish. Yaw is set to 0 and roll carries the whole turn, read from the matrix's middle row.
  if (std::fabs(A) < 1e-16 && std::fabs(B) < 1e-16) {
    const float Q = static_cast<float>(2 * (y * z - w * x));
    const float R = static_cast<float>(2 * (w * w + y * y) - 1);
    yaw = 0.0f;
    pitch = std::atan2(-C, A);
    roll = std::atan2(-Q, R);
  } else {
    yaw = std::atan2(B, A);
    // The square root is never negative, which keeps pitch between -90 and 90 degrees.
    pitch = std::atan2(-C, std::sqrt(A * A + B * B));
    roll = std::atan2(P, D);
  }
  rpy.rx = roundThroughDegrees(roll);
  rpy.ry = roundThroughDegrees(pitch);
  rpy.rz = roundThroughDegrees(yaw);
  return 0;
}

int ServiceInterface::robotServiceRobotFk(const double* jointAngles, int count,
                                          ns::wayPoint_S& wp) {
  using kesh::robot_service::requireValues;
  return kesh::robot_service::underConvention([&]() -> int {
    // Must run before the vector below is built, since that reads six values through the pointer.
    if (count != 6 || jointAngles == nullptr) return ns::ErrCode_ParamError;
    const std::vector<double> q(jointAngles, jointAngles + 6);
    auto& robot = impl_->robot();
    const auto fk = robot.getRobotAlgorithm()->forwardKinematics(q);
    const auto offset = robot.getRobotConfig()->getTcpOffset();
    if (std::get<1>(fk) != 0) return ns::ErrCode_FkFailed;
    const auto& pose = std::get<0>(fk);
    requireValues(pose, 6, "forwardKinematics");
    requireValues(offset, 6, "getTcpOffset");
    // Multiplying by the inverse offset on the right steps back from the tool point to the flange.
    // Without rotation, a tool point at z = 0.5 and an offset of z = 0.1 give 0.4.
    const auto flange = kesh::robot_math::pose_trans(pose, kesh::robot_math::pose_inverse(offset));
    requireValues(flange, 6, "forwardKinematics");
    const auto quat =
        impl_->rpcClient->getMath()->rpyToQuaternion({flange[3], flange[4], flange[5]});
    requireValues(quat, 4, "rpyToQuaternion");
    // wp is written from here on, after the status and length checks.
    wp.position = ns::Pos{flange[0], flange[1], flange[2]};
    wp.orientation = ns::Ori{quat[0], quat[1], quat[2], quat[3]};
    for (int i = 0; i < 6; ++i) wp.jointAngles[i] = q[i];
    return ns::ErrCode_Success;
  });
}
