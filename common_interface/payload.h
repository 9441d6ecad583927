#pragma once

/// \file
/// A payload as the controller reports it.

#include <tuple>
#include <vector>

namespace kesh {
namespace common_interface {

/// A payload as the controller reports it: mass, centre of gravity, aom and
/// inertia, in that order. Travels as [number, [..], [..], [..]] and reaches
/// Python as a tuple of a float and three lists.
using Payload = std::tuple<double, std::vector<double>, std::vector<double>, std::vector<double>>;

}  // namespace common_interface
}  // namespace kesh
