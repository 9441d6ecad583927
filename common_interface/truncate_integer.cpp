/*
 * Builds the error that truncateInteger raises for a double outside its 64-bit range, which keeps
 * the JSON library out of that header.
 */
#include "common_interface/truncate_integer.h"

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace kesh {
namespace common_interface {

void throwIntegerOutOfRange(double d, bool unsigned64) {
  throw std::out_of_range(
      "number " + nlohmann::json(d).dump() +
      (unsigned64 ? " does not fit an unsigned 64-bit integer" : " does not fit a 64-bit integer"));
}

}  // namespace common_interface
}  // namespace kesh
