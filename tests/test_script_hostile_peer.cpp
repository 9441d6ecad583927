// The script channel against a hostile or broken server: one table of modes.
// Each row checks that the process lives, that the fault is reported (record,
// result or callback), that the heap returns to its level, and that a later
// connect and login work. Then the teardown of calls blocked on a silent
// peer.
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common_interface/json/peer_bounds.h"
#include "src/client_threads.h"
#include "src/connector_script_tcp/script_client.h"
#include "tests/support/heap_use.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/rpc_support.h"
#include "tests/support/rtde_support.h"
#include "tests/support/script_peer.h"
#include "tests/support/script_support.h"

namespace test_script_hostile_peer {

namespace {

using kesh::vorn_sdk::kMaxPeerMessageBytes;
using kesh::vorn_sdk::ScriptClient;
using zudiro_test::eventually;
using zudiro_test::heapInUse;
using zudiro_test::LoopbackPeer;
using zudiro_test::Records;
using zudiro_test::WaitList;
using zudiro_test::script_peer::errorEvent;
using zudiro_test::script_peer::kEnd;
using zudiro_test::script_peer::nestedArrays;
using zudiro_test::script_peer::variableEvent;
using Clock = std::chrono::steady_clock;
using Steps = std::vector<LoopbackPeer::Step>;

constexpr std::size_t kMiB = std::size_t(1) << 20;
const char kParseFailed[] = "Parse json string |";
const char kRecvFailed[] = "Script Tcp client recv package failed: ";

// A callback text, or its size when it is too long to keep.
std::string shown(const std::string& text) {
  return text.size() <= 1100 ? text : "<" + std::to_string(text.size()) + " bytes>";
}

struct Mode {
  std::string name;
  std::function<Steps()> steps;    // the server's part once the client has logged in
  std::vector<std::string> calls;  // "err:<data>|<traceback>" or "var:<name>=<value>"
  int parse_failures = 0;          // "Parse json string |" records
  std::string failure_ends = {};   // how such a record ends
  std::string recv_failure = {};   // the "recv package failed" record, when one is due
  bool ends = false;               // the client's connection ends
  // The heap that the callback sees above the level before, at most, as a
  // multiple of the batch (0: not checked): what the parse keeps besides
  // the texts handed on.
  double callback_heap = 0;
  std::size_t batch = 0;
};

const std::string A = errorEvent(R"("a")");
const std::string B = variableEvent("b", "number", "2");
const std::string kLater = errorEvent(R"("later")");
const std::string kA = R"(err:"a"|)";
const std::string kB = "var:b=2";
const std::string kLaterCall = R"(err:"later"|)";
const std::string kTooDeep = "| FAILED:nesting deeper than 512 levels";

// A batch of white space alone (no event, so nothing to parse) of exactly
// `size` bytes with its terminator, sent in 1 MiB writes, then one event.
Steps blankBatchThenA(std::size_t size) {
  Steps steps = zudiro_test::script_peer::blanks(size - kEnd.size());
  steps.push_back(LoopbackPeer::write(kEnd + A + kEnd));
  return steps;
}

std::vector<Mode> modes() {
  const auto once = [](std::string text) {
    return [text] { return Steps{LoopbackPeer::write(text)}; };
  };
  std::string stream;
  std::vector<std::string> stream_calls;
  for (int i = 0; i < 300; ++i) {
    stream += variableEvent("v", "number", std::to_string(i)) + (i % 3 ? "\n" : kEnd);
    stream_calls.push_back("var:v=" + std::to_string(i));
  }
  stream += kEnd + R"({"event":"upd)";  // and the beginning of one more
  const std::string large_data = "\"" + std::string(4 * kMiB, 'x') + "\"";
  return {
      // Nesting: refused past 512 levels with one Warning, later events
      // unaffected; the record quotes a bounded part of the text.
      {"NestedErrorData100kDeep",
       once(errorEvent(nestedArrays(100000)) + "\n" + kLater + kEnd),
       {kLaterCall},
       1,
       kTooDeep},
      {"NestedTraceback100kDeep",
       once(R"({"event":"error","data":1,"traceback":)" + nestedArrays(100000) + "}\n" + kLater +
            kEnd),
       {kLaterCall},
       1,
       kTooDeep},
      {"NestedTableValue100kDeep",
       once(variableEvent("t", "table", nestedArrays(100000)) + "\n" + kLater + kEnd),
       {kLaterCall},
       1,
       kTooDeep},
      {"NestedNumberValue100kDeep",
       once(variableEvent("n", "number", nestedArrays(100000)) + "\n" + kLater + kEnd),
       {kLaterCall},
       1,
       kTooDeep},
      // The event object is level 1.
      {"DepthAtTheBound",
       once(errorEvent(nestedArrays(511)) + kEnd),
       {"err:" + nestedArrays(511) + "|"}},
      {"DepthJustOverTheBound",
       once(errorEvent(nestedArrays(512)) + "\n" + kLater + kEnd),
       {kLaterCall},
       1,
       kTooDeep},
      // Complete batches go at once, whatever the reads look like.
      {"BatchAndAHalfThenSilence", once(A + kEnd + R"({"event":"err)"), {kA}},
      {"TwoBatchesInOneRead", once(A + kEnd + B + kEnd), {kA, kB}},
      {"StreamCutAnywhere", [stream] { return zudiro_test::script_peer::chunked(stream, 997); },
       stream_calls},
      {"OneByteWrites",
       [] { return Steps{LoopbackPeer::trickle(A + "\n" + B + kEnd, 1)}; },
       {kA, kB}},
      {"EmptyBatches", once(kEnd + kEnd + A + kEnd + " \n" + kEnd), {kA}},
      // Lost openings and broken quotes cost one event, not the batch.
      {"LostOpening",
       once(R"(event":"updateVariable","type":"number","name":"x","value":1})"
            "\n"
            R"({"event":"error","data":"boom"})" +
            kEnd),
       {"var:x=1", R"(err:"boom"|)"}},
      {"UnbalancedQuote",
       once(R"({"event":"error","data":"a})"
            "\n" +
            kLater + kEnd),
       {kLaterCall},
       1},
      {"Garbage", once(std::string("\0\xff\xfe]]}{{", 8) + kEnd + kLater + kEnd), {kLaterCall}, 1},
      // The connection ends in the middle of a batch: the complete one is
      // delivered, the rest dropped (the next connection's first batch is
      // not glued to it).
      {"ResetMidBatch",
       [] {
         return Steps{LoopbackPeer::write(A + kEnd + R"({"event":"er)"), LoopbackPeer::reset()};
       },
       {kA},
       0,
       "",
       kRecvFailed,
       true},
      {"FinMidBatch",
       [] {
         return Steps{LoopbackPeer::write(A + kEnd + R"({"event":"er)"), LoopbackPeer::close()};
       },
       {kA},
       0,
       "",
       std::string(kRecvFailed) + "End of file",
       true},
      // The batch bound, terminator included.
      {"BatchAtTheBound", [] { return blankBatchThenA(kMaxPeerMessageBytes); }, {kA}},
      {"BatchJustOverTheBound",
       [] { return blankBatchThenA(kMaxPeerMessageBytes + 1); },
       {},
       0,
       "",
       std::string(kRecvFailed) + "batch exceeds 67108864 bytes without terminator",
       true},
      // A large event: the callback gets its texts without the batch, the
      // event text or the parsed tree still held.
      {"LargeStringEvent",
       once(errorEvent(large_data) + kEnd),
       {"err:" + shown(large_data) + "|"},
       0,
       "",
       "",
       false,
       1.5,
       large_data.size()},
  };
}

