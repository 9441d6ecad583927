#pragma once

// A hostile real-time controller: a LoopbackPeer that sends the connection
// table and then whatever a test scripts (frames of any type and length,
// payloads nested or declared beyond the bounds, garbage, resets), plus the
// byte shapes such tests are made of.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/loopback_peer.h"
#include "tests/support/rtde_support.h"

namespace zudiro_test {

// The connection table (input "a", output "b"), `extra` being more members
// of its object (",\"x\":1").
inline std::string rtdeTable(const std::string& extra = "") {
  return R"({"protocol":"rtde","version":1,"input":{"a":0},"output":{"b":1})" + extra + "}\n\n";
}

// A frame header of any type declaring `length` (two length bytes for type
// 0, four for type 1, none for any other type).
inline std::string frameHeader(char type, std::uint32_t length) {
  std::string h = "SOF";
  h += type;
  const int bytes = type == 0 ? 2 : type == 1 ? 4 : 0;
  for (int i = bytes - 1; i >= 0; --i) h += static_cast<char>(length >> (8 * i));
  return h;
}

// `depth` CBOR arrays, each the only element of the one outside it; the
// innermost is empty.
inline std::string cborNested(std::size_t depth) { return std::string(depth - 1, '\x81') + '\x80'; }

// The frame a test's client publishes right after login ([9], 8 bytes):
// a peer that reads it knows the client reads the socket now, so what it
// writes next is taken as packets, not lost with the connection table.
inline std::string loginMark() { return cborFrame({9}); }

// A peer's script: the table, a wait for the client's login mark, `after`.
inline std::vector<LoopbackPeer::Step> afterLogin(std::vector<LoopbackPeer::Step> after) {
  std::vector<LoopbackPeer::Step> steps{LoopbackPeer::write(rtdeTable()),
                                        LoopbackPeer::read(loginMark().size())};
  for (auto& s : after) steps.push_back(std::move(s));
  return steps;
}

}  // namespace zudiro_test
