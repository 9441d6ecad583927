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
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "common_interface/json_integer.h"
#include "common_interface/result_with_code.h"

namespace kesh {
namespace jsonrpc_client {

using json = nlohmann::json;

using common_interface::decodeInteger;

// Raises the JSON library's own "type must be array, but is ..." for a
// non-array, so every list-shaped result fails with one text.
inline void requireArray(const json& j) {
  if (!j.is_array()) (void)j.get<std::vector<json>>();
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
    requireArray(j);
    std::vector<T> out;
    out.reserve(j.size());
    for (const auto& e : j) out.push_back(Decoder<T>::decode(e));
    return out;
  }
};

// A positional result: the array check, then elements 0, 1, ... in that
// order with checked access (a short array fails on its first missing index),
// each through its own Decoder; further elements are ignored. Not the JSON
// library's tuple conversion, which reads last to first and bypasses the
// integer reader.
template <typename... Ts>
struct Decoder<std::tuple<Ts...>> {
  static std::tuple<Ts...> decode(const json& j) {
    requireArray(j);
    return decodeAll(j, std::index_sequence_for<Ts...>{});
  }

 private:
  template <std::size_t... I>
  static std::tuple<Ts...> decodeAll(const json& j, std::index_sequence<I...>) {
    // Braced initialisation evaluates its elements left to right.
    return std::tuple<Ts...>{Decoder<Ts>::decode(j.at(I))...};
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

// Decodes a "result" that the caller no longer needs: as Decoder<T>, but a
// string result takes the parsed text's buffer instead of copying it.
template <typename T>
T decodeResult(json& j) {
  return Decoder<T>::decode(j);
}
template <>
inline std::string decodeResult<std::string>(json& j) {
  if (j.is_string()) return std::move(j.get_ref<std::string&>());
  return Decoder<std::string>::decode(j);
}

}  // namespace jsonrpc_client
}  // namespace kesh
