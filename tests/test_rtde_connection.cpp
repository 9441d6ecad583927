// The real-time client's connection against the simulator: the connection
// table, connect failures, login and logout, the probe, disconnect and
// destruction.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <regex>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "src/client_threads.h"
#include "tests/support/listen_loopback.h"
#include "tests/support/rtde_support.h"

namespace test_rtde_connection {

using kesh::vorn_sdk::InputParser;
using kesh::vorn_sdk::RtdeClient;
using nlohmann::json;
using zudiro_test::eventually;
using zudiro_test::RtdeSim;
using zudiro_test::secondsSince;
using Clock = std::chrono::steady_clock;

namespace {

// Compared as a whole map in the connection test, so a name missing from the table, an extra one
// or a changed number fails it.
const std::map<std::string, int> kInput{
    {"a", 0}, {"b", 1}, {"c", 2}, {"input_double", 4}, {"input_text", 5}, {"speed_slider", 3}};

}  // namespace

using RtdeConnection = RtdeSim;

TEST_F(RtdeConnection, ReadsTableSentInPiecesAndWritesNothing) {
  // The table arrives in three pieces with 50 ms pauses, so connect has to go on reading after a
  // first, incomplete read.
  sim.command({{"cmd", "rtde_table"}, {"chunks", 3}, {"pause_ms", 50}});
  // Before any connect the version is -1 and the maps are empty, the same state that disconnect
  // has to restore.
  EXPECT_EQ(client->getProtocolVersion(), -1);
  EXPECT_TRUE(client->getInputMaps().empty());
  connectAndLogin();
  EXPECT_EQ(client->getProtocolVersion(), 2);
  EXPECT_EQ(client->getInputMaps(), kInput);
  auto out = client->getOutputMaps();
  EXPECT_EQ(out.size(), 15u);
  EXPECT_EQ(out.at("R1_message"), 4);
  EXPECT_EQ(out.begin()->first, "R1_actual_TCP_pose");  // names ascending
  EXPECT_TRUE(client->hasConnected());
  EXPECT_EQ(records.count("RTDE client login succeed."), 1);
  // Neither connect nor login writes a byte.
  EXPECT_TRUE(sim.command({{"cmd", "rtde_bytes"}})["reads"].empty());
}

// A table that arrives but cannot be used makes connect throw the JSON library's exception, unlike
// socket failures, which return -1. One client runs through all the cases, so state left by one
// failed connect would show in the next.
TEST_F(RtdeConnection, MalformedTablesRaiseAndLeaveItUnconnected) {
  struct Case {
    json table;
    std::string error;
  } cases[] = {
      {{{"omit", {"output"}}}, "[json.exception.type_error.302] type must be object, but is null"},
      {{{"text", "{\"protocol\":rtde}\n\n"}}, "[json.exception.parse_error.101]"},
      {{{"table",
         {{"protocol", "rtde"},
          {"version", 1e20},
          {"input", json::object()},
          {"output", json::object()}}}},
       "[json.exception.type_error.302]"},
      {{{"table",
         {{"protocol", 3}, {"version", 1}, {"input", json::object()}, {"output", json::object()}}}},
       "[json.exception.type_error.302] type must be string, but is number"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.table.dump());
    json cmd = c.table;
    // The case's own keys become the simulator's command once "cmd" is added, so each row lists
    // only what differs.
    cmd["cmd"] = "rtde_table";
    sim.command(cmd);
    try {
      client->connect("127.0.0.1", sim.rtdePort());
      // Reached only when connect returns normally. An exception that is not a json::exception
      // leaves the loop and fails the test.
      ADD_FAILURE() << "no exception";
    } catch (const json::exception& e) {
      // rfind from position 0 is a prefix test: "[json.exception.parse_error.101]" accepts
      // whatever position and detail the library adds after it.
      EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
    }
    EXPECT_FALSE(client->hasConnected());
    EXPECT_EQ(client->getProtocolVersion(), -1);
  }
  // A good table afterwards connects.
  sim.command({{"cmd", "rtde_table"}});
  EXPECT_EQ(client->connect("127.0.0.1", sim.rtdePort()), 0);
}

TEST_F(RtdeConnection, ConnectFailures) {
  EXPECT_EQ(client->connect("127.0.0.1", zudiro_test::refusedPort()), -1);
  EXPECT_EQ(records.texts().back(), "RTDE client connect info FAILED: Connection refused");
  // A numeric IPv6 address fails like the refused port, with -1 and a record, which makes the
  // second one counted below.
  EXPECT_EQ(client->connect("::1", sim.rtdePort()), -1);
  // The text given to count is only the start of the record, since the reason follows the colon.
  EXPECT_EQ(records.count("RTDE client connect info FAILED: "), 2);
  // A host name is not a numeric address: it raises instead of returning -1, so callers have to
  // handle both ways of failing.
  EXPECT_THROW(client->connect("localhost", sim.rtdePort()), std::system_error);
  EXPECT_FALSE(client->hasConnected());
  // The port is used as its low 16 bits.
  EXPECT_EQ(client->connect("127.0.0.1", sim.rtdePort() + 65536), 0);
}

TEST_F(RtdeConnection, TableTooLargeFails) {
  // 16 MiB is 16777216 bytes; with 8192 more, 16785408 spaces are offered, so the failure comes
  // from the size and not from parsing.
  sim.command({{"cmd", "rtde_table"}, {"text", std::string((16u << 20) + 8192, ' ')}});
  EXPECT_EQ(client->connect("127.0.0.1", sim.rtdePort()), -1);
  EXPECT_EQ(records.texts().back(),
            "RTDE client recv connect info FAILED: connection table too large");
}

TEST_F(RtdeConnection, SlowSilentServerTimesOut) {
  sim.command({{"cmd", "rtde_table"}, {"never", true}});
  auto t0 = Clock::now();
  EXPECT_EQ(client->connect("127.0.0.1", sim.rtdePort()), -1);
  const double s = secondsSince(t0);
  // The lower bound shows that connect really waited and did not give up early; the upper one
  // leaves a slow machine two seconds beyond a wait of about ten.
  EXPECT_GE(s, 9.5);
  EXPECT_LE(s, 12.0);
  EXPECT_EQ(records.texts().back(), "RTDE client recv connect info FAILED: Connection timed out");
}

TEST_F(RtdeConnection, PeerClosingBeforeTheTableIsEndOfFile) {
  sim.command({{"cmd", "rtde_table"}, {"text", "{\"protocol\""}});
  // connect blocks this thread until the table ends or fails, so the close has to come from
  // another one. It waits for the simulator to report an event first, and the main thread sends no
  // command until the join.
  std::thread closer([&] {
    eventually([&] { return sim.command({{"cmd", "events"}})["events"].size() > 0; });
    sim.command({{"cmd", "close"}});
  });
  EXPECT_EQ(client->connect("127.0.0.1", sim.rtdePort()), -1);
  closer.join();
  EXPECT_EQ(records.texts().back(), "RTDE client recv connect info FAILED: End of file");
}

TEST_F(RtdeConnection, SecondConnectKeepsTheConnection) {
  ASSERT_EQ(client->connect("127.0.0.1", sim.rtdePort()), 0);
  auto before = client->getOutputMaps();
  // 1 sets "already connected" apart from 0 for a new connection and -1 for a failure.
  EXPECT_EQ(client->connect("127.0.0.1", sim.rtdePort()), 1);
  ASSERT_FALSE(records.texts().empty());
  EXPECT_EQ(records.snapshot().back().level, 2);
  EXPECT_EQ(records.texts().back(), "RTDE client already connected");
  EXPECT_EQ(client->getOutputMaps(), before);
  EXPECT_TRUE(client->hasConnected());
}

TEST_F(RtdeConnection, LoginAndLogout) {
  // Without a connection login fails at once and leaves no record, so the return value is the only
  // sign.
  EXPECT_EQ(client->login("u", "p"), -1);
  EXPECT_TRUE(records.texts().empty());
  ASSERT_EQ(client->connect("127.0.0.1", sim.rtdePort()), 0);
  auto t0 = Clock::now();
  EXPECT_EQ(client->login("u", "p"), 0);
  EXPECT_LT(secondsSince(t0), 0.5);
  EXPECT_TRUE(eventually([&] { return records.count("Start RTDE polling...") == 1; }));
  // Every record names the channel's header.
  for (auto& r : records.snapshot()) EXPECT_EQ(r.file, "connector_rtde_tcp.h");

  // Polling already: the thread does not acknowledge again.
  t0 = Clock::now();
  // -1 here does not mean logged out: the wait for an acknowledgement runs out after at least a
  // second, yet hasLogined stays true.
  EXPECT_EQ(client->login("u", "p"), -1);
  EXPECT_GE(secondsSince(t0), 1.0);
  EXPECT_TRUE(std::regex_match(records.texts().back(),
                               std::regex(R"(^RTDE client login TIMEOUT: \d+us$)")));
  EXPECT_TRUE(client->hasLogined());

  // logout then login at once.
  EXPECT_EQ(client->logout(), 0);
  // No wait for the pause comes between the two calls, so a login has to be acknowledged even when
  // the thread has not yet acted on the logout.
  EXPECT_EQ(client->login("u", "p"), 0);
  EXPECT_TRUE(eventually([&] { return records.count("Start RTDE polling...") == 2; }));
  EXPECT_EQ(records.count("Pause RTDE polling..."), 1);
  // The server's bytes sent while paused are read after the next login.
  client->logout();
  // The packet may be sent only after the pause is recorded; a thread still polling could deliver
  // it and break the check that got is 0.
  ASSERT_TRUE(eventually([&] { return records.count("Pause RTDE polling...") == 2; }));
  std::atomic<int> got{0};
  // Declared after got and therefore destroyed before it, because the subscriber holds a reference
  // to the counter.
  auto stop = stopClientAtScopeEnd();
  client->subscribe(3, [&](InputParser&) { ++got; });
  sendPacket({3, 1.0});
  // Gives a client that wrongly reads while paused time to deliver the packet.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(got, 0);
  EXPECT_EQ(client->login("u", "p"), 0);
  EXPECT_TRUE(eventually([&] { return got == 1; }));
}

TEST_F(RtdeConnection, ServerResetIsFoundByTheProbe) {
  connectAndLogin();
  // The client makes no call that would meet the reset, so the loss has to be noticed in the
  // background, and the login state has to fall with it.
  sim.command({{"cmd", "rst"}});
  EXPECT_TRUE(eventually([&] { return !client->hasConnected(); }));
  EXPECT_FALSE(client->hasLogined());
  EXPECT_EQ(client->getProtocolVersion(), 2);  // only disconnect clears the table
  EXPECT_TRUE(eventually([&] { return records.count("Pause RTDE polling...") == 1; }));
}

TEST_F(RtdeConnection, Disconnect) {
  // Disconnecting without a connection succeeds and records nothing, so callers need not check
  // first.
  EXPECT_EQ(client->disconnect(), 0);
  EXPECT_TRUE(records.texts().empty());
  connectAndLogin();
  EXPECT_EQ(client->disconnect(), 0);
  EXPECT_EQ(records.count("RTDE client disconnected."), 1);
  EXPECT_EQ(client->getProtocolVersion(), -1);
  EXPECT_TRUE(client->getInputMaps().empty());
  EXPECT_TRUE(client->getOutputMaps().empty());
  EXPECT_FALSE(client->hasConnected());
  EXPECT_FALSE(client->hasLogined());
}

TEST_F(RtdeConnection, ReconnectAndLoginReceivesAgain) {
  std::atomic<int> got{0};
  auto stop = stopClientAtScopeEnd();
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(client->connect("127.0.0.1", sim.rtdePort()), 0);
    ASSERT_EQ(client->login("u", "p"), 0);
    // Subscribed again in each round, while the counter runs on: round 1 waits for 1 and round 2
    // for 2.
    client->subscribe(3, [&](InputParser&) { ++got; });
    sendPacket({3, 1.0});
    EXPECT_TRUE(eventually([&] { return got == round; }));
    // A lost connection, found by the probe, then a new one.
    if (round == 1) {
      sim.command({{"cmd", "rst"}});
      // The next round may start only once the loss is noticed: connect on a client that still
      // counts as connected returns 1, and the assertion there wants 0.
      ASSERT_TRUE(eventually([&] { return !client->hasConnected(); }));
    }
  }
}

