// ServiceInterface: poses between the base frame, user frames and the tool,
// the user frame of three taught configurations, and the user-frame
// calibration.

#include "robot_service/service_frames.h"

#include <array>
#include <cmath>
#include <vector>

#include "common_interface/robot_algorithm.h"
#include "robot_math/calibration.h"
#include "robot_math/robot_math.h"

namespace ns = vorn_robot_namespace;
using kesh::robot_math::pose_inverse;
using kesh::robot_math::pose_trans;

namespace kesh {
namespace robot_service {

// Counterpart of writePose: both use slots 0 to 2 for the position and 3 to 5 for rx, ry, rz, the
// layout pose_trans and pose_inverse work on, so the slot order must change in both or in neither.
std::vector<double> poseOf(const ns::Pos& position, const ns::Ori& orientation) {
  ns::Rpy rpy{};
  ServiceInterface::quaternionToRPY(orientation, rpy);
  return {position.x, position.y, position.z, rpy.rx, rpy.ry, rpy.rz};
}

// The indexing is unchecked, so a pose shorter than six values would be read past its end.
void writePose(const std::vector<double>& pose, ns::Pos& position, ns::Ori& orientation) {
  position = ns::Pos{pose[0], pose[1], pose[2]};
  ServiceInterface::RPYToQuaternion(ns::Rpy{pose[3], pose[4], pose[5]}, orientation);
}

// A zeroed record is not an identity tool: its w is 0, which is 1 away from the required 1.
bool isIdentityTool(const ns::ToolInEndDesc& tool) noexcept {
  const double small[] = {tool.position.x,    tool.position.y,    tool.position.z,
                          tool.orientation.x, tool.orientation.y, tool.orientation.z};
  for (double v : small) {
    if (!(std::fabs(v) < 1e-5)) return false;  // NaN fails too
  }
  // A NaN in w fails here as well, since the comparison is then false.
  return std::fabs(tool.orientation.w - 1.0) < 1e-5;
}

// The method indexes the table directly, so entry 0 is only a filler that the range check keeps
// from being read. Method 6 gives 3, while 0 and 9 fall outside the range and give 0.
int featureType(int calibrationMethod) noexcept {
  static const int kTypes[] = {0, 1, 2, 0, 1, 2, 3, 4, 5};
  return calibrationMethod >= 1 && calibrationMethod <= 8 ? kTypes[calibrationMethod] : 0;
}

namespace {

// The controller's answers for the three taught points: every request is
// made before any answer is looked at.
std::array<common_interface::ResultWithCode, 3> forwardKinematicsOfPoints(
    const ServiceInterface::Impl& impl, const double (&points)[3][6]) {
  auto algorithm = impl.robot().getRobotAlgorithm();
  std::array<common_interface::ResultWithCode, 3> answers;
  // A non-zero code does not end the loop; only an exception from robot() or a request does, and
  // then no answers are returned at all.
  for (int i = 0; i < 3; ++i) {
    answers[i] = algorithm->forwardKinematics(std::vector<double>(points[i], points[i] + 6));
  }
  return answers;
}

bool anyCodeFailed(const std::array<common_interface::ResultWithCode, 3>& answers) {
  for (const auto& a : answers) {
    if (std::get<1>(a) != 0) return true;
  }
  return false;
}

// The first six values of a pose answer (calibrate_feature and pose_trans
// take exactly six).
std::vector<double> firstSix(const std::vector<double>& values) {
  // Both callers check the size first; with fewer than six values, begin() + 6 would lie past the
  // end.
  return std::vector<double>(values.begin(), values.begin() + 6);
}

}  // namespace

// Because 0 also comes back when the points define no frame, the caller has to put a usable value
// into pose beforehand.
int calculateFeaturePoseFromJoints(const ServiceInterface::Impl& impl, int method,
                                   const double (&points)[3][6], std::vector<double>& pose) {
  const auto answers = forwardKinematicsOfPoints(impl, points);
  if (anyCodeFailed(answers)) return ns::ErrCode_FkFailed;
  std::vector<std::vector<double>> poses;
  for (const auto& a : answers) {
    // A short pose is returned as a code here, whereas calculate_Feature_Poses throws for it; this
    // function has no underConvention around it to turn an exception into a code.
    if (std::get<0>(a).size() < 6) return ns::ErrCode_ResolveResponseFailed;
    poses.push_back(firstSix(std::get<0>(a)));
  }
  // No frame from the points is not reported: the pose keeps its value.
  robot_math::calibrate_feature(poses, featureType(method), pose);
  return ns::ErrCode_Success;
}

}  // namespace robot_service
}  // namespace kesh

using kesh::robot_service::isIdentityTool;
using kesh::robot_service::poseOf;
using kesh::robot_service::writePose;

