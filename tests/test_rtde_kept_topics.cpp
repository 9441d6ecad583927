// Real-time topics kept over a lost connection, against two controllers: the
// simulator resetting the connection (it also shows which topic requests it
// read) and a simulator killed and started again on the same ports. A kept
// topic is known by its direction and names: the program setting up again
// finds it on its chanel, a different topic never takes that chanel, and
// repeated losses neither duplicate a topic nor use the chanels up.
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "src/connector_rtde_tcp/connector_rtde_tcp.h"
#include "src/connector_rtde_tcp/rtde_client.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/rtde_peer.h"
#include "tests/support/rtde_support.h"
#include "tests/support/script_support.h"
#include "tests/support/sim_process.h"

namespace test_rtde_kept_topics {

namespace {

using kesh::common_interface::RtdeRecipe;
using kesh::vorn_sdk::InputParser;
using kesh::vorn_sdk::OutputBuilder;
using kesh::vorn_sdk::RtdeClient;
using kesh::vorn_sdk::rtde::AsioTcp;
using nlohmann::json;
using zudiro_test::eventually;
using zudiro_test::LoopbackPeer;
using zudiro_test::Records;
using zudiro_test::secondsSince;
using zudiro_test::SimProcess;
using zudiro_test::WaitList;
using Clock = std::chrono::steady_clock;
using Names = std::vector<std::string>;

// Names both controllers' tables carry.
const Names kQ{"R1_actual_q"};
const Names kQd{"R1_actual_qd"};
const Names kBoth{"R1_actual_q", "R1_actual_qd"};
const Names kX{"input_double"};
const Names kY{"input_text"};

struct Topic {
  bool to_server;
  Names names;
  double hz;
  int chanel;  // the wished-for one; in an expectation, the one it holds
};

json requestOf(const Topic& t) {
  return json::array({100,
                      {{"chanel", t.chanel},
                       {"frequency", t.hz},
                       {"segments", t.names},
                       {"to_server", t.to_server},
                       {"trigger", 0}}});
}

// The controller the client loses and finds again.
class Controller {
 public:
  virtual ~Controller() = default;
  virtual int port() const = 0;
  // Ends the client's connection, the controller's doing; the next connect
  // finds it again.
  virtual void lose() = 0;
  // Until up(), a connect fails: refused, or raising for a table whose
  // "protocol" is a number.
  virtual void down() = 0;
  virtual void up() = 0;
  // The topic requests its latest connection read before the client's mark
  // (a packet on chanel 9); null when this controller cannot tell.
  virtual json requestsBeforeMark() { return nullptr; }
};

class ResettingSim : public Controller {
 public:
  int port() const override { return sim_.rtdePort(); }
  void lose() override { sim_.command({{"cmd", "rst"}, {"side", "rtde"}}); }
  void down() override {
    sim_.command({{"cmd", "rtde_table"},
                  {"table", {{"protocol", 1}, {"version", 2}, {"input", {}}, {"output", {}}}}});
  }
  void up() override { sim_.command({{"cmd", "rtde_table"}}); }
  json requestsBeforeMark() override {
    sim_.command({{"cmd", "rtde_wait_frames"}, {"n", 1}, {"chanel", 9}});
    json asked = json::array();
    const json frames = sim_.command({{"cmd", "rtde_frames"}})["frames"];
    for (const auto& f : frames) {
      const json& v = f["value"];
      if (v == json::array({9})) break;
      if (v.is_array() && !v.empty() && v.front() == 100) asked.push_back(v);
    }
    return asked;
  }

 private:
  SimProcess sim_;
};

class RestartedSim : public Controller {
 public:
  RestartedSim() : sim_(start("0")), base_(sim_->basePort()) {}
  int port() const override { return base_ + 10; }
  void lose() override {
    down();
    up();
  }
  void down() override { sim_.reset(); }
  void up() override { sim_ = start(std::to_string(base_)); }

