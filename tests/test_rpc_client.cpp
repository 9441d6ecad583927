// RpcClient against the controller simulator: version handshake, robot
// discovery, lifetime of handed-out objects and concurrency.
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common_interface/robot_interface.h"
#include "common_interface/robot_state.h"
#include "common_interface/system_info.h"
#include "common_interface/vorn_exception.h"
#include "src/rpc/rpc.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/rpc_support.h"

namespace test_rpc_client {

using kesh::common_interface::RobotInterface;
using kesh::common_interface::VornApi;
using kesh::common_interface::VornException;
using kesh::vorn_sdk::RpcClient;
using nlohmann::json;
using zudiro_test::Outcome;
using zudiro_test::outcomeOf;
using zudiro_test::Records;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kVersion = "SystemInfo.getInterfaceVersionCode";

class Rpc : public ::testing::Test {
 protected:
  void SetUp() override {
    client = std::make_unique<RpcClient>();
    client->setLogHandler(records.handler());
    client->setRequestTimeout(1000);
  }
  int versionRequests() {
    int n = 0;
    for (auto& r : sim.requests()) n += r["method"] == kVersion;
    return n;
  }
  int connect() { return client->connect("127.0.0.1", sim.rpcPort()); }

  zudiro_test::SimProcess sim;
  Records records;
  std::unique_ptr<RpcClient> client;
};

}  // namespace

TEST_F(Rpc, HandshakeAcceptsOnlyZeroTwentyTwoAndLater) {
  struct Row {
    int code;
    int result;
    const char* server;
  };
  const Row rows[] = {{22003, 0, "0.22.3"},
                      {21999, -15, "0.21.999"},
                      {1000000, -15, "1.0.0"},
                      {22999, 0, "0.22.999"},
                      {999000, 0, "0.999.0"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    sim.command({{"cmd", "clear"}});
    sim.setAction(kVersion, {{"result", row.code}});
    client->disconnect();
    records.clear();
    EXPECT_EQ(connect(), row.result);
    auto texts = records.texts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[1], "SDK INTERFACE VERSION: 0.22.3");
    EXPECT_EQ(texts[2], std::string("SERVER INTERFACE VERSION: ") + row.server);
    EXPECT_EQ(client->hasConnected(), row.result == 0);
    EXPECT_EQ(versionRequests(), 1);
    for (auto& r : sim.requests()) EXPECT_FALSE(r["json"].contains("params"));
  }
  EXPECT_EQ(records.snapshot()[1].file,
            "rpc.h");  // the client's own records, named after its header

  // Three answers of 0 read as 0.0.0: three requests, refused.
  sim.command({{"cmd", "clear"}});
  sim.setAction(kVersion, {{"result", 0}});
  client->disconnect();
  records.clear();
  EXPECT_EQ(connect(), -15);
  EXPECT_EQ(versionRequests(), 3);
  EXPECT_EQ(records.count("SERVER INTERFACE VERSION: 0.0.0"), 1);
  EXPECT_FALSE(client->hasConnected());
}

TEST_F(Rpc, HandshakeRetriesAndNeverReportsAnUncheckedConnection) {
  sim.script(kVersion, {{{"error", {{"code", -32000}, {"message", "busy"}}}}, {{"result", 22000}}});
  EXPECT_EQ(connect(), 0);
  EXPECT_EQ(versionRequests(), 2);
  EXPECT_EQ(
      records.count("SDK getInterfaceVersionCode error: getInterfaceVersionCode--32000: busy"), 1);

  // Accepted and alive: a second connect sends and writes nothing.
  sim.command({{"cmd", "clear"}});
  records.clear();
  EXPECT_EQ(connect(), 0);
  EXPECT_TRUE(sim.requests().empty());
  EXPECT_TRUE(records.texts().empty());

  // Three unanswered tries: -15, connection open; the next connect checks
  // again on the same connection instead of reporting success unchecked.
  client->disconnect();
  sim.command({{"cmd", "clear"}});
  records.clear();
  client->setRequestTimeout(50);
  sim.script(kVersion, {{{"no_reply", true}}, {{"no_reply", true}}, {{"no_reply", true}}});
  EXPECT_EQ(connect(), -15);
  EXPECT_EQ(records.count(
                "SDK getInterfaceVersionCode error: getInterfaceVersionCode-RPC request timeout."),
            3);
  EXPECT_EQ(records.count("SERVER INTERFACE VERSION"), 0);
  EXPECT_TRUE(client->hasConnected());
  client->setRequestTimeout(1000);
  EXPECT_EQ(connect(), 0);
  auto reqs = sim.requests();
  ASSERT_EQ(reqs.size(), 4u);
  EXPECT_EQ(reqs[3]["conn"], reqs[0]["conn"]);
}

