#pragma once

// Reading a JSON number into an integer of any width without undefined
// behaviour. Records and the JSON-RPC decoders both take it from here.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "common_interface/truncate_integer.h"

namespace kesh {
namespace common_interface {

// Converts a JSON number (or boolean) to an integer type the way an integer
// JSON value converts: a float is truncated toward zero into 64 bits, then the
// low bits of the target width are kept, so no input is undefined behaviour.
// int64/uint64 targets refuse booleans, smaller ones take them as 0/1 (the JSON
// library's own rules). For uint64 a float must lie in [0, 2^64).
// Throws nlohmann::json::type_error 302 ("type must be number, but is ...")
// for a non-number, std::out_of_range for a float outside the 64-bit range or
// NaN. Thread-safe.
template <typename T>
T decodeInteger(const nlohmann::json& j) {
  static_assert(std::is_integral<T>::value && !std::is_same<T, bool>::value,
                "integer targets only");
  constexpr bool wide = sizeof(T) == 8;
  if (j.is_number_unsigned()) return static_cast<T>(j.get<std::uint64_t>());
  if (j.is_number_integer()) return static_cast<T>(j.get<std::int64_t>());
  if (j.is_number_float()) return truncateInteger<T>(j.get<double>());
  if (j.is_boolean() && !wide) return static_cast<T>(j.get<bool>() ? 1 : 0);
  // Not a number: let the JSON library raise its own type error text.
  (void)j.get<double>();
  throw std::logic_error("unreachable");  // get<double> threw above
}

}  // namespace common_interface
}  // namespace kesh
