// A lost connection found by the channel itself, the same controller events
// on both channels that read on their own thread (real-time and script): the
// controller half-closes, resets, sends more than one message may hold, or
// the client's own write fails. Nobody asks (no hasConnected, no probe); the
// client must log itself out promptly, say why in exactly one Error record
// and record no disconnect (nobody disconnected). The real-time channel
// keeps its topics and subscriptions for the next connection.
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common_interface/json/peer_bounds.h"
#include "src/connector_rtde_tcp/rtde_client.h"
#include "src/connector_script_tcp/script_client.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/rpc_support.h"
#include "tests/support/rtde_peer.h"
#include "tests/support/rtde_support.h"
#include "tests/support/script_peer.h"
#include "tests/support/script_support.h"

namespace test_connection_loss {

namespace {

using kesh::vorn_sdk::InputParser;
using kesh::vorn_sdk::kMaxPeerMessageBytes;
using kesh::vorn_sdk::OutputBuilder;
using kesh::vorn_sdk::RtdeClient;
using kesh::vorn_sdk::ScriptClient;
using nlohmann::json;
using zudiro_test::cborFrame;
using zudiro_test::eventually;
using zudiro_test::frameHeader;
using zudiro_test::loginMark;
using zudiro_test::LoopbackPeer;
using zudiro_test::Records;
using zudiro_test::rtdeTable;
using zudiro_test::WaitList;
using zudiro_test::script_peer::blanks;
using zudiro_test::script_peer::errorEvent;
using zudiro_test::script_peer::establishedTo;
using zudiro_test::script_peer::kEnd;
using Steps = std::vector<LoopbackPeer::Step>;

// How long the client may take to find the loss by itself. The aim is
// 200 ms; this leaves room for a sanitizer tree on a loaded machine and
// still fails a loss found only on a later tick (the keep-alive's is 1 s) or
// by the next call.
constexpr auto kFound = std::chrono::milliseconds(500);
// The same after an over-long message: when the controller has written its
// last byte, megabytes of it still wait in the socket buffers for the client
// to read (slow in a sanitizer tree).
constexpr auto kFoundAfterBulk = std::chrono::milliseconds(3000);

enum class Side { realTime, script };
enum class Event { halfClose, reset, overLong, failedWrite };

struct Row {
  Side side;
  Event event;
  const char* error;  // how the one Error record begins
};

// What the client's callback got, on the client's thread. The first
// delivery can be held there, so that the client reads nothing more until
// released.
class Deliveries {
 public:
  void holdFirst() { hold_ = true; }
  void got(const std::string& text) {
    list_.push(text);
    if (hold_.exchange(false)) {
      held_.set_value();
      released_.wait_for(std::chrono::seconds(10));
    }
  }
  bool waitHeld() {
    return held_future_.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  }
  void release() {
    std::call_once(release_once_, [this] { release_.set_value(); });
  }
  bool waitCount(std::size_t n) { return list_.waitCount(n, std::chrono::seconds(3)); }
  std::vector<std::string> items() { return list_.items(); }

 private:
  WaitList<std::string> list_;
  std::atomic<bool> hold_{false};
  std::promise<void> held_;
  std::future<void> held_future_ = held_.get_future();
  std::promise<void> release_;
  std::shared_future<void> released_ = release_.get_future().share();
  std::once_flag release_once_;
};

// One channel as the rows drive it: its client, and the controller's side
// of the exchange around the event.
class Channel {
 public:
  virtual ~Channel() = default;
  // The controller's steps before it reads anything (the real-time table).
  virtual Steps opening() const = 0;
  // The client's first message once logged in, as the controller reads it.
  virtual std::string helloBytes() const = 0;
  // The controller's answer, which reaches the client's callback as
  // delivered(n).
  virtual std::string answer(int n) const = 0;
  virtual std::string delivered(int n) const = 0;
  // More than one message may hold, never ended.
  virtual Steps overLong() const = 0;
  // The beginning of a message the controller never finishes: it delivers
  // nothing.
  virtual std::string unfinished() const = 0;
  // The client's mark, as the controller reads it.
  virtual std::string markBytes() const = 0;