// Turns the three taught joint vectors into flange poses, moves them to the tool point if the
// frame has a tool, and fits the frame. The type check stands before the remote part, so a wrong
// type is refused even without a login.
int ServiceInterface::calculate_Feature_Poses(const ns::CoordCalibrateByJointAngleAndTool& frame,
                                              std::vector<double>& pose) {
  if (frame.coordType != ns::UserFrame) return ns::ErrCode_ParamError;
  return kesh::robot_service::underConvention([&]() -> int {
    const auto answers =
        kesh::robot_service::forwardKinematicsOfPoints(*impl_, frame.pointJointAngles);
    // Codes are tested before sizes, so a failed solve that also carries an empty pose answers
    // 10011 and not 10010.
    if (kesh::robot_service::anyCodeFailed(answers)) return ns::ErrCode_FkFailed;
    std::vector<std::vector<double>> poses;
    for (const auto& a : answers) {
      // Throws VornException(-7) for a short pose, so it must stay inside the lambda, where
      // underConvention maps it to 10010.
      kesh::robot_service::requireValues(std::get<0>(a), 6, "forwardKinematics");
      poses.push_back(kesh::robot_service::firstSix(std::get<0>(a)));
    }
    if (!isIdentityTool(frame.tool)) {
      const auto tool = poseOf(frame.tool.position, frame.tool.orientation);
      // The tool goes on the right, so its offset follows each flange's own axes: a tool 0.1 m
      // along z moves the point 0.1 m along that flange's z. Swapping the operands would apply the
      // flange pose in the tool's axes instead.
      for (auto& p : poses) p = pose_trans(p, tool);
    }
    std::vector<double> feature;
    // Here 0 means that no frame was found, the reverse of the service codes. The result goes to a
    // local vector so that the caller's pose survives this failure.
    if (kesh::robot_math::calibrate_feature(
            poses, kesh::robot_service::featureType(frame.calibrationMethod), feature) == 0) {
      return ns::ErrCode_CoordinateCalibrateError;
    }
    pose = std::move(feature);
    return ns::ErrCode_Success;
  });
}

