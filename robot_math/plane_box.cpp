// Planes as four coefficients and oriented boxes as their six face planes.
#include <cmath>

#include "robot_math/geometry.h"
#include "robot_math/robot_math.h"

namespace kesh {
namespace robot_math {

std::vector<double> getPlanePose(const std::vector<double>& n, double a, double b) {
  if (n.size() < 3) return {};
  const double s = a + b;
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  return {n[0] * s / length, n[1] * s / length, n[2] * s / length};
}

std::vector<double> calculatePlaneFromPose(const std::vector<double>& pose, double offset) {
  if (pose.size() < 3) return {};
  const Eigen::Vector3d z = to_matrix(pose).linear().col(2);
  const double d = z.x() * pose[0] + z.y() * pose[1] + z.z() * pose[2] + offset;
  return {-z.x(), -z.y(), -z.z(), d};
}

double getPlaneDistance(const double* plane, const double* point) {
  return plane[0] * point[0] + plane[1] * point[1] + plane[2] * point[2] + plane[3];
}

void getCubic(const double* pose, const double* size, double box[6][4]) {
  double r[3][3];
  eulerToRotation(pose + 3, r);
  for (int i = 0; i < 3; ++i) {
    double* low = box[i];
    double* high = box[i + 3];
    // The caller's value in the offset shifts this pair of faces along the axis.
    for (int k = 0; k < 3; ++k) {
      low[k] = -r[k][i];
      low[3] += r[k][i] * pose[k];
    }
    for (int k = 0; k < 3; ++k) high[k] = r[k][i];
    high[3] = -low[3];
    low[3] -= size[i] / 2;
    high[3] -= size[i] / 2;
  }
}

int isIncludeCubic(double box[6][4], const double* point) {
  for (int i = 0; i < 6; ++i) {
    if (getPlaneDistance(box[i], point) > 0) return -1;
  }
  return 1;
}

}  // namespace robot_math
}  // namespace kesh