class ScriptHostilePeer : public ::testing::TestWithParam<Mode> {};

TEST_P(ScriptHostilePeer, LivesReportsBoundsAndReconnects) {
  const Mode& mode = GetParam();
  Records records;
  WaitList<std::string> calls;
  std::size_t before = 0;
  std::size_t callback_heap = 0;
  auto client = std::make_unique<ScriptClient>();
  client->setLogHandler(records.handler());
  client->subscribeVariableUpdate([&](const std::string& name, const std::string& value) {
    calls.push("var:" + name + "=" + shown(value));
  });
  client->subscribeScriptError2([&](const std::string& data, const std::string& traceback) {
    callback_heap = std::max(callback_heap, heapInUse());
    calls.push("err:" + shown(data) + "|" + shown(traceback));
  });
  {
    LoopbackPeer peer(mode.steps());
    before = heapInUse();  // the peer's steps included
    ASSERT_EQ(client->connect("127.0.0.1", peer.port()), 0);
    ASSERT_EQ(client->login("u", "p"), 0);
    if (!mode.recv_failure.empty()) {
      EXPECT_TRUE(records.waitFor(mode.recv_failure, 1, std::chrono::seconds(20)));
    }
    EXPECT_TRUE(records.waitFor(kParseFailed, mode.parse_failures));
    EXPECT_TRUE(calls.waitCount(mode.calls.size(), std::chrono::seconds(20)));
    if (mode.ends) {
      EXPECT_TRUE(eventually([&] { return !client->hasConnected(); }));
    } else {
      EXPECT_TRUE(client->hasConnected());
    }
    EXPECT_EQ(client->disconnect(), 0);
  }
  EXPECT_EQ(calls.items(), mode.calls);
  EXPECT_EQ(records.count(kParseFailed), mode.parse_failures);
  EXPECT_EQ(records.count(kRecvFailed), mode.recv_failure.empty() ? 0 : 1);
  for (const auto& r : records.snapshot()) {
    if (r.text.rfind(kParseFailed, 0) != 0) continue;
    EXPECT_EQ(r.level, 2);
    EXPECT_LE(r.text.size(), 4096u + 128u) << "the record quotes a bounded part of the text";
    if (!mode.failure_ends.empty()) {
      EXPECT_EQ(r.text.substr(r.text.size() - std::min(r.text.size(), mode.failure_ends.size())),
                mode.failure_ends);
    }
  }
  if (mode.callback_heap > 0) {
    EXPECT_LT(double(callback_heap) - double(before), mode.callback_heap * double(mode.batch));
  }
  // Nothing of the connection stays held (the unfinished batch included).
  EXPECT_TRUE(eventually([&] { return heapInUse() < before + 2 * kMiB; }))
      << (heapInUse() - before) << " bytes more than before";

  // A later connect and login work, and the first batch arrives intact.
  LoopbackPeer next({LoopbackPeer::write(kLater + kEnd)});
  ASSERT_EQ(client->connect("127.0.0.1", next.port()), 0)
      << ::testing::PrintToString(records.texts());
  ASSERT_EQ(client->login("u", "p"), 0);
  ASSERT_TRUE(calls.waitCount(mode.calls.size() + 1));
  EXPECT_EQ(calls.items().back(), kLaterCall);
  EXPECT_EQ(records.count(kParseFailed), mode.parse_failures);
  client.reset();
}