  virtual int connect(int port) = 0;
  virtual int login() = 0;
  // Sends the first message (after whatever the callback needs first).
  virtual bool hello() = 0;
  // Writes the mark: 0 once written.
  virtual int mark() = 0;
  virtual bool logined() = 0;
  // What the client keeps for the next connection besides its callbacks.
  virtual void expectKept() {}
};

class RealTime : public Channel {
 public:
  RealTime(Records& records, Deliveries& deliveries) : deliveries_(deliveries) {
    client_.setLogHandler(records.handler());
  }
  Steps opening() const override { return {LoopbackPeer::write(rtdeTable())}; }
  std::string helloBytes() const override { return cborFrame({100, topic()}); }
  std::string answer(int n) const override { return cborFrame({3, double(n)}); }
  std::string delivered(int n) const override { return json(double(n)).dump(); }
  // A type-1 header declaring one byte more than a real-time packet holds.
  Steps overLong() const override { return {LoopbackPeer::write(frameHeader(1, 65536))}; }
  std::string unfinished() const override { return "SOF"; }
  std::string markBytes() const override { return loginMark(); }

  int connect(int port) override { return client_.connect("127.0.0.1", port); }
  int login() override { return client_.login("u", "p"); }
  bool hello() override {
    // Subscribed first: the controller answers the topic request at once.
    return client_.subscribe(
               3, [this](InputParser& p) { deliveries_.got(json(p.popDouble()).dump()); }) == 0 &&
           client_.setTopic(false, {"b"}, 1, 3) == 3;
  }
  int mark() override {
    return client_.publish(9, [](OutputBuilder&) {});
  }
  bool logined() override { return client_.hasLogined(); }
  void expectKept() override {
    const auto topics = client_.getRegisteredOutputRecipe();
    ASSERT_EQ(topics.size(), 1u);
    ASSERT_EQ(topics.count(3), 1u);
    EXPECT_EQ(json(topics.at(3)), topic());
  }

 private:
  // The topic of "b" on chanel 3 at 1 Hz, as its request carries it.
  static json topic() {
    return {{"chanel", 3},
            {"frequency", 1.0},
            {"segments", json::array({"b"})},
            {"to_server", false},
            {"trigger", 0}};
  }

  Deliveries& deliveries_;
  RtdeClient client_;
};

class Script : public Channel {
 public:
  Script(Records& records, Deliveries& deliveries) {
    client_.setLogHandler(records.handler());
    client_.subscribeScriptError2(
        [&deliveries](const std::string& data, const std::string&) { deliveries.got(data); });
  }
  Steps opening() const override { return {}; }
  std::string helloBytes() const override { return "hello" + kEnd; }
  std::string answer(int n) const override { return errorEvent(std::to_string(n)) + kEnd; }
  std::string delivered(int n) const override { return std::to_string(n); }
  // White space one byte past the batch bound, without a terminator.
  Steps overLong() const override { return blanks(kMaxPeerMessageBytes + 1); }
  std::string unfinished() const override { return "{"; }
  std::string markBytes() const override { return "mark" + kEnd; }

  int connect(int port) override { return client_.connect("127.0.0.1", port); }
  int login() override { return client_.login("u", "p"); }
  bool hello() override { return client_.sendString("hello") == 0; }
  int mark() override { return client_.sendString("mark"); }
  bool logined() override { return client_.hasLogined(); }

 private:
  ScriptClient client_;
};

const Row kRows[] = {
    {Side::realTime, Event::halfClose, "RTDE client recv package failed: End of file"},
    {Side::realTime, Event::reset, "RTDE client recv package failed: Connection reset by peer"},
    {Side::realTime, Event::overLong,
     "RTDE client recv package failed: frame length 65536 exceeds 65535"},
    {Side::realTime, Event::failedWrite, "RTDE send failed: "},
    {Side::script, Event::halfClose, "Script Tcp client recv package failed: End of file"},
    {Side::script, Event::reset, "Script Tcp client recv package failed: Connection reset by peer"},
    {Side::script, Event::overLong,
     "Script Tcp client recv package failed: batch exceeds 67108864 bytes without terminator"},
    {Side::script, Event::failedWrite, "SCRIPT Tcp client write FAILED: "},
};

std::string nameOf(const Row& row) {
  static const char* const kEvents[] = {"HalfClose", "Reset", "OverLong", "FailedWrite"};
  return std::string(row.side == Side::realTime ? "RealTime" : "Script") +
         kEvents[static_cast<int>(row.event)];
}

void PrintTo(const Row& row, std::ostream* out) { *out << nameOf(row); }

class ConnectionLoss : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    if (GetParam().side == Side::realTime) {
      channel = std::make_unique<RealTime>(records, deliveries);
    } else {
      channel = std::make_unique<Script>(records, deliveries);
    }
  }
  void TearDown() override {
    // A held callback would keep the client's destruction waiting.
    deliveries.release();
    channel.reset();
  }

