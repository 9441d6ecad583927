#pragma once

/// \file
/// Frame calibration from three taught points and tool-centre-point
/// calibration from flange poses (a least-squares fit).
///
/// Every function is a free function without state: reentrant and safe to call
/// from any thread at any time; each call builds its own problem. None throws,
/// except std::bad_alloc when memory is exhausted.

#include <vector>

#include <Eigen/Geometry>

#include "common_interface/export.h"

namespace kesh {
namespace robot_math {

/// A coordinate frame from three taught points; 1 on success, 0 on failure.
/// Frame with origin p0 from the positions p0, p1, p2 of poses (exactly three
/// poses of exactly six values; orientations are ignored): x towards p1, z
/// normal to the plane of the points, y = z x x, so p2 lies on the side of
/// positive y. type orders the axes as the columns of the rotation:
///   0 (x, y, z), 1 (x, z, y), 2 (y, z, x), 3 (y, x, z), 4 (z, x, y), 5 (z, y, x).
/// Types 1, 3 and 5 are reflections; the pose then holds the proper rotation
/// that from_matrix extracts from them. On success out is replaced by the
/// frame's pose and the result is 1. The result is 0, with out untouched, for
/// wrong sizes, a type outside 0..5, or degenerate points: p1 or p2 within
/// 1e-12 of p0 in every coordinate, or the three collinear (the cross product of
/// the unit chords within 1e-12 in every component).
ZUDIRO_API int calibrate_feature(const std::vector<std::vector<double>>& poses, int type,
                                 std::vector<double>& out);

/// The result of calibrateTcp.
struct ZUDIRO_API TcpCalibrationResult {
  Eigen::Vector3d tcp;    ///< The tool centre point in the flange frame.
  Eigen::Vector3d point;  ///< The common touch point in the base frame.
  double error;           ///< The final cost (half the squared residual sum) per parameter block.
  bool converged;         ///< Whether the solver stopped by convergence.
};

/// Flange poses as transforms, for calibrateTcp.
using FlangeTransforms = std::vector<Eigen::Affine3d, Eigen::aligned_allocator<Eigen::Affine3d>>;

/// Fits the tool centre point from flange transforms that touched one point.
/// Fits tcp and point so that every flange transform carries tcp onto point
/// (Ceres, default solver options, starting at tcp0 and point0). The rotation of
/// each transform is taken from the singular value decomposition of its linear
/// part with the first singular direction flipped for a reflection.
/// Nothing is solved with no transforms (result tcp0, point0, error 0.0,
/// converged false), nor when a transform or a start holds NaN or infinity
/// (tcp0, point0, error NaN, converged false).
ZUDIRO_API TcpCalibrationResult calibrateTcp(const FlangeTransforms& transforms,
                                             const Eigen::Vector3d& tcp0,
                                             const Eigen::Vector3d& point0);

/// The tool centre point (metres, flange frame) fitted from flange poses.
/// calibrateTcp of the transforms of the poses (to_matrix; sizes are not
/// tested) from (0, 0, 0) and (0, 0, 0); tcp is replaced by exactly the three
/// values of the fitted tool centre point. Always returns 1: the fit quality is
/// not reported.
ZUDIRO_API int calibrate_tcp(const std::vector<std::vector<double>>& poses,
                             std::vector<double>& tcp);

}  // namespace robot_math
}  // namespace kesh
