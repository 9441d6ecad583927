// The real-time transport against a hostile controller: one table of what a
// broken or hostile peer does (nested, oversized and declared-huge values,
// frames at and over the packet bound, garbage, 1-byte writes, resets and
// ends mid-frame, silence, trickling, not reading). Every row checks that
// the process lives, that the fault is reported, that the heap the row
// leaves behind is bounded, and that a later connect and login work.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "src/connector_rtde_tcp/connector_rtde_tcp.h"
#include "tests/support/heap_use.h"
#include "tests/support/rtde_peer.h"
#include "tests/support/script_peer.h"

namespace test_rtde_hostile {

using kesh::vorn_sdk::InputParser;
using kesh::vorn_sdk::OutputBuilder;
using kesh::vorn_sdk::rtde::AsioTcp;
using kesh::vorn_sdk::rtde::kSendWait;
using kesh::vorn_sdk::rtde::kTableDeadline;
using kesh::vorn_sdk::rtde::kWithdrawnGrace;
using nlohmann::json;
using zudiro_test::afterLogin;
using zudiro_test::cborFrame;
using zudiro_test::cborNested;
using zudiro_test::eventually;
using zudiro_test::frameHeader;
using zudiro_test::heapInUse;
using zudiro_test::loginMark;
using zudiro_test::LoopbackPeer;
using zudiro_test::rtdeTable;
using zudiro_test::secondsSince;
using zudiro_test::typeZeroFrame;
using Clock = std::chrono::steady_clock;
using Step = LoopbackPeer::Step;

namespace {

// What a row may leave on the heap: far below any of the faults (hundreds of
// MiB), above the records and buffers a row keeps.
constexpr long kHeapSlack = 8L << 20;

std::string nestedJson(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// "A*B": the text begins with A and holds B after it; otherwise a prefix.
bool matches(const std::string& text, const std::string& pattern) {
  const auto star = pattern.find('*');
  if (star == std::string::npos) return text.rfind(pattern, 0) == 0;
  return text.rfind(pattern.substr(0, star), 0) == 0 &&
         text.find(pattern.substr(star + 1), star) != std::string::npos;
}

class RtdeHostile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The Info records of publish carry whole packets: not kept.
    auto keep = records.handler();
    tcp->setLogHandler([keep](int level, const char* file, int line, const std::string& text) {
      if (text.rfind("publish ", 0) != 0) keep(level, file, line, text);
    });
    AsioTcp::start(tcp);
  }
  void TearDown() override { tcp->shutdown(); }

  void subscribe() {
    tcp->subscribe(3, [this](InputParser& p) {
      std::lock_guard<std::mutex> lk(mu);
      values.push_back(p.popDouble());
    });
    tcp->subscribe(4, [this](InputParser&) { ++count4; });
  }
  std::vector<double> delivered() {
    std::lock_guard<std::mutex> lk(mu);
    return values;
  }
  bool waitDelivered(const std::vector<double>& expected) {
    return eventually([&] { return delivered().size() >= expected.size(); }) &&
           delivered() == expected;
  }
  int publishMark() {
    return tcp->publish(9, [](OutputBuilder&) {});
  }
  // Subscribes, logs in and tells the peer so.
  void loginAndMark() {
    subscribe();
    ASSERT_EQ(tcp->login(), 0);
    ASSERT_EQ(publishMark(), 0);
  }
  // The records, in order, hold one matching each pattern, in that order.
  void expectRecords(const std::vector<std::string>& patterns) {
    if (!patterns.empty()) {
      const std::string& last = patterns.back();
      eventually([&] {
        for (const auto& t : records.texts())
          if (matches(t, last)) return true;
        return false;
      });
    }
    const auto texts = records.texts();
    size_t at = 0;
    for (const auto& pattern : patterns) {
      while (at < texts.size() && !matches(texts[at], pattern)) ++at;
      EXPECT_LT(at, texts.size()) << "no record " << pattern << " (in order) in "
                                  << ::testing::PrintToString(texts);
      ++at;
    }
  }
  // A later connection to a sound controller works: connect, login, a packet
  // in, two frames out, and nothing of the earlier connection (a late write
  // completion, a half frame) touches it.
  void expectRecovers() {
    tcp->disconnect();
    {
      std::lock_guard<std::mutex> lk(mu);
      values.clear();
    }
    LoopbackPeer good({LoopbackPeer::write(rtdeTable() + cborFrame({3, 99.0})),
                       LoopbackPeer::read(2 * loginMark().size())});
    ASSERT_EQ(tcp->connect("127.0.0.1", good.port()), 0);
    const size_t mark = records.snapshot().size();
    subscribe();
    ASSERT_EQ(tcp->login(), 0);
    EXPECT_TRUE(waitDelivered({99.0}));
    EXPECT_EQ(publishMark(), 0);
    EXPECT_EQ(publishMark(), 0);
    EXPECT_TRUE(good.waitDone());
    EXPECT_EQ(good.received(), loginMark() + loginMark());
    EXPECT_TRUE(tcp->hasConnected());
    const auto all = records.snapshot();
    for (size_t i = mark; i < all.size(); ++i) {
      const std::string& text = all[i].text;
      // The pause after the earlier connection may be told late, and a read
      // of it, aborted by its close, says so, also when it completes while
      // the new connection is still being made.
      if (text == "Start RTDE polling..." || text == "RTDE client login succeed." ||
          text == "Pause RTDE polling..." ||
          text == "RTDE client recv package failed: Operation aborted." ||
          text == "doRead FAILED: RTDE client has not connected")
        continue;
      ADD_FAILURE() << "after the reconnect: " << text << " (level " << all[i].level << ")";
    }
    tcp->disconnect();
  }

