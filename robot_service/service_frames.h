#pragma once

// Frame helpers shared by the service's frame conversions, its inverse
// kinematics and its moves. Internal to the library.

#include <vector>

#include "robot_service/service_impl.h"

namespace kesh {
namespace robot_service {

// The six-value pose (x, y, z, roll, pitch, yaw) of a position and an
// orientation, the angles by ServiceInterface::quaternionToRPY (single
// precision). Never throws except std::bad_alloc.
std::vector<double> poseOf(const vorn_robot_namespace::Pos& position,
                           const vorn_robot_namespace::Ori& orientation);

// Writes pose[0..2] into position and RPYToQuaternion of pose[3..5] into
// orientation. pose holds at least six values (pose_trans/pose_inverse
// results always do). Never throws.
void writePose(const std::vector<double>& pose, vorn_robot_namespace::Pos& position,
               vorn_robot_namespace::Ori& orientation);

// Whether every position component and orientation x, y, z is below 1e-5 in
// magnitude and orientation w within 1e-5 of 1; a NaN anywhere gives false.
bool isIdentityTool(const vorn_robot_namespace::ToolInEndDesc& tool) noexcept;

// The calibrate_feature axis order of a frame's calibration method: 1..8 give
// 1, 2, 0, 1, 2, 3, 4, 5; every other value 0.
int featureType(int calibrationMethod) noexcept;

// The pose of the frame that three joint configurations teach, without the
// frame's tool: three forward kinematics (all made, in point order), then
// calibrate_feature with featureType(method). 0 also when the points define
// no frame (pose then unchanged); 10011 when an answered code is not 0;
// 10010 when an answered pose holds fewer than six values (pose unchanged in
// both). Has no error handler: the VornException of a request (and the
// not-logged-in one of Impl::robot()) reaches the caller.
int calculateFeaturePoseFromJoints(const ServiceInterface::Impl& impl, int method,
                                   const double (&points)[3][6], std::vector<double>& pose);

}  // namespace robot_service
}  // namespace kesh
