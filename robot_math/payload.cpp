// Combination of two rigid loads into one.
#include "robot_math/geometry.h"

namespace kesh {
namespace robot_math {

namespace {

using Tensor = Eigen::Matrix3d;

// Column-major, as the tensors are stored.
Tensor tensorOf(const std::array<double, 9>& stored) {
  return Eigen::Map<const Tensor>(stored.data());
}

// The part's tensor about the common origin; nothing for a part without mass,
// whatever tensor it was given.
Tensor atOrigin(double m, const std::array<double, 3>& c, const std::array<double, 9>& I) {
  if (m == 0) return Tensor::Zero();
  const Tensor s = skewSymmetricMatrixFromVector(c);
  return tensorOf(I) - m * (s * s);
}

}  // namespace

std::array<double, 3> combineCenterOfMass(double m1, const std::array<double, 3>& c1, double m2,
                                          const std::array<double, 3>& c2) {
  const double m = m1 + m2;
  if (!(m > 0)) return {0, 0, 0};
  return {(m1 * c1[0] + m2 * c2[0]) / m, (m1 * c1[1] + m2 * c2[1]) / m,
          (m1 * c1[2] + m2 * c2[2]) / m};
}

Eigen::Matrix3d skewSymmetricMatrixFromVector(const std::array<double, 3>& v) {
  Eigen::Matrix3d s;
  s << 0, -v[2], v[1],  //
      v[2], 0, -v[0],   //
      -v[1], v[0], 0;
  return s;
}

std::array<double, 9> combineInertiaTensor(double m1, const std::array<double, 3>& c1,
                                           const std::array<double, 9>& I1, double m2,
                                           const std::array<double, 3>& c2,
                                           const std::array<double, 9>& I2, double M,
                                           const std::array<double, 3>& C) {
  std::array<double, 9> result{};
  if (M == 0) return result;
  const Tensor s = skewSymmetricMatrixFromVector(C);
  const Tensor combined = atOrigin(m1, c1, I1) + atOrigin(m2, c2, I2) + M * (s * s);
  Eigen::Map<Tensor>(result.data()) = combined;
  return result;
}

}  // namespace robot_math
}  // namespace kesh