INSTANTIATE_TEST_SUITE_P(Modes, ScriptHostilePeer, ::testing::ValuesIn(modes()),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                           return info.param.name;
                         });

// A call blocked on a silent peer, ended by disconnect or by the process end.
struct Blocked {
  const char* name;
  bool connecting;   // else sending
  bool process_end;  // stopAll, else disconnect
};

class ScriptTeardown : public ::testing::TestWithParam<Blocked> {};

TEST_P(ScriptTeardown, EndsABlockedConnectOrSendWithinOneSecond) {
  const Blocked& row = GetParam();
  Records records;
  ScriptClient client;
  client.setLogHandler(records.handler());
  zudiro_test::script_peer::FullListener full;
  // Reads one byte, then nothing: with a small receive buffer a large
  // script stays in the client's send.
  LoopbackPeer silent({LoopbackPeer::read(1)}, 4096);
  std::future<int> call;
  if (row.connecting) {
    call = std::async(std::launch::async, [&] { return client.connect("127.0.0.1", full.port()); });
    ASSERT_TRUE(eventually([&] { return zudiro_test::script_peer::synSentTo(full.port()); }));
  } else {
    ASSERT_EQ(client.connect("127.0.0.1", silent.port()), 0);
    ASSERT_EQ(client.login("u", "p"), 0);
    call = std::async(std::launch::async,
                      [&] { return client.sendString(std::string(16 * kMiB, 'x')); });
    ASSERT_TRUE(silent.waitReceived(1));
    // The send queue full and no longer growing: the send waits for room.
    std::size_t queued = 0;
    ASSERT_TRUE(eventually([&] {
      const std::size_t now = zudiro_test::script_peer::unsentBytesTo(silent.port());
      const bool settled = now > kMiB && now == queued;
      queued = now;
      return settled;
    }));
  }
  const auto start = Clock::now();
  if (row.process_end) {
    EXPECT_TRUE(kesh::vorn_sdk::client_threads::stopAll(std::chrono::seconds(1)));
  } else {
    EXPECT_EQ(client.disconnect(), 0);
  }
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  ASSERT_EQ(call.wait_for(std::chrono::seconds(1)), std::future_status::ready);
  EXPECT_EQ(call.get(), -1);
  EXPECT_EQ(records.count(row.connecting ? "SCRIPT client connected FAILED: "
                                         : "SCRIPT Tcp client write FAILED: "),
            1);
  if (row.process_end) return;  // the client's thread is gone: nothing more works

  // A later connect and login work.
  LoopbackPeer next({LoopbackPeer::read(5)});
  ASSERT_EQ(client.connect("127.0.0.1", next.port()), 0);
  ASSERT_EQ(client.login("u", "p"), 0);
  EXPECT_EQ(client.sendString("x"), 0);
  EXPECT_TRUE(next.waitReceived(5));
  EXPECT_EQ(next.received(), "x" + kEnd);
}