// The product is complete before anything is written, so the outputs may be the same objects as
// the flange inputs. An unrotated flange at (0.5, 0, 0.3) with a tool at (0, 0, 0.1) gives (0.5,
// 0, 0.4).
int ServiceInterface::baseToBaseAdditionalTool(const ns::Pos& flangePosition,
                                               const ns::Ori& flangeOrientation,
                                               const ns::ToolInEndDesc& tool, ns::Pos& toolPosition,
                                               ns::Ori& toolOrientation) {
  const auto r = pose_trans(poseOf(flangePosition, flangeOrientation),
                            poseOf(tool.position, tool.orientation));
  writePose(r, toolPosition, toolOrientation);
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceOriMatrixToQuaternion(const double* matrix, ns::Ori& ori) {
  if (matrix == nullptr) return ns::ErrCode_ParamError;
  std::vector<double> q;
  kesh::robot_math::MatrixToQuaternion(matrix, q);
  if (q.size() == 4) ori = ns::Ori{q[0], q[1], q[2], q[3]};  // nothing appended for a NaN
  return ns::ErrCode_Success;
}

namespace {

// (0, 0, 0, roll, pitch, yaw) of an orientation.
std::vector<double> rotationPose(const ns::Ori& orientation) {
  // With zero positions, pose_trans and pose_inverse reduce to the product and the inverse of
  // rotations.
  return poseOf(ns::Pos{0.0, 0.0, 0.0}, orientation);
}

void writeOrientation(const std::vector<double>& pose, ns::Ori& orientation) {
  ServiceInterface::RPYToQuaternion(ns::Rpy{pose[3], pose[4], pose[5]}, orientation);
}

}  // namespace

// Multiplying by the inverse tool rotation on the right cancels the tool's turn: if the tool is
// turned 90 degrees about z both in the flange and in the base, the flange comes out unrotated.
int ServiceInterface::toolOrientation2EndOrientation(ns::Ori& toolInFlange,
                                                     const ns::Ori& toolInBase,
                                                     ns::Ori& flangeInBase) {
  writeOrientation(pose_trans(rotationPose(toolInBase), pose_inverse(rotationPose(toolInFlange))),
                   flangeInBase);
  return ns::ErrCode_Success;
}

// Undoes toolOrientation2EndOrientation for the same tool, up to the rounding of the angle
// conversions.
int ServiceInterface::endOrientation2ToolOrientation(ns::Ori& toolInFlange,
                                                     const ns::Ori& flangeInBase,
                                                     ns::Ori& toolInBase) {
  writeOrientation(pose_trans(rotationPose(flangeInBase), rotationPose(toolInFlange)), toolInBase);
  return ns::ErrCode_Success;
}

// Two tools are involved: frame.tool belongs to the taught points and only shapes the user frame,
// while tool is the one removed from the pose to get back to the flange.
int ServiceInterface::userToBaseCoordinate(const ns::Pos& position, const ns::Ori& orientation,
                                           const ns::CoordCalibrateByJointAngleAndTool& frame,
                                           const ns::ToolInEndDesc& tool, ns::Pos& basePosition,
                                           ns::Ori& baseOrientation) {
  std::vector<double> a = poseOf(position, orientation);
  if (frame.coordType == ns::UserFrame) {
    std::vector<double> f;
    const int rc = calculate_Feature_Poses(frame, f);
    if (rc != ns::ErrCode_Success) return rc;
    // The frame goes on the left to carry the pose into the base: with an unrotated frame at (1,
    // 0, 0), a pose at (0.2, 0, 0) lands at (1.2, 0, 0).
    a = pose_trans(f, a);
  } else if (frame.coordType != ns::BaseFrame) {
    return ns::ErrCode_ParamError;
  }
  writePose(pose_trans(a, pose_inverse(poseOf(tool.position, tool.orientation))), basePosition,
            baseOrientation);
  return ns::ErrCode_Success;
}

int ServiceInterface::baseToUserCoordinate(const ns::Pos& flangePosition,
                                           const ns::Ori& flangeOrientation,
                                           const ns::CoordCalibrateByJointAngleAndTool& frame,
                                           const ns::ToolInEndDesc& tool, ns::Pos& userPosition,
                                           ns::Ori& userOrientation) {
  // Answered before any pose is computed: the flange arguments play no part for this type.
  if (frame.coordType == ns::EndFrame) {
    if (isIdentityTool(frame.tool)) {
      userPosition = tool.position;
      userOrientation = tool.orientation;
    } else {
      userPosition = ns::Pos{0.0, 0.0, 0.0};
      userOrientation = ns::Ori{1.0, 0.0, 0.0, 0.0};
    }
    return ns::ErrCode_Success;
  }
  std::vector<double> c = pose_trans(poseOf(flangePosition, flangeOrientation),
                                     poseOf(tool.position, tool.orientation));
  // Types other than the user frame also enter this branch and are refused by the type check in
  // calculate_Feature_Poses, before any request.
  if (frame.coordType != ns::BaseFrame) {
    std::vector<double> f;
    const int rc = calculate_Feature_Poses(frame, f);
    if (rc != ns::ErrCode_Success) return rc;
    // The inverse frame on the left takes the base pose into the user frame: with an unrotated
    // frame at (1, 0, 0), (1.2, 0, 0) becomes (0.2, 0, 0).
    c = pose_trans(pose_inverse(f), c);
  }
  writePose(c, userPosition, userOrientation);
  return ns::ErrCode_Success;
}

int ServiceInterface::userCoordPointToBasePoint(const ns::Pos& point,
                                                const ns::CoordCalibrateByJointAngleAndTool& frame,
                                                ns::Pos& basePoint) {
  if (frame.coordType == ns::BaseFrame) {
    basePoint = point;
    return ns::ErrCode_Success;
  }
  if (frame.coordType != ns::UserFrame) return ns::ErrCode_ParamError;
  std::vector<double> f;
  const int rc = calculate_Feature_Poses(frame, f);
  if (rc != ns::ErrCode_Success) return rc;
  // The angles given to the point do not affect the result: the position of a pose product depends
  // only on the left pose and the right position, and only r[0] to r[2] are read.
  const auto r = pose_trans(f, {point.x, point.y, point.z, 1.5707963267948966, 0.0, 0.0});
  basePoint = ns::Pos{r[0], r[1], r[2]};
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceUserCoordinateCalibration(
    const ns::CoordCalibrateByJointAngleAndTool& frame, double* position, double* rotation,
    double* origin) {
  if (position == nullptr || rotation == nullptr || origin == nullptr) {
    return ns::ErrCode_ParamError;
  }
  std::vector<double> f;
  const int rc = calculate_Feature_Poses(frame, f);
  if (rc != ns::ErrCode_Success) return rc;
  // origin comes from f and position from its inverse, so they differ: an unrotated frame at (1,
  // 2, 0) gives origin (1, 2, 0) and position (-1, -2, 0).
  const auto g = pose_inverse(f);
  ns::Ori q{};
  RPYToQuaternion(ns::Rpy{g[3], g[4], g[5]}, q);
  // The matrix formula below holds only for a unit quaternion, hence the division by the norm.
  const double n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  const double w = q.w / n, x = q.x / n, y = q.y / n, z = q.z / n;
  // Row by row: a quarter turn about z has w = z = 0.7071, which gives r[1] = -1, r[3] = 1 and
  // r[8] = 1.
  const double r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y - w * z),     2 * (x * z + w * y),
                       2 * (x * y + w * z),     1 - 2 * (x * x + z * z), 2 * (y * z - w * x),
                       2 * (x * z - w * y),     2 * (y * z + w * x),     1 - 2 * (x * x + y * y)};
  for (int i = 0; i < 3; ++i) {
    origin[i] = f[i];
    position[i] = g[i];
  }
  for (int i = 0; i < 9; ++i) rotation[i] = r[i];
  return ns::ErrCode_Success;
}

// This is not a local check: it makes the same forward kinematics requests, so a non-zero result
// can also mean a missing login or a failed request and not unusable points.
int ServiceInterface::robotServiceCheckUserCoordinate(
    const ns::CoordCalibrateByJointAngleAndTool& frame) {
  std::vector<double> f;
  return calculate_Feature_Poses(frame, f);
}