 private:
  static std::unique_ptr<SimProcess> start(const std::string& base) {
    return std::make_unique<SimProcess>(std::vector<std::string>{"--serve", "--base", base});
  }
  std::unique_ptr<SimProcess> sim_;
  int base_;
};

enum class Kind { resetting, restarted };

std::unique_ptr<Controller> controllerOf(Kind kind) {
  if (kind == Kind::resetting) return std::make_unique<ResettingSim>();
  return std::make_unique<RestartedSim>();
}

// What one output topic's subscriber got: the chanel and the number of
// names of each packet.
class Arrivals {
 public:
  void got(int chanel, int names) { list_.push({chanel, names}); }
  // Counts from now on.
  void mark() { from_ = list_.items().size(); }
  bool waitSinceMark(std::size_t n) { return list_.waitCount(from_ + n, std::chrono::seconds(5)); }
  std::set<std::pair<int, int>> sinceMark() {
    const auto all = list_.items();
    return {all.begin() + static_cast<std::ptrdiff_t>(from_), all.end()};
  }

 private:
  WaitList<std::pair<int, int>> list_;
  std::size_t from_ = 0;
};

// A client as a program uses it: a subscriber per output topic, the
// packets it got noted by topic.
class Program {
 public:
  explicit Program(Controller& controller) : controller_(controller) {
    client.setLogHandler(records.handler());
  }

  void connectAndLogin() {
    ASSERT_EQ(client.connect("127.0.0.1", controller_.port()), 0);
    ASSERT_EQ(client.login("u", "p"), 0);
  }
  void lose() {
    controller_.lose();
    ASSERT_TRUE(eventually([&] { return !client.hasConnected(); }));
  }
  // setTopic, and a subscriber on the chanel it answers for an output topic.
  int set(const Topic& t) {
    const int chanel = client.setTopic(t.to_server, t.names, t.hz, t.chanel);
    if (!t.to_server && chanel >= 0) {
      Arrivals& a = arrivals(t.names);
      client.subscribe(chanel, [&a, chanel](InputParser& p) {
        int names = 0;
        while (!p.popVectorDouble().empty()) ++names;
        a.got(chanel, names);
      });
    }
    return chanel;
  }
  Arrivals& arrivals(const Names& names) {
    auto& a = arrivals_[names];
    if (!a) a = std::make_unique<Arrivals>();
    return *a;
  }
  int mark() {
    return client.publish(9, [](OutputBuilder&) {});
  }
  // The registered topics, each as its direction, names, frequency and chanel.
  std::vector<json> registry() {
    std::vector<json> out;
    for (const auto& topics :
         {client.getRegisteredInputRecipe(), client.getRegisteredOutputRecipe()})
      for (const auto& t : topics)
        out.push_back(
            requestOf({t.second.to_server, t.second.segments, t.second.frequency, t.first}));
    std::sort(out.begin(), out.end());
    return out;
  }

  // Declared before the client, which calls into them until it is gone.
  Records records;

 private:
  std::map<Names, std::unique_ptr<Arrivals>> arrivals_;
  Controller& controller_;