  zudiro_test::Records records;
  std::mutex mu;
  std::vector<double> values;
  std::atomic<int> count4{0};
  std::shared_ptr<AsioTcp> tcp = std::make_shared<AsioTcp>();
};

// Cuts a connect blocked on the row's peer short from another thread.
void cutByDisconnect(AsioTcp& tcp, LoopbackPeer& peer, Clock::time_point& cut_at) {
  ASSERT_TRUE(peer.waitAccepted(1));
  ASSERT_TRUE(eventually([&] { return tcp.connectCalls() > 0; }));
  const auto t0 = Clock::now();
  EXPECT_EQ(tcp.disconnect(), 0);
  EXPECT_LT(secondsSince(t0), 0.5) << "disconnect waited behind the connect";
  cut_at = Clock::now();
}

struct Mode {
  const char* name;
  std::vector<Step> peer;
  int connect_rc;
  std::vector<std::string> records;  // patterns, in this order
  std::vector<double> delivered;     // chanel 3's values, in order
  int count4;                        // chanel 4's packets
  bool stays_connected;
  int receive_buffer = 0;
  bool cut = false;  // disconnect from another thread during connect
  std::chrono::milliseconds deadline = kTableDeadline;
  std::function<void(AsioTcp&)> act = {};  // the client's side after login
};

// Publishes frames of 60 KB to a peer that reads nothing: once the socket is
// full a publish times out (leaving the rest of a begun frame owed), and many
// at once meet the bound on waiting bytes, failing at once. No call waits
// past its bound and nothing stays queued.
void flood(AsioTcp& tcp) {
  const std::string big(60000, 'p');
  auto publishBig = [&] { return tcp.publish(5, [&](OutputBuilder& b) { b.push(big); }); };
  int written = 0;
  int r = 0;
  while (written < 2000 && (r = publishBig()) == 0) ++written;
  EXPECT_EQ(r, -1) << "a peer that reads nothing took " << written << " frames";
  EXPECT_GT(tcp.pendingWriteBytes(), 0u) << "the frame that filled the socket was begun";
  EXPECT_LE(tcp.pendingWriteBytes(), big.size() + 16);

  // The publishes below must wait for the socket at the same time to meet
  // the bound on waiting bytes; a slow machine (a sanitizer, a loaded CI)
  // may take longer than the usual 100 ms to get all of them there.
  const std::chrono::milliseconds wait(2000);
  tcp.setSendWait(wait);
  constexpr int kThreads = 24;
  std::vector<double> took(kThreads);
  std::vector<int> results(kThreads);
  std::vector<std::thread> threads;
  // Every publish has filled its packet before any of them sends, so they
  // all wait for the socket at once however slowly the threads start.
  std::mutex mu;
  std::condition_variable all_filled;
  int filled = 0;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      Clock::time_point sending;
      results[i] = tcp.publish(5, [&](OutputBuilder& b) {
        b.push(big);
        std::unique_lock<std::mutex> lock(mu);
        if (++filled == kThreads) all_filled.notify_all();
        all_filled.wait_for(lock, std::chrono::seconds(10), [&] { return filled == kThreads; });
        sending = Clock::now();
      });
      took[i] = secondsSince(sending);
    });
  }
  for (auto& t : threads) t.join();
  // The socket may take a frame now and then (its buffer grows): most wait
  // their time for it, and those beyond the bound fail at once.
  int failed = 0;
  for (int i = 0; i < kThreads; ++i) {
    failed += results[i] == -1;
    EXPECT_LT(took[i], std::chrono::duration<double>(wait).count() + 1.0);
  }
  EXPECT_GE(failed, kThreads / 2);
  EXPECT_EQ(tcp.queuedWriteBytes(), 0u);
  tcp.setSendWait(kSendWait);
}

