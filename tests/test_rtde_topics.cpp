// Topics on control chanel 100, the keep-alive and the receive watchdog.
#include <atomic>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "src/connector_rtde_tcp/connector_rtde_tcp.h"
#include "tests/support/rtde_support.h"
#include "tests/support/script_support.h"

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
using zudiro_test::WaitList;
using Clock = std::chrono::steady_clock;

namespace {

std::string hexOf(const std::string& spaced) {
  std::string out;
  for (char c : spaced)
    if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The simulator's sender numbers its packets: value n of a float segment is
// n * 0.5. The first `count` values, each once.
std::vector<double> firstValues(std::size_t count) {
  std::vector<double> v;
  for (std::size_t n = 0; n < count; ++n) v.push_back(n * 0.5);
  return v;
}

std::set<int> chanelsOf(const std::unordered_map<int, RtdeRecipe>& topics) {
  std::set<int> out;
  for (const auto& t : topics) out.insert(t.first);
  return out;
}

// The control packet asking for a topic.
json topicRequest(bool to_server, int chanel, double frequency, const std::string& name) {
  return json::array({100,
                      {{"chanel", chanel},
                       {"frequency", frequency},
                       {"segments", json::array({name})},
                       {"to_server", to_server},
                       {"trigger", 0}}});
}

// Topics to keep over a loss: an input on chanel 2 and outputs on 5 and 1
// (asked for in that order), the values of 1 and 5 collected.
void setTopicsToKeep(kesh::vorn_sdk::RtdeClient& client, WaitList<double>& one,
                     WaitList<double>& five) {
  ASSERT_EQ(client.setTopic(true, {"input_double"}, 10, 2), 2);
  ASSERT_EQ(client.setTopic(false, {"b"}, 50, 5), 5);
  ASSERT_EQ(client.setTopic(false, {"a"}, 50, 1), 1);
  client.subscribe(1, [&one](InputParser& p) { one.push(p.popDouble()); });
  client.subscribe(5, [&five](InputParser& p) { five.push(p.popDouble()); });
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

// The controller drops the connection (a restart): connect and login alone
// bring every kept topic back, asked for once each (inputs first, then
// outputs by chanel), and each kept subscriber receives every packet once.
TEST_F(RtdeTopics, KeptTopicsComeBackAfterTheControllerDrops) {
  const struct Row {
    const char* name;
    const char* drop;
  } rows[] = {{"reset", "rst"}, {"closed", "close"}};
  WaitList<double> seen[2][2];  // each row's values of chanels 1 and 5
  auto stop = stopClientAtScopeEnd();
  for (int r = 0; r < 2; ++r) {
    SCOPED_TRACE(rows[r].name);
    ASSERT_EQ(client->disconnect(), 0);
    // The first connection streams nothing: every numbered value comes from
    // the new connection's senders.
    sim.command({{"cmd", "rtde_autostream"}, {"on", false}});
    connectAndLogin();
    WaitList<double>& one = seen[r][0];
    WaitList<double>& five = seen[r][1];
    ASSERT_NO_FATAL_FAILURE(setTopicsToKeep(*client, one, five));
    sendPacket({1, -1.0});
    sendPacket({5, -1.0});
    ASSERT_TRUE(one.waitCount(1) && five.waitCount(1));
    sim.command({{"cmd", "rtde_autostream"}, {"on", true}});

    sim.command({{"cmd", rows[r].drop}, {"side", "rtde"}});
    ASSERT_TRUE(eventually([&] { return !client->hasConnected(); }));
    EXPECT_EQ(chanelsOf(client->getRegisteredInputRecipe()), std::set<int>{2});
    EXPECT_EQ(chanelsOf(client->getRegisteredOutputRecipe()), (std::set<int>{1, 5}));
    ASSERT_EQ(client->connect("127.0.0.1", sim.rtdePort()), 0);
    ASSERT_EQ(client->login("u", "p"), 0);

    // 25 packets of each at 50 Hz: half a second.
    ASSERT_TRUE(one.waitCount(26)) << one.items().size();
    ASSERT_TRUE(five.waitCount(26)) << five.items().size();
    for (WaitList<double>* list : {&one, &five}) {
      const auto got = list->items();
      EXPECT_EQ(got.front(), -1.0);
      EXPECT_EQ(std::vector<double>(got.begin() + 1, got.end()), firstValues(got.size() - 1));
    }
    ASSERT_TRUE(waitFrames(3, 100));
    EXPECT_EQ(frames(100).size(), 3u);
    json asked = json::array();
    for (const auto& f : frames(100)) asked.push_back(f["value"]);
    EXPECT_EQ(asked,
              json::array({topicRequest(true, 2, 10, "input_double"),
                           topicRequest(false, 1, 50, "a"), topicRequest(false, 5, 50, "b")}));
  }
}

// However often the connection is lost, the program's own setup after each
// loss gets the chanel it asks for: the kept topic holding it gives way.
TEST_F(RtdeTopics, RepeatedLossesNeverUseTheChanelsUp) {
  sim.command({{"cmd", "rtde_autostream"}, {"on", false}});
  connectAndLogin();
  ASSERT_EQ(client->setTopic(false, {"a"}, 50, 0), 0);
  constexpr int kLosses = 105;  // past the 100 chanels
  std::vector<int> answers, held;
  for (int i = 0; i < kLosses; ++i) {
    sim.command({{"cmd", "rst"}, {"side", "rtde"}});
    ASSERT_TRUE(eventually([&] { return !client->hasConnected(); })) << i;
    ASSERT_EQ(client->connect("127.0.0.1", sim.rtdePort()), 0) << i;
    ASSERT_EQ(client->login("u", "p"), 0) << i;
    answers.push_back(client->setTopic(false, {"a"}, 50, 0));
    held.push_back(static_cast<int>(client->getRegisteredOutputRecipe().size()));
  }
  EXPECT_EQ(answers, std::vector<int>(kLosses, 0));
  EXPECT_EQ(held, std::vector<int>(kLosses, 1));
  EXPECT_EQ(records.count("setTopic: Run out"), 0);
  // Set again since the loss, chanel 0 is the program's own: another topic
  // wishing for it gets the lowest free one.
  EXPECT_EQ(client->setTopic(false, {"b"}, 50, 0), 1);
  const auto topics = client->getRegisteredOutputRecipe();
  EXPECT_EQ(chanelsOf(topics), (std::set<int>{0, 1}));
  EXPECT_EQ(topics.at(0).segments, std::vector<std::string>{"a"});
}

// A kept topic whose name the new connection's table lacks is dropped at
// connect, with its record: its chanel is free again and its subscription
// gone. The other kept topics come back at login.
TEST_F(RtdeTopics, AKeptTopicTheNewTableLacksIsDropped) {
  const struct Row {
    const char* name;
    json input, output;  // the new connection's table
    bool to_server;      // the dropped topic
    int chanel;
    // A name of the new table no kept topic carries: its topic gets the
    // dropped topic's chanel, free again.
    std::string again;
    std::string record;
  } rows[] = {
      {"an output name",
       {{"input_double", 4}},
       {{"a", 0}, {"c", 2}},
       false,
       5,
       "c",
       "RTDE kept topic of chanel 5 dropped: Cannot find b in input/output map"},
      {"an input name",
       {{"input_text", 5}},
       {{"a", 0}, {"b", 1}},
       true,
       2,
       "input_text",
       "RTDE kept topic of chanel 2 dropped: Cannot find input_double in input/output map"},
  };
  sim.command({{"cmd", "rtde_autostream"}, {"on", false}});
  WaitList<double> seen[2][2];  // each row's values of chanels 1 and 5
  auto stop = stopClientAtScopeEnd();
  for (int r = 0; r < 2; ++r) {
    const Row& row = rows[r];
    SCOPED_TRACE(row.name);
    ASSERT_EQ(client->disconnect(), 0);
    sim.command({{"cmd", "rtde_table"}});  // the simulator's own table
    connectAndLogin();
    WaitList<double>& one = seen[r][0];
    WaitList<double>& five = seen[r][1];
    ASSERT_NO_FATAL_FAILURE(setTopicsToKeep(*client, one, five));

    sim.command(
        {{"cmd", "rtde_table"},
         {"table",
          {{"protocol", "rtde"}, {"version", 2}, {"input", row.input}, {"output", row.output}}}});
    sim.command({{"cmd", "rst"}, {"side", "rtde"}});
    ASSERT_TRUE(eventually([&] { return !client->hasConnected(); }));
    records.clear();
    ASSERT_EQ(client->connect("127.0.0.1", sim.rtdePort()), 0);
    std::vector<std::string> dropped;
    for (const auto& rec : records.snapshot()) {
      if (rec.text.rfind("RTDE kept topic", 0) != 0) continue;
      dropped.push_back(rec.text);
      EXPECT_EQ(rec.level, 1);
    }
    EXPECT_EQ(dropped, std::vector<std::string>{row.record});
    std::set<int> inputs{2}, outputs{1, 5};
    (row.to_server ? inputs : outputs).erase(row.chanel);
    EXPECT_EQ(chanelsOf(client->getRegisteredInputRecipe()), inputs);
    EXPECT_EQ(chanelsOf(client->getRegisteredOutputRecipe()), outputs);

    ASSERT_EQ(client->login("u", "p"), 0);
    json expected = json::array();
    if (inputs.count(2)) expected.push_back(topicRequest(true, 2, 10, "input_double"));
    expected.push_back(topicRequest(false, 1, 50, "a"));
    if (outputs.count(5)) expected.push_back(topicRequest(false, 5, 50, "b"));
    ASSERT_TRUE(waitFrames(static_cast<int>(expected.size()), 100));
    json asked = json::array();
    for (const auto& f : frames(100)) asked.push_back(f["value"]);
    EXPECT_EQ(asked, expected);

    // A packet of each output chanel, 1 last: a kept subscriber receives,
    // a dropped one's packet finds no subscriber.
    sendPacket({5, 7.0});
    sendPacket({1, 7.0});
    ASSERT_TRUE(one.waitCount(1));
    EXPECT_EQ(five.items().size(), outputs.count(5));
    EXPECT_EQ(records.count("Cannot find chanel 5: "), outputs.count(5) ? 0 : 1);

    EXPECT_EQ(client->setTopic(row.to_server, {row.again}, 10, row.chanel), row.chanel);
  }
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
