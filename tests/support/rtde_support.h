#pragma once

// Shared pieces of the real-time client tests: a client logged in to a fresh
// simulator, records, and waiting for an event with a deadline.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "src/connector_rtde_tcp/rtde_client.h"
#include "tests/support/rpc_support.h"
#include "tests/support/sim_process.h"

namespace zudiro_test {

// Checks `pred` every 2 ms until it holds or `timeout` passed; returns it.
inline bool eventually(const std::function<bool()>& pred,
                       std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (pred()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

inline double secondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A type-0 frame around raw payload bytes.
inline std::string typeZeroFrame(const std::string& payload) {
  std::string f = "SOF";
  f += '\0';
  f += static_cast<char>(payload.size() >> 8);
  f += static_cast<char>(payload.size() & 0xFF);
  return f + payload;
}

// A type-0 frame around the CBOR encoding of `value`.
inline std::string cborFrame(const nlohmann::json& value) {
  const auto bytes = nlohmann::json::to_cbor(value);
  return typeZeroFrame(std::string(bytes.begin(), bytes.end()));
}

// Resets an owning pointer (a client or service, joining its thread) when the
// guard leaves scope. Declared after the locals a callback captures, it keeps a
// late callback from writing to them once a failed wait ends the test early.
template <class Ptr>
struct ResetAtScopeEnd {
  Ptr& ptr;
  ~ResetAtScopeEnd() { ptr.reset(); }
};
template <class Ptr>
ResetAtScopeEnd<Ptr> resetAtScopeEnd(Ptr& ptr) {
  return ResetAtScopeEnd<Ptr>{ptr};
}

// A client with captured records over a fresh simulator.
class RtdeSim : public ::testing::Test {
 protected:
  void SetUp() override { client->setLogHandler(records.handler()); }
  void TearDown() override { client.reset(); }

  // Destroys the client (joining its thread) when the returned guard leaves scope.
  ResetAtScopeEnd<std::unique_ptr<kesh::vorn_sdk::RtdeClient>> stopClientAtScopeEnd() {
    return resetAtScopeEnd(client);
  }

  void connectAndLogin() {
    ASSERT_EQ(client->connect("127.0.0.1", sim.rtdePort()), 0);
    ASSERT_EQ(client->login("u", "p"), 0);
    ASSERT_TRUE(eventually([&] { return records.count("Start RTDE polling...") > 0; }));
  }
  nlohmann::json frames(int chanel = -1) {
    nlohmann::json cmd = {{"cmd", "rtde_frames"}};
    if (chanel >= 0) cmd["chanel"] = chanel;
    return sim.command(cmd)["frames"];
  }
  bool waitFrames(int n, int chanel = -1, int timeout_ms = 5000) {
    nlohmann::json cmd = {{"cmd", "rtde_wait_frames"}, {"n", n}, {"timeout_ms", timeout_ms}};
    if (chanel >= 0) cmd["chanel"] = chanel;
    try {
      sim.command(cmd, std::chrono::milliseconds(timeout_ms + 5000));
      return true;
    } catch (const std::runtime_error&) {
      return false;
    }
  }
  void sendPacket(const nlohmann::json& value) {
    sim.command({{"cmd", "rtde_packet"}, {"value", value}});
  }

  SimProcess sim;
  Records records;
  std::unique_ptr<kesh::vorn_sdk::RtdeClient> client =
      std::make_unique<kesh::vorn_sdk::RtdeClient>();
};

}  // namespace zudiro_test