 public:
  RtdeClient client;
};

struct Row {
  const char* name;
  std::vector<Topic> before;  // set before the first loss
  std::vector<int> before_answers;
  int losses;
  std::vector<Topic> again;  // set again after every loss
  std::vector<int> again_answers;
  std::vector<Topic> asked;  // what the controller reads after every loss, in order
  std::vector<Topic> held;   // the registry at the end
};

const Row kRows[] = {
    {"SameTopicOnAnotherChanel",
     {{false, kQ, 50, 0}},
     {0},
     1,
     {{false, kQ, 50, 7}},
     {0},
     {{false, kQ, 50, 0}},
     {{false, kQ, 50, 0}}},
    {"OtherOutputOnAKeptChanel",
     {{false, kQ, 50, 0}},
     {0},
     1,
     {{false, kBoth, 50, 0}},
     {1},
     {{false, kQ, 50, 0}, {false, kBoth, 50, 1}},
     {{false, kQ, 50, 0}, {false, kBoth, 50, 1}}},
    {"OtherInputOnAKeptChanel",
     {{true, kX, 50, 0}},
     {0},
     1,
     {{true, kY, 50, 0}},
     {1},
     {{true, kX, 50, 0}, {true, kY, 50, 1}},
     {{true, kX, 50, 0}, {true, kY, 50, 1}}},
    {"TwoTopicsWishingOneChanelSetAgain",
     {{false, kQ, 50, 0}, {false, kQd, 50, 0}},
     {0, 1},
     3,
     {{false, kQ, 50, 0}, {false, kQd, 50, 0}},
     {0, 1},
     {{false, kQ, 50, 0}, {false, kQd, 50, 1}},
     {{false, kQ, 50, 0}, {false, kQd, 50, 1}}},
    {"FrequencyChangeOnAnotherChanel",
     {{false, kQ, 50, 0}},
     {0},
     1,
     {{false, kQ, 10, 3}},
     {0},
     {{false, kQ, 50, 0}, {false, kQ, 10, 0}},
     {{false, kQ, 10, 0}}},
};

std::string kindName(Kind kind) { return kind == Kind::resetting ? "Resetting" : "Restarted"; }
void PrintTo(Kind kind, std::ostream* out) { *out << kindName(kind); }
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class KeptTopics : public ::testing::TestWithParam<std::tuple<Kind, Row>> {};

TEST_P(KeptTopics, AreFoundByTheirNames) {
  const Row& row = std::get<1>(GetParam());
  auto controller = controllerOf(std::get<0>(GetParam()));
  Program program(*controller);
  ASSERT_NO_FATAL_FAILURE(program.connectAndLogin());
  std::vector<int> answers;
  for (const Topic& t : row.before) answers.push_back(program.set(t));
  ASSERT_EQ(answers, row.before_answers);

  std::vector<json> asked;
  for (const Topic& t : row.asked) asked.push_back(requestOf(t));
  for (int loss = 0; loss < row.losses; ++loss) {
    SCOPED_TRACE("loss " + std::to_string(loss + 1));
    ASSERT_NO_FATAL_FAILURE(program.lose());
    ASSERT_NO_FATAL_FAILURE(program.connectAndLogin());
    answers.clear();
    for (const Topic& t : row.again) answers.push_back(program.set(t));
    EXPECT_EQ(answers, row.again_answers);
    ASSERT_EQ(program.mark(), 0);
    const json read = controller->requestsBeforeMark();
    if (!read.is_null()) {
      EXPECT_EQ(read, json(asked));
    }
  }

  std::vector<json> held;
  for (const Topic& t : row.held) held.push_back(requestOf(t));
  std::sort(held.begin(), held.end());
  EXPECT_EQ(program.registry(), held);
  // Each output topic's packets reach its own subscriber, on its one
  // chanel, with its names: once each, never another topic's.
  for (const Topic& t : row.held) {
    if (t.to_server) continue;
    Arrivals& a = program.arrivals(t.names);
    a.mark();
    EXPECT_TRUE(a.waitSinceMark(5)) << ::testing::PrintToString(t.names);
    std::set<std::pair<int, int>> expected{{t.chanel, static_cast<int>(t.names.size())}};
    EXPECT_EQ(a.sinceMark(), expected) << ::testing::PrintToString(t.names);
  }
  EXPECT_EQ(program.records.count("setTopic: Run out"), 0);
  EXPECT_EQ(program.records.count("RTDE client login FAILED"), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptTopics,
                         ::testing::Combine(::testing::Values(Kind::resetting, Kind::restarted),
                                            ::testing::ValuesIn(kRows)),
                         [](const ::testing::TestParamInfo<std::tuple<Kind, Row>>& info) {
                           return kindName(std::get<0>(info.param)) + std::get<1>(info.param).name;
                         });

class KeptTopicsForgotten : public ::testing::TestWithParam<Kind> {};

// disconnect() after a reconnect that failed forgets everything the loss
// kept: the next controller is asked for nothing and the old subscriber
// hears nothing of it.
TEST_P(KeptTopicsForgotten, ByDisconnectAfterAFailedReconnect) {
  auto controller = controllerOf(GetParam());
  Program program(*controller);
  ASSERT_NO_FATAL_FAILURE(program.connectAndLogin());
  ASSERT_EQ(program.set({false, kQ, 50, 0}), 0);
  ASSERT_EQ(program.set({true, kX, 50, 0}), 0);
  Arrivals& old = program.arrivals(kQ);
  ASSERT_TRUE(old.waitSinceMark(1));
  ASSERT_NO_FATAL_FAILURE(program.lose());

  controller->down();
  RtdeClient& client = program.client;
  if (GetParam() == Kind::resetting) {
    EXPECT_THROW(client.connect("127.0.0.1", controller->port()), std::exception);
  } else {
    EXPECT_EQ(client.connect("127.0.0.1", controller->port()), -1);
  }
  EXPECT_EQ(client.getRegisteredOutputRecipe().size(), 1u) << "kept over a failed connect";
  EXPECT_EQ(client.disconnect(), 0);
  EXPECT_TRUE(client.getRegisteredInputRecipe().empty());
  EXPECT_TRUE(client.getRegisteredOutputRecipe().empty());
  EXPECT_EQ(client.getProtocolVersion(), -1);
  EXPECT_TRUE(client.getInputMaps().empty());
  EXPECT_TRUE(client.getOutputMaps().empty());

  controller->up();
  ASSERT_NO_FATAL_FAILURE(program.connectAndLogin());
  ASSERT_EQ(program.mark(), 0);
  const json read = controller->requestsBeforeMark();
  if (!read.is_null()) {
    EXPECT_EQ(read, json::array());
  }
  // The same topic, set anew: its packets find no subscriber.
  old.mark();
  ASSERT_EQ(client.setTopic(false, kQ, 50, 0), 0);
  EXPECT_TRUE(program.records.waitFor("Cannot find chanel 0: "));
  EXPECT_TRUE(old.sinceMark().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptTopicsForgotten,
                         ::testing::Values(Kind::resetting, Kind::restarted),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           return kindName(info.param);
                         });

// A table of 100 input and 100 output names of 1000 characters.
json longTable() {
  json input = json::object(), output = json::object();
  for (int i = 0; i < 100; ++i) {
    const std::string tail = std::string(996, 'x') + std::to_string(1000 + i).substr(1);
    input["i" + tail] = i;
    output["o" + tail] = i;
  }
  return {{"protocol", "rtde"}, {"version", 2}, {"input", input}, {"output", output}};
}

// Topic k of a direction: 30 of its names (30 KB a request), so that 200
// requests fill the socket buffers of a controller that stops reading.
Names namesOf(const json& table, bool to_server, int k) {
  std::vector<std::string> all;
  for (const auto& item : table[to_server ? "input" : "output"].items()) all.push_back(item.key());
  Names names;
  for (int i = 0; i < 30; ++i) names.push_back(all[static_cast<std::size_t>(k + i) % all.size()]);
  return names;
}

// 200 topics kept over a loss, then a controller that reads nothing after
// its table: the login's requests stop within one send time-out, or at once
// when disconnect() comes, and the topics left stay kept.
class StalledController : public ::testing::Test {
 protected:
  void SetUp() override {
    tcp->setLogHandler(records.handler());
    AsioTcp::start(tcp);
    sim.command({{"cmd", "rtde_autostream"}, {"on", false}});
    sim.command({{"cmd", "rtde_table"}, {"table", table}});
    ASSERT_EQ(tcp->connect("127.0.0.1", sim.rtdePort()), 0);
    ASSERT_EQ(tcp->login(), 0);
    for (const bool to_server : {true, false})
      for (int k = 0; k < 100; ++k)
        ASSERT_EQ(tcp->setTopic(to_server, namesOf(table, to_server, k), 10, k), k);
    // Logged out first, so that the probe finds the loss, without a record.
    ASSERT_EQ(tcp->logout(), 0);
    ASSERT_TRUE(records.waitFor("Pause RTDE polling..."));
    sim.command({{"cmd", "rst"}, {"side", "rtde"}});
    ASSERT_TRUE(eventually([&] { return !tcp->hasConnected(); }));
    records.clear();
  }
  void TearDown() override { tcp->shutdown(); }

  // How many topics a login's Error record says were not asked for; -1
  // when there is no such record.
  int notAsked() {
    const std::regex failed("RTDE client login FAILED: (\\d+) kept topics not asked for");
    int n = -1;
    for (const auto& r : records.snapshot()) {
      std::smatch m;
      if (r.level == 1 && std::regex_match(r.text, m, failed)) n = std::stoi(m[1]);
    }
    return n;
  }
  std::size_t kept() {
    return tcp->getRegisteredInputRecipe().size() + tcp->getRegisteredOutputRecipe().size();
  }

  json table = longTable();
  SimProcess sim;
  Records records;
  std::shared_ptr<AsioTcp> tcp = std::make_shared<AsioTcp>();
  // Takes the table, then reads nothing; a small receive buffer fills soon.
  std::unique_ptr<LoopbackPeer> stalled = std::make_unique<LoopbackPeer>(
      std::vector<LoopbackPeer::Step>{LoopbackPeer::write(table.dump() + "\n\n"),
                                      LoopbackPeer::waitClosed(30000)},
      4096);
};

TEST_F(StalledController, LoginFailsWithinOneSendTimeOutAndKeepsTheRest) {
  ASSERT_EQ(tcp->connect("127.0.0.1", stalled->port()), 0);
  const auto t0 = Clock::now();
  EXPECT_EQ(tcp->login(), -1);
  EXPECT_LT(secondsSince(t0), 2.5) << "the login's bound is 1 s, its requests' 100 ms";
  EXPECT_FALSE(tcp->hasLogined());
  const int left = notAsked();
  EXPECT_GT(left, 0);
  EXPECT_LT(left, 200);
  EXPECT_EQ(kept(), 200u);
  ASSERT_EQ(tcp->disconnect(), 0);
  EXPECT_EQ(kept(), 0u) << "disconnect() forgets them";
}

TEST_F(StalledController, TheRestComeBackAtTheNextConnect) {
  ASSERT_EQ(tcp->connect("127.0.0.1", stalled->port()), 0);
  EXPECT_EQ(tcp->login(), -1);
  ASSERT_GT(notAsked(), 0);
  // The stalled controller goes away: a loss, not the user's disconnect.
  stalled.reset();
  ASSERT_TRUE(eventually([&] { return !tcp->hasConnected(); }));
  ASSERT_EQ(tcp->connect("127.0.0.1", sim.rtdePort()), 0);
  EXPECT_EQ(tcp->login(), 0);
  ASSERT_EQ(tcp->publish(9, [](OutputBuilder&) {}), 0);
  sim.command({{"cmd", "rtde_wait_frames"}, {"n", 1}, {"chanel", 9}});
  EXPECT_EQ(sim.command({{"cmd", "rtde_frames"}, {"chanel", 100}})["frames"].size(), 200u);
}

TEST_F(StalledController, DisconnectEndsTheLoginAtOnce) {
  tcp->setSendWait(std::chrono::seconds(20));
  ASSERT_EQ(tcp->connect("127.0.0.1", stalled->port()), 0);
  std::atomic<int> login{1};
  std::atomic<double> login_ended{0};
  const auto t0 = Clock::now();
  std::thread loginThread([&] {
    login = tcp->login();
    login_ended = secondsSince(t0);
  });
  // A request waits for the socket.
  ASSERT_TRUE(eventually([&] { return tcp->queuedWriteBytes() > 0; }, std::chrono::seconds(10)));
  const double cut = secondsSince(t0);
  auto disconnected = std::async(std::launch::async, [&] { return tcp->disconnect(); });
  const bool prompt = disconnected.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
  EXPECT_TRUE(prompt) << "disconnect() waited for the login";
  // The controller going away ends the writes, so that the test ends.
  if (!prompt) stalled.reset();
  EXPECT_EQ(disconnected.get(), 0);
  loginThread.join();
  EXPECT_EQ(login, -1);
  EXPECT_LT(login_ended - cut, 1.0);
  EXPECT_EQ(kept(), 0u);
  for (const auto& r : records.snapshot()) EXPECT_NE(r.level, 1) << r.text;
}

}  // namespace

}  // namespace test_rtde_kept_topics
