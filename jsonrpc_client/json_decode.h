#pragma once

// Typed reading of a reply's "result": the one place that decides which JSON
// values each result type accepts. Every remote method decodes through
// Decoder<T>; interfaces with records or odd result shapes add a
// specialisation next to their types.

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "common_interface/result_with_code.h"

namespace kesh {
namespace jsonrpc_client {

using json = nlohmann::json;

// Converts a JSON number (or boolean) to an integer type the way an integer
// JSON value converts: a float is truncated toward zero into 64 bits, then the
// low bits of the target width are kept, so no input is undefined behaviour.
// int64/uint64 targets refuse booleans, smaller ones take them as 0/1 (the JSON
// library's own rules). For uint64 a float must lie in [0, 2^64).
// Throws nlohmann::json::type_error 302 ("type must be number, but is ...")
// for a non-number, std::out_of_range for a float outside the 64-bit range or
// NaN. Thread-safe.
template <typename T>
T decodeInteger(const json& j) {
  static_assert(std::is_integral<T>::value && !std::is_same<T, bool>::value,
                "integer targets only");
  constexpr bool wide = sizeof(T) == 8;
  if (j.is_number_unsigned()) return static_cast<T>(j.get<std::uint64_t>());
  if (j.is_number_integer()) return static_cast<T>(j.get<std::int64_t>());
  if (j.is_number_float()) {
    const double d = j.get<double>();
    const double t = std::trunc(d);
    if (std::is_same<T, std::uint64_t>::value) {
      if (!(t >= 0.0 && t < 18446744073709551616.0))
        throw std::out_of_range("number " + j.dump() + " does not fit an unsigned 64-bit integer");
      return static_cast<T>(static_cast<std::uint64_t>(t));
    }
    if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0))
      throw std::out_of_range("number " + j.dump() + " does not fit a 64-bit integer");
    return static_cast<T>(static_cast<std::int64_t>(t));
  }
  if (j.is_boolean() && !wide) return static_cast<T>(j.get<bool>() ? 1 : 0);
  // Not a number: let the JSON library raise its own type error text.
  (void)j.get<double>();
  throw std::logic_error("unreachable");  // get<double> threw above
}

template <typename T, typename Enable = void>
struct Decoder {
  static T decode(const json& j) { return j.get<T>(); }
};

template <typename T>
struct Decoder<T, std::enable_if_t<std::is_integral<T>::value && !std::is_same<T, bool>::value>> {
  static T decode(const json& j) { return decodeInteger<T>(j); }
};

template <typename T>
struct Decoder<std::vector<T>, std::enable_if_t<!std::is_same<T, bool>::value>> {
  static std::vector<T> decode(const json& j) {
    if (!j.is_array()) (void)j.get<std::vector<json>>();  // raises "type must be array, but is ..."
    std::vector<T> out;
    out.reserve(j.size());
    for (const auto& e : j) out.push_back(Decoder<T>::decode(e));
    return out;
  }
};

// The code is read first (at(1)), then the values (at(0)); further elements
// are ignored. A non-array raises type error 304, fewer than two elements
// out_of_range 401.
using common_interface::ResultWithCode;

template <>
struct Decoder<ResultWithCode> {
  static ResultWithCode decode(const json& j) {
    int code = Decoder<int>::decode(j.at(1));
    std::vector<double> values = Decoder<std::vector<double>>::decode(j.at(0));
    return ResultWithCode(std::move(values), code);
  }
};

}  // namespace jsonrpc_client
}  // namespace kesh
