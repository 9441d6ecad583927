#pragma once

// Truncating a double into an integer of any width without undefined
// behaviour: for integers that arrive as floating-point numbers. Free of the
// JSON library; json_integer.h reads JSON numbers with it.

#include <cmath>
#include <cstdint>
#include <type_traits>

namespace kesh {
namespace common_interface {

// Throws std::out_of_range("number <d> does not fit an unsigned 64-bit
// integer" for `unsigned64`, "... does not fit a 64-bit integer" otherwise),
// <d> written as the JSON library writes the double.
[[noreturn]] void throwIntegerOutOfRange(double d, bool unsigned64);

// Truncates a double toward zero into 64 bits and keeps the low bits of T's
// width, so no finite double is undefined behaviour (for uint64 the value must
// lie in [0, 2^64)). Throws std::out_of_range ("number <v> does not fit ...")
// for a value outside the 64-bit range, an infinity or NaN. Thread-safe.
template <typename T>
T truncateInteger(double d) {
  static_assert(std::is_integral<T>::value && !std::is_same<T, bool>::value,
                "integer targets only");
  const double t = std::trunc(d);
  if (std::is_same<T, std::uint64_t>::value) {
    if (!(t >= 0.0 && t < 18446744073709551616.0)) throwIntegerOutOfRange(d, true);
    return static_cast<T>(static_cast<std::uint64_t>(t));
  }
  if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0)) throwIntegerOutOfRange(d, false);
  return static_cast<T>(static_cast<std::int64_t>(t));
}

}  // namespace common_interface
}  // namespace kesh