TEST(RtdeDestruction, EndsPromptly) {
  auto t0 = Clock::now();
  { RtdeClient idle; }
  EXPECT_LT(secondsSince(t0), 1.0);

  zudiro_test::SimProcess sim;
  auto client = std::make_unique<RtdeClient>();
  zudiro_test::Records records;
  client->setLogHandler(records.handler());
  ASSERT_EQ(client->connect("127.0.0.1", sim.rtdePort()), 0);
  ASSERT_EQ(client->login("u", "p"), 0);
  // Taken again so that only the destructor of a logged-in, polling client is timed, not the
  // connect and login.
  t0 = Clock::now();
  client.reset();
  EXPECT_LT(secondsSince(t0), 1.0);
}

// Destroyed by its own subscriber: the thread ends by itself, and no record
// reaches the handler once the destructor has returned (a program may free
// what its handler uses right then).
TEST(RtdeDestruction, FromItsOwnThread) {
  zudiro_test::SimProcess sim;
  auto client = std::make_shared<RtdeClient>();
  std::atomic<bool> done{false};
  std::mutex mu;
  std::vector<std::string> late;  // records after the destructor returned
  client->setLogHandler([&](int, const char*, int, const std::string& text) {
    std::lock_guard<std::mutex> lock(mu);
    // Only texts that arrive after done is set are kept; the lock is needed because records may
    // come from the client's thread while the test reads the list.
    if (done) late.push_back(text);
  });
  ASSERT_EQ(client->connect("127.0.0.1", sim.rtdePort()), 0);
  ASSERT_EQ(client->login("u", "p"), 0);
  // A second owner that lives in this scope and is released by the subscriber through a reference.
  std::shared_ptr<RtdeClient> held = client;
  client->subscribe(3, [&](InputParser&) {
    held.reset();  // the last owner: destroyed on the "rtde" thread
    done = true;
  });
  // Has to come before the packet is sent. If this pointer still owned the client, held.reset()
  // would not be the last release and the destructor would run on the test's thread.
  client.reset();
  sim.command({{"cmd", "rtde_packet"}, {"value", {3, 1}}});
  EXPECT_TRUE(eventually([&] { return done.load(); }));
  // The detached thread ends by itself, before the process exits under it.
  EXPECT_TRUE(kesh::vorn_sdk::client_threads::stopAll(std::chrono::seconds(5)));
  // Taken even after the stop, since a thread that failed to end in time could still be adding to
  // the list.
  std::lock_guard<std::mutex> lock(mu);
  EXPECT_TRUE(late.empty()) << ::testing::PrintToString(late);
}

}  // namespace test_rtde_connection
