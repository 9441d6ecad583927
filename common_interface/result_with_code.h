#pragma once

/// \file
/// Values together with an int result code.

#include <tuple>
#include <vector>

namespace kesh {
namespace common_interface {

/// Values together with an int result code (kinematics, calibration, circles).
/// The code is the controller's answer: it never raises an exception.
using ResultWithCode = std::tuple<std::vector<double>, int>;

}  // namespace common_interface
}  // namespace kesh
