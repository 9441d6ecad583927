// The log handler runs outside the client's locks: it may call its client
// from any record (the remote API client's login discovery included), and
// another thread's call on the client is never held while a handler runs
// (the real-time client's setTopic, a login's kept-topic request, a
// publish).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "common_interface/robot_interface.h"
#include "src/connector_rtde_tcp/rtde_client.h"
#include "src/rpc/rpc.h"
#include "tests/support/rtde_support.h"
#include "tests/support/sim_process.h"

namespace test_log_handlers {

namespace {

using kesh::vorn_sdk::OutputBuilder;
using kesh::vorn_sdk::RpcClient;
using kesh::vorn_sdk::RtdeClient;
using zudiro_test::eventually;
using zudiro_test::SimProcess;

// Waits for `done`; a call that never returns (a deadlock) cannot be
// unwound, so the test process ends there, saying why.
template <typename T>
T within(std::future<T>& done, const char* what) {
  if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    std::fprintf(stderr, "%s did not return within 10 s\n", what);
    std::abort();
  }
  return done.get();
}

}  // namespace

// A handler that calls the client at a record the login's robot discovery
// writes ("Read more ...": the reply comes in pieces) runs once the
// discovery is done: the login returns, and so does the handler's call.
TEST(LogHandler, MayCallTheRemoteApiClientFromTheDiscoverysRecords) {
  const struct Row {
    const char* call;
    std::function<void(RpcClient&)> make;
  } rows[] = {
      {"getRobotNames", [](RpcClient& c) { EXPECT_EQ(c.getRobotNames().size(), 1u); }},
      {"getRobotInterface", [](RpcClient& c) { EXPECT_NE(c.getRobotInterface("rob1"), nullptr); }},
      {"login", [](RpcClient& c) { EXPECT_EQ(c.login("u", "p"), 0); }},
      {"logout", [](RpcClient& c) { EXPECT_EQ(c.logout(), 0); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    SimProcess sim;
    RpcClient client;
    client.setRequestTimeout(3000);
    ASSERT_EQ(client.connect("127.0.0.1", sim.rpcPort()), 0);
    std::atomic<bool> in_login{false};
    std::atomic<int> calls{0};
    client.setLogHandler([&](int, const char*, int, const std::string& text) {
      if (in_login && text == "Read more ..." && calls++ == 0) row.make(client);
    });
    sim.script("getRobotNames", {{{"result", {"rob1"}}, {"chunk", 8}, {"chunk_pause_ms", 20}}});
    in_login = true;
    auto login = std::async(std::launch::async, [&] { return client.login("u", "p"); });
    EXPECT_EQ(within(login, "login"), 0);
    EXPECT_GT(calls.load(), 0) << "no record of the discovery's pieces";
  }
}

// While the handler runs for a record of a request the client makes itself
// (setTopic's, a login's for a kept topic) or of the caller's publish,
// another thread's call that takes the transport lock goes through.
TEST(LogHandler, NeverHoldsAnotherThreadsRealTimeCall) {
  SimProcess sim;
  RtdeClient client;
  std::atomic<bool> armed{false};
  std::atomic<int> went_through{-1};
  client.setLogHandler([&](int, const char*, int, const std::string& text) {
    if (text.rfind("publish [", 0) != 0 || !armed.exchange(false)) return;
    auto other = std::async(std::launch::async, [&] { return client.getInputMaps().size(); });
    went_through = other.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  });
  ASSERT_EQ(client.connect("127.0.0.1", sim.rtdePort()), 0);
  ASSERT_EQ(client.login("u", "p"), 0);
  const struct Row {
    const char* call;
    std::function<void()> before;  // not armed
    std::function<void()> make;    // armed: its first "publish [...]" record
  } rows[] = {
      {"setTopic", [] {}, [&] { EXPECT_EQ(client.setTopic(false, {"a"}, 1, 3), 3); }},
      {"a login's request for a kept topic",
       [&] {
         sim.command({{"cmd", "rst"}, {"side", "rtde"}});
         ASSERT_TRUE(eventually([&] { return !client.hasConnected(); }));
         ASSERT_EQ(client.connect("127.0.0.1", sim.rtdePort()), 0);
       },
       [&] { EXPECT_EQ(client.login("u", "p"), 0); }},
      {"the caller's publish", [] {},
       [&] { EXPECT_EQ(client.publish(9, [](OutputBuilder&) {}), 0); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    ASSERT_NO_FATAL_FAILURE(row.before());
    went_through = -1;
    armed = true;
    auto made = std::async(std::launch::async, [&] { row.make(); });
    within(made, row.call);
    EXPECT_EQ(went_through, 1);
  }
}

}  // namespace test_log_handlers
