#pragma once

// The wire form of byte arguments (char, std::vector<char>): JSON integers,
// each byte taken as a signed 8-bit number, so 'A' is 65 and 0xFF is -1 on
// every platform whatever the signedness of plain char. Never a JSON string.

#include <vector>

namespace kesh {
namespace jsonrpc_client {

// Thread-safe; never throws.
inline int signedByte(char c) { return static_cast<signed char>(c); }

// One integer per byte, in order; an empty vector gives an empty list.
// Throws std::bad_alloc only.
inline std::vector<int> signedBytes(const std::vector<char>& bytes) {
  std::vector<int> out;
  out.reserve(bytes.size());
  for (char c : bytes) out.push_back(signedByte(c));
  return out;
}

}  // namespace jsonrpc_client
}  // namespace kesh