// A connection kept after -15 serves only its own controller: a connect to
// another address closes it and connects there. A disconnect during the
// version check ends the connect at once with -8, records no failure (the
// user's own call) and closes the connection; the next connect starts afresh.
TEST_F(Rpc, ConnectGoesWhereAskedAndDisconnectEndsItsVersionCheck) {
  using zudiro_test::LoopbackPeer;
  LoopbackPeer mute({LoopbackPeer::read(1), LoopbackPeer::waitClosed(10000)});
  client->setRequestTimeout(50);
  EXPECT_EQ(client->connect("127.0.0.1", mute.port()), -15);
  EXPECT_TRUE(client->hasConnected());
  client->setRequestTimeout(1000);
  EXPECT_EQ(connect(), 0);
  EXPECT_EQ(versionRequests(), 1);
  EXPECT_TRUE(mute.waitDone());  // its connection was closed

  LoopbackPeer silent({LoopbackPeer::read(1), LoopbackPeer::waitClosed(10000)});
  client->setRequestTimeout(3000);
  records.clear();
  std::atomic<int> rc{1};
  std::thread connecting([&] { rc = client->connect("127.0.0.1", silent.port()); });
  ASSERT_TRUE(silent.waitReceived(1));  // in the version check, on the new connection
  const auto t0 = Clock::now();
  EXPECT_EQ(client->disconnect(), 0);
  connecting.join();
  EXPECT_LT(Clock::now() - t0, std::chrono::seconds(1));
  EXPECT_EQ(rc, -8);
  EXPECT_TRUE(silent.waitDone());
  EXPECT_FALSE(client->hasConnected());
  EXPECT_EQ(records.count("SDK getInterfaceVersionCode"), 0);
  for (const auto& r : records.snapshot()) EXPECT_GT(r.level, 1) << r.text;
  client->setRequestTimeout(1000);
  EXPECT_EQ(connect(), 0);
  EXPECT_EQ(versionRequests(), 2);
}