  Records records;
  Deliveries deliveries;
  std::unique_ptr<Channel> channel;
};

TEST_P(ConnectionLoss, LogsOutOnceWithOneErrorAndKeepsWhatTheNextConnectionNeeds) {
  const Row& row = GetParam();
  const std::string hello = channel->helloBytes();
  std::string read_by_peer = hello;
  Steps steps = channel->opening();
  steps.push_back(LoopbackPeer::read(hello.size()));
  steps.push_back(LoopbackPeer::write(channel->answer(1)));
  switch (row.event) {
    case Event::halfClose:
      steps.push_back(LoopbackPeer::close());
      break;
    case Event::reset:
      steps.push_back(LoopbackPeer::reset());
      break;
    case Event::overLong:
      for (auto& s : channel->overLong()) steps.push_back(std::move(s));
      break;
    case Event::failedWrite:
      // The client's thread is held in its callback, so it reads nothing;
      // its mark tells the controller so. Then the reset comes behind bytes
      // that stay unread: a look at the socket finds it alive, and only the
      // write fails.
      deliveries.holdFirst();
      read_by_peer += channel->markBytes();
      steps.push_back(LoopbackPeer::read(channel->markBytes().size()));
      steps.push_back(LoopbackPeer::write(channel->unfinished()));
      steps.push_back(LoopbackPeer::reset());
      break;
  }
  const std::size_t event_done = steps.size();
  // The half-closed controller keeps its socket open for reading.
  if (row.event == Event::halfClose) steps.push_back(LoopbackPeer::waitClosed(10000));

  LoopbackPeer peer(steps);
  ASSERT_EQ(channel->connect(peer.port()), 0);
  ASSERT_EQ(channel->login(), 0);
  ASSERT_TRUE(channel->logined());
  ASSERT_TRUE(channel->hello());
  if (row.event == Event::failedWrite) {
    ASSERT_TRUE(deliveries.waitHeld());
    ASSERT_EQ(channel->mark(), 0);
    ASSERT_TRUE(peer.waitDone());
    ASSERT_TRUE(eventually([&] { return !establishedTo(peer.port()); }))
        << "the reset did not reach the client";
    EXPECT_EQ(channel->mark(), -1);
    // The writer found the loss: logged out though the client's thread is
    // still busy in its callback.
    EXPECT_TRUE(eventually([&] { return !channel->logined(); }, kFound))
        << "still logged in " << kFound.count() << " ms after the failed write";
    deliveries.release();
  } else {
    // 64 MiB of the script row go over loopback first.
    ASSERT_TRUE(peer.waitSteps(event_done, std::chrono::seconds(30)));
    const auto found = row.event == Event::overLong ? kFoundAfterBulk : kFound;
    EXPECT_TRUE(eventually([&] { return !channel->logined(); }, found))
        << "still logged in " << found.count() << " ms after the loss";
  }
  EXPECT_EQ(peer.received(), read_by_peer);
  EXPECT_EQ(deliveries.items(), std::vector<std::string>{channel->delivered(1)});
  channel->expectKept();

  // The next connection: its first answer reaches the same callback,
  // subscribed before the loss.
  Steps fresh = channel->opening();
  fresh.push_back(LoopbackPeer::write(channel->answer(2)));
  fresh.push_back(LoopbackPeer::waitClosed(10000));
  LoopbackPeer next(fresh);
  ASSERT_EQ(channel->connect(next.port()), 0);
  ASSERT_EQ(channel->login(), 0);
  EXPECT_TRUE(deliveries.waitCount(2));
  EXPECT_EQ(deliveries.items(),
            (std::vector<std::string>{channel->delivered(1), channel->delivered(2)}));
  channel->expectKept();

  // Everything the client recorded from the first connect to here.
  const auto all = records.snapshot();
  std::vector<std::string> errors;
  for (const auto& r : all) {
    if (r.level == 1) errors.push_back(r.text);
    EXPECT_EQ(r.text.find("disconnected"), std::string::npos)
        << "nobody disconnected: " << r.text << " (level " << r.level << ")";
  }
  ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
  EXPECT_EQ(errors[0].rfind(row.error, 0), 0u) << errors[0];
}

INSTANTIATE_TEST_SUITE_P(Events, ConnectionLoss, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return nameOf(info.param);
                         });

}  // namespace

}  // namespace test_connection_loss