INSTANTIATE_TEST_SUITE_P(Calls, ScriptTeardown,
                         ::testing::Values(Blocked{"ConnectEndedByDisconnect", true, false},
                                           Blocked{"ConnectEndedByTheProcessEnd", true, true},
                                           Blocked{"SendEndedByDisconnect", false, false},
                                           Blocked{"SendEndedByTheProcessEnd", false, true}),
                         [](const ::testing::TestParamInfo<Blocked>& info) {
                           return std::string(info.param.name);
                         });

TEST(ScriptTeardownParse, DestructionWhileALargeEventIsParsedEndsPromptly) {
  Records records;
  auto client = std::make_unique<ScriptClient>();
  client->setLogHandler(records.handler());
  // A slow callback: destruction that let the event through would wait for it.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> called{false};
  client->subscribeScriptError([&called, released](const std::string&) {
    called = true;
    released.wait_for(std::chrono::seconds(5));
  });
  LoopbackPeer peer(
      {LoopbackPeer::write(errorEvent("\"" + std::string(16 * kMiB, 'x') + "\"") + kEnd)});
  ASSERT_EQ(client->connect("127.0.0.1", peer.port()), 0);
  ASSERT_EQ(client->login("u", "p"), 0);
  // Written means in the kernel's buffers: the receive thread is reading the
  // last few MiB, or cutting or parsing the batch.
  ASSERT_TRUE(peer.waitDone(std::chrono::seconds(10)));
  const auto start = Clock::now();
  client.reset();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  EXPECT_FALSE(called);
  release.set_value();
}

}  // namespace

}  // namespace test_script_hostile_peer