TEST_F(RtdeHostile, ModeTable) {
  const std::string good7 = cborFrame({3, 7.0});
  auto half = [](const std::string& f) { return f.substr(0, f.size() / 2); };
  auto packet = [&](const std::string& payload) {
    return afterLogin({LoopbackPeer::write(typeZeroFrame(payload)), LoopbackPeer::write(good7)});
  };
  std::string declarations;
  for (int i = 0; i < 12; ++i) declarations += std::string("\x9B\0\0\0\0\x10\0\0\0", 9);
  std::string garbage;
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>(i * 7 % 256 == 'S' ? 'x' : i * 7);
  const std::string deep_table = R"({"protocol":"rtde","version":1,"input":{"a":)" +
                                 nestedJson(30000) +
                                 R"(},"output":{}})"
                                 "\n\n";
  const std::string at_bound = std::string(65530, 'x');

  const Mode modes[] = {
      {"table nested 30000 deep",
       {LoopbackPeer::write(deep_table), LoopbackPeer::waitClosed(5000)},
       -1,
       {"RTDE client recv connect info FAILED: nesting deeper than 512 levels"},
       {},
       0,
       false},
      {"table at the depth bound",
       {LoopbackPeer::write(rtdeTable(",\"x\":" + nestedJson(511))),
        LoopbackPeer::read(loginMark().size())},
       0,
       {},
       {},
       0,
       true},
      {"table one level deeper",
       {LoopbackPeer::write(rtdeTable(",\"x\":" + nestedJson(512))),
        LoopbackPeer::waitClosed(5000)},
       -1,
       {"RTDE client recv connect info FAILED: nesting deeper than 512 levels"},
       {},
       0,
       false},
      {"table in 1-byte writes",
       {LoopbackPeer::trickle(rtdeTable(), 0), LoopbackPeer::read(loginMark().size())},
       0,
       {},
       {},
       0,
       true},
      // Each byte comes well within the deadline; the table as a whole does not.
      {"table trickled past its one deadline",
       {LoopbackPeer::trickle(rtdeTable(), 10)},
       -1,
       {"RTDE client recv connect info FAILED: Connection timed out"},
       {},
       0,
       false,
       0,
       false,
       std::chrono::milliseconds(300)},
      {"silent peer, connect cut short by disconnect",
       {LoopbackPeer::waitClosed(5000)},
       -1,
       {"RTDE client *connect info FAILED: Operation aborted."},
       {},
       0,
       false,
       0,
       true},
      {"trickling peer, connect cut short by disconnect",
       {LoopbackPeer::trickle(rtdeTable(), 50)},
       -1,
       {"RTDE client *connect info FAILED: Operation aborted."},
       {},
       0,
       false,
       0,
       true},
      // A slow client may meet the reset while its connect still waits.
      {"reset before the table ends",
       {LoopbackPeer::write("{\"protocol\""), LoopbackPeer::reset()},
       -1,
       {"RTDE client *connect info FAILED: Connection reset by peer"},
       {},
       0,
       false},
      {"CBOR array declaring 2^26 values",
       packet(std::string("\x9A\x04\0\0\0", 5)),
       0,
       {"RTDE parse_error: [json.exception.parse_error.101]", "len: 5 data: 9a 04 00 00 00"},
       {7.0},
       0,
       true},
      {"nested declarations of 2^28 values",
       packet(declarations),
       0,
       {"RTDE parse_error: ", "len: 108 data: 9b 00 00 00 00 10 00 00 00 9b"},
       {7.0},
       0,
       true},
      {"string declaring 4 GiB",
       packet("\x82\x03\x7A\xFF\xFF\xFF\xFF"
              "ab"),
       0,
       {"RTDE parse_error: ", "len: 9 data: 82 03 7a ff ff ff ff 61 62"},
       {7.0},
       0,
       true},
      {"CBOR at the depth bound", packet("\x82\x04" + cborNested(511)), 0, {}, {7.0}, 1, true},
      {"CBOR one level deeper",
       packet("\x82\x04" + cborNested(512)),
       0,
       {"RTDE parse_error: nesting deeper than 512 levels", "len: 514 data: 82 04 81 81"},
       {7.0},
       0,
       true},
      {"JSON one level deeper",
       packet("[4," + nestedJson(512) + "]"),
       0,
       {"RTDE parse_error: nesting deeper than 512 levels", "len: 1028 data: 5b 34 2c 5b"},
       {7.0},
       0,
       true},
      {"map key not UTF-8",
       packet("\x82\x03\xA1\x61\xFF\x01"),
       0,
       {"RTDE type_error: [json.exception.type_error.316] invalid UTF-8 byte at index 0: 0xFF",
        "len: 6 data: 82 03 a1 61 ff 01"},
       {7.0},
       0,
       true},
      {"frame at the packet bound",
       afterLogin({LoopbackPeer::write(cborFrame({4, at_bound})), LoopbackPeer::write(good7)}),
       0,
       {},
       {7.0},
       1,
       true},
      {"type-1 frame one byte over the bound",
       afterLogin({LoopbackPeer::write(frameHeader(1, 65536) + std::string(65536, 'x'))}),
       0,
       {"RTDE client recv package failed: frame length 65536 exceeds 65535"},
       {},
       0,
       false},
      {"type-1 frame of 2 GiB, then 32 MiB of it",
       afterLogin({LoopbackPeer::write(frameHeader(1, 0x7FFFFFFF)),
                   LoopbackPeer::repeat(std::string(1 << 20, 'x'), 32)}),
       0,
       {"RTDE client recv package failed: frame length 2147483647 exceeds 65535"},
       {},
       0,
       false},
      {"garbage between packets",
       afterLogin({LoopbackPeer::write(garbage), LoopbackPeer::write(good7)}),
       0,
       {},
       {7.0},
       0,
       true},
      {"packet in 1-byte writes",
       afterLogin({LoopbackPeer::trickle(good7, 1)}),
       0,
       {},
       {7.0},
       0,
       true},
      {"reset mid-frame",
       afterLogin({LoopbackPeer::write(half(good7)), LoopbackPeer::reset()}),
       0,
       {"RTDE client recv package failed: Connection reset by peer"},
       {},
       0,
       false},
      // The end of the stream ends the connection as a lost one.
      {"end of stream mid-frame",
       afterLogin({LoopbackPeer::write(half(good7)), LoopbackPeer::close()}),
       0,
       {"RTDE client recv package failed: End of file"},
       {},
       0,
       false},
      {"peer that reads nothing",
       afterLogin({LoopbackPeer::waitClosed(10000)}),
       0,
       {"RTDE send TIMEOUT", "RTDE send queue full: "},
       {},
       0,
       true,
       4096,
       false,
       kTableDeadline,
       flood},
  };
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    records.clear();
    {
      std::lock_guard<std::mutex> lk(mu);
      values.clear();
    }
    count4 = 0;
    tcp->setTableDeadline(mode.deadline);
    LoopbackPeer hostile(mode.peer, mode.receive_buffer);
    const long before = static_cast<long>(heapInUse());

    Clock::time_point cut_at{};
    std::thread cutter;
    if (mode.cut) cutter = std::thread([&] { cutByDisconnect(*tcp, hostile, cut_at); });
    const int rc = tcp->connect("127.0.0.1", hostile.port());
    if (cutter.joinable()) cutter.join();
    if (mode.cut) {
      EXPECT_LT(secondsSince(cut_at), 1.0) << "connect went on after the cut";
    }
    EXPECT_EQ(rc, mode.connect_rc);
    if (rc == 0) {
      loginAndMark();
      if (mode.act) mode.act(*tcp);
    }
    expectRecords(mode.records);
    if (!mode.delivered.empty()) {
      EXPECT_TRUE(waitDelivered(mode.delivered)) << delivered().size();
    }
    if (mode.count4) {
      EXPECT_TRUE(eventually([&] { return count4 == mode.count4; }));
    }
    if (mode.stays_connected) {
      EXPECT_TRUE(tcp->hasConnected());
    } else {
      EXPECT_TRUE(eventually([&] { return !tcp->hasConnected(); }));
    }
    const long grown = static_cast<long>(heapInUse()) - before;
    EXPECT_LT(grown, kHeapSlack) << "heap grew by " << grown << " bytes";
    // Every record names the channel's header.
    for (const auto& r : records.snapshot()) EXPECT_EQ(r.file, "connector_rtde_tcp.h");
    tcp->setTableDeadline(kTableDeadline);
    expectRecovers();
  }
}

