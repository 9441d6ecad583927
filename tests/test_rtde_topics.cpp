// Topics on control chanel 100, the keep-alive and the receive watchdog.
#include <atomic>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "src/connector_rtde_tcp/connector_rtde_tcp.h"
#include "tests/support/rtde_support.h"

namespace test_rtde_topics {

using kesh::common_interface::RtdeRecipe;
using kesh::vorn_sdk::InputParser;
using kesh::vorn_sdk::OutputBuilder;
using kesh::vorn_sdk::rtde::keepAliveDue;
using kesh::vorn_sdk::rtde::watchdogWarning;
using nlohmann::json;
using zudiro_test::eventually;
using zudiro_test::RtdeSim;
using zudiro_test::secondsSince;
using zudiro_test::toHex;
using Clock = std::chrono::steady_clock;

namespace {

std::string hexOf(const std::string& spaced) {
  std::string out;
  for (char c : spaced)
    if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

const std::vector<std::string> kNine{
    "R1_actual_q",         "R1_actual_qd",       "R1_actual_current",
    "R1_target_q",         "R1_actual_TCP_pose", "R1_target_TCP_pose",
    "R1_actual_TCP_speed", "R1_robot_mode",      "R1_safety_mode"};

}  // namespace

TEST(RtdeWatchdog, WarningTable) {
  auto topic = [](double f, std::vector<std::string> segs) {
    return RtdeRecipe{false, 7, f, 0, std::move(segs)};
  };
  const RtdeRecipe hz50 = topic(50, {"a"}), half = topic(0.5, {"a"}),
                   msg = topic(200, {"R1_message"}), two = topic(200, {"a", "R1_message"});
  struct Row {
    const RtdeRecipe* topic;
    int count;
    std::string warning;
  } rows[] = {
      {&hz50, 150, "The chanel 7 of RTDE received 150 packages less than 250 in 5 seconds"},
      {&hz50, 199, "The chanel 7 of RTDE received 199 packages less than 250 in 5 seconds"},
      {&hz50, 200, ""},
      {&half, 1, "The chanel 7 of RTDE received 1 packages less than 2.5 in 5 seconds"},
      {&half, 2, ""},
      {&msg, 0, ""},
      {&two, 0, "The chanel 7 of RTDE received 0 packages less than 1000 in 5 seconds"},
      {nullptr, 0, ""},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.count);
    EXPECT_EQ(watchdogWarning(7, r.count, r.topic), r.warning);
  }
  const RtdeRecipe third = topic(33.3, {"a"});  // 5.0 * 33.3 written as a default ostream double
  EXPECT_EQ(watchdogWarning(1, 0, &third),
            "The chanel 1 of RTDE received 0 packages less than 166.5 in 5 seconds");
}

TEST(RtdeKeepAlive, DueFromTheThirdSilentTick) {
  int silence = 0;
  std::string ticks;
  auto tick = [&] { ticks += keepAliveDue(silence) ? 'P' : '.'; };
  tick(), tick(), tick(), tick();
  silence = 0;  // a read completion
  tick(), tick(), tick();
  EXPECT_EQ(ticks, "..PP..P");
}

using RtdeTopics = RtdeSim;

TEST_F(RtdeTopics, ControlPacketBytesAndRecord) {
  connectAndLogin();
  EXPECT_EQ(client->setTopic(false, {"a", "b"}, 50.0, 3), 3);
  EXPECT_EQ(
      records.count(
          R"(publish [100,{"chanel":3,"frequency":50.0,"segments":["a","b"],"to_server":false,"trigger":0}])"),
      1);
  ASSERT_TRUE(waitFrames(1, 100));
  auto f = frames(100)[0];
  EXPECT_EQ(
      f["payload_hex"],
      hexOf(
          "82 18 64 A5 66 63 68 61 6E 65 6C 03 69 66 72 65 71 75 65 6E 63 79 FA 42 48 00 00 68 73 "
          "65 67 6D 65 6E 74 73 82 61 61 61 62 69 74 6F 5F 73 65 72 76 65 72 F4 67 74 72 69 "
          "67 67 65 72 00"));
  auto reads = sim.command({{"cmd", "rtde_bytes"}})["reads"];
  EXPECT_EQ(reads[0]["hex"].get<std::string>().substr(0, 12), "534f4600003d");
  auto out = client->getRegisteredOutputRecipe();
  ASSERT_EQ(out.count(3), 1u);
  EXPECT_EQ(out[3].segments, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(out[3].chanel, 3);

  // Removal: frequency 0.0 as a single float, no segments.
  EXPECT_EQ(client->removeTopic(true, 5), 0);
  ASSERT_TRUE(waitFrames(2, 100));
  EXPECT_EQ(
      frames(100)[1]["payload_hex"],
      hexOf(
          "82 18 64 A5 66 63 68 61 6E 65 6C 05 69 66 72 65 71 75 65 6E 63 79 FA 00 00 00 00 68 73 "
          "65 67 6D 65 6E 74 73 80 69 74 6F 5F 73 65 72 76 65 72 F5 67 74 72 69 67 67 65 72 00"));
}

TEST_F(RtdeTopics, ChanelChoice) {
  EXPECT_EQ(client->setTopic(true, {"a"}, 10, 1), -1);
  EXPECT_EQ(records.texts().back(), "setTopic: RTDE client has not connected");
  ASSERT_EQ(client->connect("127.0.0.1", sim.rtdePort()), 0);
  EXPECT_EQ(client->setTopic(true, {"a"}, 10, 1), -1);
  EXPECT_EQ(records.texts().back(), "setTopic: RTDE client has not logined");
  ASSERT_EQ(client->login("u", "p"), 0);
  client->subscribe(0, [](InputParser&) {});  // the output topic's packets, unrecorded

  EXPECT_EQ(client->setTopic(true, {"a"}, 10, 5), 5);
  EXPECT_EQ(client->setTopic(true, {"a"}, 10, 5), 0);  // taken: the lowest free
  EXPECT_EQ(client->setTopic(true, {}, 10, 5), 1);     // no segments at all
  EXPECT_EQ(client->setTopic(true, {"a"}, 10, 100), 2);
  EXPECT_EQ(client->setTopic(true, {"a"}, 10, -1), 3);
  EXPECT_EQ(client->setTopic(true, {"a"}, 10, 250), 4);
  EXPECT_EQ(client->setTopic(false, {"a"}, 10, 0), 0);  // directions are counted apart
  ASSERT_TRUE(waitFrames(7, 100));
  auto f = frames(100);
  EXPECT_EQ(f[1]["value"][1]["chanel"], 0);
  EXPECT_EQ(f[2]["value"][1]["segments"], json::array());
  EXPECT_TRUE(client->getRegisteredInputRecipe().at(1).segments.empty());

  records.clear();
  EXPECT_EQ(client->setTopic(true, {"a", "nope", "zzz"}, 10, 9), -1);
  EXPECT_EQ(records.texts(), (std::vector<std::string>{"Cannot find nope in input/output map",
                                                       "Check recipe FAILED"}));
  EXPECT_EQ(client->setTopic(false, {"input_text"}, 10, 9), -1);  // an input name only
  EXPECT_EQ(client->getRegisteredInputRecipe().size(), 6u);

  // A chanel outside 0..99 given back is never handed out.
  EXPECT_EQ(client->removeTopic(true, 100), 0);
  EXPECT_EQ(client->removeTopic(true, -1), 0);
  ASSERT_TRUE(waitFrames(9, 100));
  EXPECT_EQ(frames(100).size(), 9u);  // the missing names sent nothing
  std::set<int> taken;
  for (int i = 0; i < 94; ++i) taken.insert(client->setTopic(true, {"b"}, 1, 100));
  EXPECT_EQ(taken.size(), 94u);
  EXPECT_EQ(*taken.begin(), 6);
  EXPECT_EQ(*taken.rbegin(), 99);
  records.clear();
  EXPECT_EQ(client->setTopic(true, {"b"}, 1, 100), -2);
  EXPECT_EQ(records.texts(), std::vector<std::string>{"setTopic: Run out of input chanels."});
  EXPECT_EQ(client->setTopic(false, {"b"}, 1, 7), 7);
}

TEST_F(RtdeTopics, RemoveTopicDropsTheSubscription) {
  EXPECT_EQ(client->removeTopic(false, 1), 1);
  EXPECT_EQ(records.texts().back(), "RTDE client has not connected");
  ASSERT_EQ(client->connect("127.0.0.1", sim.rtdePort()), 0);
  EXPECT_EQ(client->removeTopic(false, 1), 1);
  EXPECT_EQ(records.texts().back(), "RTDE client has not logined");
  ASSERT_EQ(client->login("u", "p"), 0);

  std::atomic<int> got{0};
  const int ch = client->setTopic(false, {"a"}, 100, 4);
  ASSERT_EQ(ch, 4);
  auto stop = stopClientAtScopeEnd();
  client->subscribe(ch, [&](InputParser&) { ++got; });
  ASSERT_TRUE(eventually([&] { return got > 3; }));
  EXPECT_EQ(client->removeTopic(false, ch), 0);
  EXPECT_TRUE(client->getRegisteredOutputRecipe().empty());
  // A packet of that chanel now has no subscriber.
  sendPacket({4, 1.0});
  EXPECT_TRUE(eventually([&] { return records.count("Cannot find chanel 4: \"[4,1.0]\"") == 1; }));
}

// The control packets of setTopic and removeTopic called from a subscriber
// are written on the "rtde" thread itself, in order.
TEST_F(RtdeTopics, SetAndRemoveTopicFromASubscriber) {
  connectAndLogin();
  std::atomic<int> set{-100}, removed{-100};
  auto stop = stopClientAtScopeEnd();
  client->subscribe(3, [&](InputParser&) {
    set = client->setTopic(true, {"a"}, 1, 8);
    removed = client->removeTopic(true, 8);
  });
  sendPacket({3});
  ASSERT_TRUE(eventually([&] { return removed != -100; }));
  EXPECT_EQ(set, 8);
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(records.count("RTDE send TIMEOUT"), 0);
  ASSERT_TRUE(waitFrames(2, 100));
  auto sent = frames(100);
  EXPECT_EQ(sent[0]["value"][1]["frequency"], 1.0);
  EXPECT_EQ(sent[1]["value"][1]["frequency"], 0.0);
  EXPECT_EQ(client->getRegisteredInputRecipe().count(8), 0u);
}

TEST_F(RtdeTopics, DisconnectEmptiesTheRegistry) {
  connectAndLogin();
  ASSERT_EQ(client->setTopic(true, {"a"}, 1, 3), 3);
  ASSERT_EQ(client->setTopic(false, {"a"}, 1, 3), 3);
  ASSERT_EQ(client->disconnect(), 0);
  EXPECT_TRUE(client->getRegisteredInputRecipe().empty());
  EXPECT_TRUE(client->getRegisteredOutputRecipe().empty());
  connectAndLogin();
  EXPECT_EQ(client->setTopic(true, {"a"}, 1, 3), 3);
  EXPECT_EQ(client->setTopic(false, {"a"}, 1, 3), 3);
}

// A lost connection keeps its topics and subscriptions for a reconnect;
// disconnect() lets them go, without a record (there is nothing to close).
TEST_F(RtdeTopics, DisconnectAfterALostConnectionEmptiesTheRegistry) {
  connectAndLogin();
  ASSERT_EQ(client->setTopic(false, {"a"}, 1, 3), 3);
  std::atomic<int> got{0};
  auto stop = stopClientAtScopeEnd();
  client->subscribe(3, [&](InputParser&) { ++got; });
  sim.command({{"cmd", "rst"}});
  ASSERT_TRUE(eventually([&] { return !client->hasConnected(); }));
  EXPECT_EQ(client->getRegisteredOutputRecipe().size(), 1u);
  EXPECT_EQ(client->disconnect(), 0);
  EXPECT_EQ(records.count("RTDE client disconnect"), 0);
  EXPECT_TRUE(client->getRegisteredOutputRecipe().empty());
  EXPECT_EQ(client->getProtocolVersion(), -1);
  const int seen = got;  // the first connection streamed the topic
  // The subscription went with it: a new connection's packets of chanel 3
  // reach no one (the packet of chanel 4 behind them shows they were read).
  connectAndLogin();
  EXPECT_EQ(client->setTopic(false, {"a"}, 1, 3), 3);
  std::atomic<int> behind{0};
  client->subscribe(4, [&](InputParser&) { ++behind; });
  sim.command({{"cmd", "rtde_packet"}, {"value", {3, 1.0}}});
  sim.command({{"cmd", "rtde_packet"}, {"value", {4, 1.0}}});
  ASSERT_TRUE(eventually([&] { return behind == 1; }));
  EXPECT_EQ(got, seen);
}

TEST_F(RtdeTopics, RobotServicePattern) {
  connectAndLogin();
  std::atomic<int> state{0}, messages{0};
  const int a = client->setTopic(false, kNine, 50, 0);
  const int b = client->setTopic(false, {"R1_message"}, 200, 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  auto stop = stopClientAtScopeEnd();
  client->subscribe(a, [&](InputParser& p) {
    for (int i = 0; i < 7; ++i) EXPECT_EQ(p.popVectorDouble().size(), 6u);
    EXPECT_EQ(p.popRobotModeType(), kesh::common_interface::RobotModeType::Running);
    EXPECT_EQ(p.popSafetyModeType(), kesh::common_interface::SafetyModeType::Normal);
    ++state;
  });
  client->subscribe(b, [&](InputParser& p) {
    auto m = p.popRobotMsgVector();
    if (m.size() == 1 && m[0].source == "sim") ++messages;
  });
  EXPECT_TRUE(eventually([&] { return state > 10 && messages > 40; }, std::chrono::seconds(20)));
  EXPECT_EQ(records.count("RTDE type_error"), 0);
}

TEST_F(RtdeTopics, KeepAliveWhenSilent) {
  connectAndLogin();
  ASSERT_TRUE(eventually(
      [&] {
        return sim.command({{"cmd", "rtde_pings"}})["pings"].size() >= 3;
      },
      std::chrono::seconds(8)));
  auto pings = sim.command({{"cmd", "rtde_pings"}})["pings"];
  // Times are since the simulator accepted, which is just before login.
  EXPECT_GE(pings[0].get<double>(), 2.0);
  EXPECT_LE(pings[0].get<double>(), 4.0);
  for (size_t i = 1; i < pings.size(); ++i) {
    const double gap = pings[i].get<double>() - pings[i - 1].get<double>();
    EXPECT_GT(gap, 0.5);
    EXPECT_LT(gap, 2.0);
  }
  auto stats = sim.command({{"cmd", "rtde_stats"}});
  EXPECT_EQ(stats["frames"], 0);  // raw, not framed
  EXPECT_EQ(stats["dropped"], 0);
  EXPECT_EQ(sim.command({{"cmd", "rtde_bytes"}})["reads"][0]["hex"], "5f5f70696e675f5f00");
}

TEST_F(RtdeTopics, NoKeepAliveWhileDataFlows) {
  connectAndLogin();
  std::atomic<int> got{0};
  auto stop = stopClientAtScopeEnd();
  client->subscribe(3, [&](InputParser&) { ++got; });
  sim.command({{"cmd", "rtde_stream"}, {"chanel", 3}, {"hz", 10}, {"count", 50}});
  ASSERT_TRUE(eventually([&] { return got == 50; }, std::chrono::seconds(8)));
  EXPECT_TRUE(sim.command({{"cmd", "rtde_pings"}})["pings"].empty());
}

// The end of the stream ends the connection at once, as a lost one (the
// keep-alive need not find it): its topics stay until disconnect, which
// lets them go without a record.
TEST_F(RtdeTopics, AClosedPeerEndsTheConnection) {
  connectAndLogin();
  ASSERT_EQ(client->setTopic(false, {"a"}, 1, 3), 3);
  sim.command({{"cmd", "close"}});
  ASSERT_TRUE(
      eventually([&] { return records.count("RTDE client recv package failed: End of file") == 1; },
                 std::chrono::seconds(7)));
  EXPECT_FALSE(client->hasLogined());
  EXPECT_FALSE(client->hasConnected());
  EXPECT_EQ(client->getRegisteredOutputRecipe().size(), 1u);
  EXPECT_EQ(client->disconnect(), 0);
  EXPECT_TRUE(client->getRegisteredOutputRecipe().empty());
  EXPECT_EQ(records.count("RTDE client disconnect"), 0);
}

// A program that subscribes, removes its topic and disconnects while the
// controller streams writes no Error record: the packets and the read its
// own calls leave on the way are no failure.
TEST_F(RtdeTopics, RemoveTopicAndDisconnectWriteNoError) {
  std::atomic<int> got{0};
  auto stop = stopClientAtScopeEnd();
  for (int run = 0; run < 8; ++run) {
    SCOPED_TRACE(run);
    connectAndLogin();
    const int ch = client->setTopic(false, {"a"}, 500, 0);
    ASSERT_GE(ch, 0);
    got = 0;
    client->subscribe(ch, [&](InputParser&) { ++got; });
    ASSERT_TRUE(eventually([&] { return got > 5; }));
    EXPECT_EQ(client->removeTopic(false, ch), 0);
    EXPECT_EQ(client->disconnect(), 0);
  }
  client.reset();  // the thread has run everything it was left
  for (const auto& r : records.snapshot()) EXPECT_GT(r.level, 1) << r.text;
}

TEST_F(RtdeTopics, SlowWatchdogWarnsOfAShortfall) {
  connectAndLogin();
  ASSERT_EQ(client->setTopic(false, {"a"}, 50, 7), 7);
  ASSERT_EQ(client->setTopic(false, {"b"}, 50, 8), 8);
  ASSERT_TRUE(waitFrames(2, 100));
  sim.command({{"cmd", "rtde_stop_streams"}});  // fed below at other rates
  client->subscribe(7, [](InputParser&) {});
  client->subscribe(8, [](InputParser&) {});
  sim.command({{"cmd", "rtde_stream"}, {"chanel", 7}, {"hz", 30}, {"count", 400}});
  sim.command({{"cmd", "rtde_stream"}, {"chanel", 8}, {"hz", 60}, {"count", 800}});
  const std::regex warning(
      R"(^The chanel (\d+) of RTDE received \d+ packages less than 250 in 5 seconds$)");
  auto warned = [&](const std::string& chanel) {
    int n = 0;
    std::smatch m;
    for (auto& t : records.texts()) n += std::regex_match(t, m, warning) && m[1] == chanel;
    return n;
  };
  // The first run may see a partial period; compare from after it.
  ASSERT_TRUE(eventually([&] { return warned("7") >= 1; }, std::chrono::seconds(7)));
  const int early8 = warned("8");
  std::this_thread::sleep_for(std::chrono::seconds(6));
  EXPECT_GE(warned("7"), 2);
  EXPECT_EQ(warned("8"), early8);
}

}  // namespace test_rtde_topics
