#pragma once

// The cost functor of one tool-centre-point observation. Kept apart from
// calibration.h because it needs the Ceres headers, which callers of the
// calibration functions do not.

#include <ceres/rotation.h>

#include "common_interface/export.h"

namespace kesh {
namespace robot_math {

// One flange pose, as a rotation (angle-axis vector: radians times unit axis)
// and a translation (metres). Immutable after construction; the call operator
// is thread-safe and never throws.
struct ZUDIRO_API ToolPointEstimator {
  ToolPointEstimator(const double angle_axis[3], const double translation[3])
      : angle_axis_{angle_axis[0], angle_axis[1], angle_axis[2]},
        translation_{translation[0], translation[1], translation[2]} {}

  // residual = point - (R * tcp + translation): zero when the flange pose puts
  // the tool tip tcp (flange frame) onto point (base frame). Always true.
  template <typename T>
  bool operator()(const T* tcp, const T* point, T* residual) const {
    const T angle_axis[3] = {T(angle_axis_[0]), T(angle_axis_[1]), T(angle_axis_[2])};
    T rotated[3];
    ceres::AngleAxisRotatePoint(angle_axis, tcp, rotated);
    for (int i = 0; i < 3; ++i) residual[i] = point[i] - (rotated[i] + T(translation_[i]));
    return true;
  }

 private:
  double angle_axis_[3];
  double translation_[3];
};

}  // namespace robot_math
}  // namespace kesh