// A peer that ends its side but goes on reading: the client's keep-alive
// would succeed for ever, so the end of the stream itself ends the
// connection as a lost one (as the probe would find it), with its record,
// and the client closes its end.
TEST_F(RtdeHostile, HalfClosedPeerEndsTheConnection) {
  LoopbackPeer peer(afterLogin({LoopbackPeer::close(), LoopbackPeer::waitClosed(5000)}));
  ASSERT_EQ(tcp->connect("127.0.0.1", peer.port()), 0);
  loginAndMark();
  ASSERT_TRUE(records.waitFor("RTDE client recv package failed: End of file"));
  for (const auto& r : records.snapshot()) {
    if (r.text == "RTDE client recv package failed: End of file") {
      EXPECT_EQ(r.level, 1);
    }
  }
  EXPECT_TRUE(peer.waitDone()) << "the client kept its end open";
  EXPECT_FALSE(tcp->hasLogined());
  EXPECT_FALSE(tcp->hasConnected());
  EXPECT_EQ(records.count("RTDE client disconnected."), 0);
}

// A controller that sends its table (and packets with it) and then ends its
// side before the login: the login fails and says why, and the client closes
// its end. Before any connect there is nothing to say.
TEST_F(RtdeHostile, LoginAfterTheControllerEndedItsSide) {
  const struct Row {
    const char* name;
    std::string sent;  // empty: never connected
    std::vector<std::string> records;
  } rows[] = {
      {"table and packets, then the end",
       rtdeTable() + cborFrame({3, 1.0}) + cborFrame({3, 2.0}),
       {"RTDE client login FAILED: End of file"}},
      {"table, then the end", rtdeTable(), {"RTDE client login FAILED: End of file"}},
      {"never connected", "", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    records.clear();
    std::unique_ptr<LoopbackPeer> peer;
    if (!row.sent.empty()) {
      peer.reset(new LoopbackPeer(
          {LoopbackPeer::write(row.sent), LoopbackPeer::close(), LoopbackPeer::waitClosed(5000)}));
      ASSERT_EQ(tcp->connect("127.0.0.1", peer->port()), 0);
      ASSERT_TRUE(peer->waitSteps(2));
      // The end reached the client's socket (it left ESTABLISHED).
      ASSERT_TRUE(
          eventually([&] { return !zudiro_test::script_peer::establishedTo(peer->port()); }));
    }
    EXPECT_EQ(tcp->login(), -1);
    EXPECT_EQ(records.texts(), row.records);
    for (const auto& r : records.snapshot()) EXPECT_EQ(r.level, 1) << r.text;
    EXPECT_FALSE(tcp->hasLogined());
    EXPECT_FALSE(tcp->hasConnected());
    if (peer) {
      EXPECT_TRUE(peer->waitDone()) << "the client kept its end open";
    }
  }
  expectRecovers();
}

// Packets of a topic the client removed, or held by the reader when a
// subscriber disconnects, are on the way by the client's own call: Debug.
// A packet of a chanel the client never had keeps its Error, and so does one
// of a removed chanel still streamed after the grace.
TEST_F(RtdeHostile, PacketsLeftOnTheWayByTheClientsOwnCalls) {
  const std::string removal = cborFrame({100,
                                         {{"chanel", 3},
                                          {"frequency", 0.0},
                                          {"segments", json::array()},
                                          {"to_server", false},
                                          {"trigger", 0}}});
  const std::string packets = cborFrame({3, 1.0}) + cborFrame({3, 2.0}) + cborFrame({5, 3.0});
  struct Row {
    const char* name;
    bool by_disconnect;  // else removeTopic(false, 3)
    std::chrono::milliseconds grace;
    int level3;  // the level of "Cannot find chanel 3"
  } rows[] = {
      {"removeTopic", false, kWithdrawnGrace, 4},
      {"removeTopic, streamed after the grace", false, std::chrono::milliseconds(0), 1},
      {"a subscriber disconnects", true, kWithdrawnGrace, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    records.clear();
    tcp->setWithdrawnGrace(row.grace);
    LoopbackPeer peer(
        row.by_disconnect
            ? afterLogin({LoopbackPeer::write(packets), LoopbackPeer::waitClosed(5000)})
            : afterLogin({LoopbackPeer::read(removal.size()), LoopbackPeer::write(packets),
                          LoopbackPeer::waitClosed(5000)}));
    ASSERT_EQ(tcp->connect("127.0.0.1", peer.port()), 0);
    subscribe();
    // The first packet's subscriber disconnects; the reader still holds the
    // other two.
    if (row.by_disconnect) tcp->subscribe(3, [this](InputParser&) { tcp->disconnect(); });
    ASSERT_EQ(tcp->login(), 0);
    ASSERT_EQ(publishMark(), 0);
    if (!row.by_disconnect) {
      ASSERT_EQ(tcp->removeTopic(false, 3), 0);
    }
    ASSERT_TRUE(records.waitFor("Cannot find chanel 5: \"[5,3.0]\""));
    int level3 = 0;
    for (const auto& r : records.snapshot()) {
      if (r.text.rfind("Cannot find chanel 3: ", 0) == 0) level3 = r.level;
      if (r.text.rfind("Cannot find chanel 5: ", 0) == 0) {
        EXPECT_EQ(r.level, 1);
      } else if (r.text.rfind("Cannot find chanel ", 0) != 0) {
        // Nothing else is an error: the read the disconnect left included.
        EXPECT_GT(r.level, 1) << r.text;
      }
    }
    EXPECT_EQ(level3, row.level3);
    tcp->disconnect();
  }
  tcp->setWithdrawnGrace(kWithdrawnGrace);
}

// A connect blocked on a silent controller ends at once when the client
// stops (process exit) or is destroyed, and neither waits behind it.
TEST(RtdeConnectCutShort, ByStopOrDestruction) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destruction" : "stop at exit");
    LoopbackPeer silent({LoopbackPeer::waitClosed(5000)});
    zudiro_test::Records records;
    auto tcp = std::make_shared<AsioTcp>();
    tcp->setLogHandler(records.handler());
    AsioTcp::start(tcp);
    std::atomic<int> rc{2};
    std::thread caller([tcp, &rc, &silent] { rc = tcp->connect("127.0.0.1", silent.port()); });
    ASSERT_TRUE(silent.waitAccepted(1));
    ASSERT_TRUE(eventually([&] { return tcp->connectCalls() > 0; }));
    const auto t0 = Clock::now();
    if (destroy) {
      tcp->shutdown();
    } else {
      tcp->stopThread();
    }
    EXPECT_LT(secondsSince(t0), 1.0);
    EXPECT_TRUE(eventually([&] { return rc != 2; }, std::chrono::seconds(1)));
    caller.join();
    EXPECT_EQ(rc, -1);
    EXPECT_TRUE(silent.waitDone(std::chrono::seconds(1))) << "the socket was left open";
    if (!destroy) tcp->shutdown();
    EXPECT_TRUE(
        matches(records.texts().back(), "RTDE client *connect info FAILED: Operation aborted."))
        << records.texts().back();
  }
}

}  // namespace

}  // namespace test_rtde_hostile