// While one thread's connect waits for the version answer, another thread
// that never logged in is refused as before the connect (only the version
// check's own requests pass without a login), and nothing of it reaches the
// controller.
TEST_F(Rpc, OnlyTheVersionCheckGoesWithoutALogin) {
  auto info = client->getSystemInfo();
  sim.script(kVersion, {{{"result", 22003}, {"delay_ms", 300}}});
  std::atomic<int> rc{1};
  std::thread connecting([&] { rc = connect(); });
  ASSERT_TRUE(sim.waitRequests(1));  // the version request is out, its answer late
  const char* const kRefused = "getControlSoftwareVersionHash-RPC client has not logined";
  Outcome o = outcomeOf([&] { info->getControlSoftwareVersionHash(); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, kRefused);
  connecting.join();
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(sim.requests().size(), 1u);
  o = outcomeOf([&] { info->getControlSoftwareVersionHash(); });
  EXPECT_EQ(o.what, kRefused);
}

TEST_F(Rpc, LateVersionReplyIsNotReadAsTheRobotList) {
  client->setRequestTimeout(50);
  sim.script(kVersion, {{{"result", 22003}, {"delay_ms", 80}}});
  EXPECT_EQ(connect(), 0);
  // Let the late reply arrive before the discovery.
  ASSERT_TRUE(sim.waitRequests(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(client->login("user", "secret"), 0);
  EXPECT_EQ(client->getRobotNames(), std::vector<std::string>{"rob1"});
}

TEST_F(Rpc, ConnectFailuresAndDefaults) {
  int closed_port;
  {
    zudiro_test::SimProcess other;
    closed_port = other.rpcPort();
  }
  EXPECT_EQ(client->connect("127.0.0.1", closed_port), -8);
  EXPECT_THROW(client->connect("", 0), std::system_error);  // "/run/kesh/rpc.socket" is no address
  EXPECT_THROW(client->connect("", sim.rpcPort()), std::system_error);
  EXPECT_TRUE(sim.requests().empty());
  EXPECT_EQ(client->setRequestTimeout(0), 0);
  EXPECT_EQ(client->setRequestTimeout(-1), 0);

  Outcome o = outcomeOf([&] { client->login("u", "p"); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "getRobotNames-RPC client has not connected");
  EXPECT_FALSE(client->hasLogined());
}

TEST_F(Rpc, DiscoveryKeepsOneObjectPerRobotUntilLogout) {
  ASSERT_EQ(connect(), 0);
  sim.script("getRobotNames",
             {{{"result", {"R1", "R2"}}}, {{"result", {"R2"}}}, {{"result", json::array()}}});
  EXPECT_EQ(client->login("u", "p"), 0);
  EXPECT_EQ(client->getRobotNames(), (std::vector<std::string>{"R1", "R2"}));
  auto r1 = client->getRobotInterface("R1");
  auto r2 = client->getRobotInterface("R2");
  EXPECT_NE(r1, r2);
  EXPECT_EQ(client->getRobotInterface("R1"), r1);
  EXPECT_EQ(r1->getRobotState(), r1->getRobotState());
  EXPECT_EQ(client->getSystemInfo(), client->getSystemInfo());
  for (auto& r : sim.requests()) {
    if (r["method"] == "getRobotNames") {
      EXPECT_FALSE(r["json"].contains("params"));
    }
  }

  // A second login lists R2 only; R1 keeps its old object, R2 gets a new one.
  EXPECT_EQ(client->login("u", "p"), 0);
  EXPECT_EQ(client->getRobotNames(), std::vector<std::string>{"R2"});
  EXPECT_EQ(client->getRobotInterface("R1"), r1);
  EXPECT_NE(client->getRobotInterface("R2"), r2);

  // disconnect keeps the robots; logout forgets them.
  client->disconnect();
  EXPECT_EQ(client->getRobotInterface("R1"), r1);
  ASSERT_EQ(connect(), 0);
  client->logout();
  Outcome o = outcomeOf([&] { client->getRobotInterface("R1"); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "No candidate robot names");

  // An empty list: logged in, no robot.
  EXPECT_EQ(client->login("u", "p"), 0);
  EXPECT_TRUE(client->getRobotNames().empty());
  EXPECT_EQ(outcomeOf([&] { client->getRobotInterface("R2"); }).what, "No candidate robot names");
}

TEST_F(Rpc, RobotNamesAndFailuresReachTheWireAndTheCaller) {
  ASSERT_EQ(connect(), 0);
  sim.script("getRobotNames", {{{"result", {"R 1.x"}}},
                               {{"error", {{"code", -5}, {"message", "no robots"}, {"data", {1}}}}},
                               {{"error", {{"code", -6}, {"message", "none"}}}},
                               {{"result", "R1"}}});
  ASSERT_EQ(client->login("u", "p"), 0);
  auto state = client->getRobotInterface("R 1.x")->getRobotState();
  sim.setAction("R 1.x.RobotState.getJointPositions", {{"result", {0.5, 1.5}}});
  EXPECT_EQ(state->getJointPositions(), (std::vector<double>{0.5, 1.5}));

  Outcome o = outcomeOf([&] { client->login("u", "p"); });
  EXPECT_EQ(o.code, -5);
  EXPECT_EQ(o.what, "getRobotNames--5: no robots, data: [1]");
  o = outcomeOf([&] { client->login("u", "p"); });
  EXPECT_EQ(o.what, "getRobotNames--6: none");
  o = outcomeOf([&] { client->login("u", "p"); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what,
            "getRobotNames-[json.exception.type_error.302] type must be array, but is string");
  EXPECT_EQ(client->getRobotNames(), std::vector<std::string>{"R 1.x"});  // failures change nothing

  client->logout();
  o = outcomeOf([&] { state->getJointPositions(); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "getJointPositions-RPC client has not logined");
}

TEST_F(Rpc, DestructorLogsOutThenDisconnects) {
  ASSERT_EQ(connect(), 0);
  ASSERT_EQ(client->login("u", "p"), 0);
  records.clear();
  client.reset();
  EXPECT_EQ(records.texts(),
            (std::vector<std::string>{"RPC Client logout", "RPC client disconnected."}));

  // Never connected: only the logout record.
  Records fresh;
  auto never = std::make_unique<RpcClient>();
  never->setLogHandler(fresh.handler());
  never.reset();
  EXPECT_EQ(fresh.texts(), std::vector<std::string>{"RPC Client logout"});
}

TEST_F(Rpc, ObjectsOutlivingTheClientAndBareFacadesFailCleanly) {
  ASSERT_EQ(connect(), 0);
  ASSERT_EQ(client->login("u", "p"), 0);
  auto info = client->getSystemInfo();
  auto state = client->getRobotInterface("rob1")->getRobotState();
  client.reset();
  Outcome o = outcomeOf([&] { info->getInterfaceVersionCode(); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "getInterfaceVersionCode-RPC client has not connected");
  EXPECT_EQ(outcomeOf([&] { state->getJointPositions(); }).what,
            "getJointPositions-RPC client has not connected");

  VornApi bare_api;
  EXPECT_EQ(outcomeOf([&] { bare_api.getMath(); }).what,
            "getMath-interface object has no implementation");
  EXPECT_EQ(outcomeOf([&] { bare_api.getRobotInterface("rob1"); }).what,
            "getRobotInterface-interface object has no implementation");
  RobotInterface bare_robot;
  EXPECT_EQ(outcomeOf([&] { bare_robot.getTrace(); }).code, -1);
}

TEST_F(Rpc, BusyCallsAndLookupsDuringSlowDiscovery) {
  ASSERT_EQ(connect(), 0);
  ASSERT_EQ(client->login("u", "p"), 0);
  auto info = client->getSystemInfo();

  // A slow call on one thread: another thread's call fails as busy.
  sim.script("SystemInfo.getControlSoftwareBuildDate", {{{"result", "d"}, {"delay_ms", 500}}});
  sim.command({{"cmd", "clear"}});
  auto slow = std::async(std::launch::async, [&] { return info->getControlSoftwareBuildDate(); });
  ASSERT_TRUE(sim.waitRequests(1));
  auto start = Clock::now();
  Outcome o = outcomeOf([&] { info->getControlSoftwareVersionHash(); });
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(90));
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what.rfind("getControlSoftwareVersionHash-RPC client is busy(", 0), 0u) << o.what;
  EXPECT_EQ(slow.get(), "d");

  // A lookup during a slow discovery waits for it, then sees its answer.
  sim.script("getRobotNames", {{{"result", {"slow"}}, {"delay_ms", 300}}});
  sim.command({{"cmd", "clear"}});
  auto relogin = std::async(std::launch::async, [&] { return client->login("u", "p"); });
  ASSERT_TRUE(sim.waitRequests(1));
  EXPECT_NE(client->getRobotInterface("slow"), nullptr);
  EXPECT_EQ(relogin.get(), 0);
}

}  // namespace test_rpc_client
