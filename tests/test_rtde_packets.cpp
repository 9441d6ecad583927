// Real-time packets: the value cursors, publish on the wire, the receive path
// with its bad inputs, subscriber failures, and the read completion.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "src/connector_rtde_tcp/connector_rtde_tcp.h"
#include "tests/support/rtde_support.h"

namespace test_rtde_packets {

using kesh::common_interface::RobotModeType;
using kesh::common_interface::RuntimeState;
using kesh::common_interface::SafetyModeType;
using kesh::vorn_sdk::InputParser;
using kesh::vorn_sdk::OutputBuilder;
using kesh::vorn_sdk::rtde::AsioTcp;
using kesh::vorn_sdk::rtde::PacketAccess;
using nlohmann::json;
using zudiro_test::cborFrame;
using zudiro_test::eventually;
using zudiro_test::fromHex;
using zudiro_test::RtdeSim;
using zudiro_test::secondsSince;
using zudiro_test::toHex;
using Clock = std::chrono::steady_clock;

namespace {

// Runs f and hands back the text of the type_error it raises, so that a test can compare the whole
// message. Another kind of exception passes through and fails the test, and a call that raises
// nothing gives a text that no expected message matches.
std::string typeErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const json::type_error& e) {
    return e.what();
  }
  return "no type_error";
}

}  // namespace

TEST(RtdeParser, ReadsNumbersByTheirRules) {
  // Reading begins after the first element, which is the packet's chanel: the 5 is skipped and the
  // first pop sees 2.9. Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2, and
  // popInt32 takes true as 1.
  InputParser p = PacketAccess::parserOver(json::parse("[5, 2.9, -2.9, true, 4294967297]"));
  EXPECT_EQ(p.popInt32(), 2);
  EXPECT_EQ(p.popInt32(), -2);
  EXPECT_EQ(p.popInt32(), 1);
  // 4294967297 is 2^32 + 1, so 1 is what remains.
  EXPECT_EQ(p.popInt32(), 1);  // low 32 bits
  EXPECT_EQ(p.popInt32(), 0);  // past the end, and again
  EXPECT_EQ(p.popDouble(), 0.0);

  // One cursor runs through this list, and the checks below depend on their order: each pop,
  // failed or not, uses up one element.
  InputParser q = PacketAccess::parserOver(
      json::parse(R"([5, "s", 3, true, true, 1e20, 300.7, [1, 2.5], ["Idle", "nope"]])"));
  EXPECT_EQ(typeErrorOf([&] { q.popInt32(); }),
            "[json.exception.type_error.302] type must be number, but is string");
  EXPECT_EQ(q.popDouble(), 3.0);  // the failed read moved on
  // Unlike popInt32, which read true as 1 above, popInt64 and popDouble refuse a boolean.
  EXPECT_EQ(typeErrorOf([&] { q.popInt64(); }),
            "[json.exception.type_error.302] type must be number, but is boolean");
  EXPECT_EQ(typeErrorOf([&] { q.popDouble(); }),
            "[json.exception.type_error.302] type must be number, but is boolean");
  // 1e20 is a number, but beyond the 64-bit range (about 9.2e18), and is refused instead of being
  // cut to its low bits. Only the error's id is compared here, not its wording.
  EXPECT_EQ(typeErrorOf([&] { q.popInt32(); }).rfind("[json.exception.type_error.302]", 0), 0u);
  // 300.7 is first cut to 300, and 300 - 256 = 44.
  EXPECT_EQ(q.popChar(), static_cast<char>(44));  // 300 keeps its low 8 bits
  EXPECT_EQ(q.popVectorDouble(), (std::vector<double>{1, 2.5}));
  auto joints = q.popVectorJointStateType();
  ASSERT_EQ(joints.size(), 2u);
  EXPECT_EQ(joints[0], kesh::common_interface::JointStateType::Idle);
  // An unknown name inside a list does not shorten the list or raise: it becomes Poweroff in its
  // own place.
  EXPECT_EQ(joints[1], kesh::common_interface::JointStateType::Poweroff);
  EXPECT_TRUE(q.popVectorDouble().empty());
}

TEST(RtdeParser, EnumsAndMessagesFallBack) {
  // The leading 1 is the chanel and is not read. Then come pairs of a known value and one that
  // cannot be used, followed by two message lists, the second without most of its fields.
  InputParser p = PacketAccess::parserOver(json::parse(
      R"([1, "Paused", "nope", "Normal", 7, "Idle", "nope",
          [{"level":"INFO","timestamp":5,"code":3,"source":"s","args":["x"]}], [{"level":"INFO"}]])"));
  EXPECT_EQ(p.popRuntimeState(), RuntimeState::Paused);
  EXPECT_EQ(p.popRuntimeState(), RuntimeState::Running);
  EXPECT_EQ(p.popSafetyModeType(), SafetyModeType::Normal);
  // The element is the number 7, not a name, and it falls back just as an unknown name does.
  EXPECT_EQ(p.popSafetyModeType(), SafetyModeType::Undefined);
  EXPECT_EQ(p.popRobotModeType(), RobotModeType::Idle);
  // An unknown name gives NoController, while reading past the end gives Disconnected further
  // down: the two cases can be told apart for this type.
  EXPECT_EQ(p.popRobotModeType(), RobotModeType::NoController);
  auto msgs = p.popRobotMsgVector();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].code, 3);
  EXPECT_EQ(msgs[0].args, std::vector<std::string>{"x"});
  // Messages have no fallback: a missing field raises. The cursor still moves past the bad list,
  // which is why the next pop is already past the end.
  EXPECT_THROW(p.popRobotMsgVector(), json::out_of_range);
  EXPECT_EQ(p.popRobotModeType(), RobotModeType::Disconnected);  // past the end
  EXPECT_EQ(p.popRuntimeState(), RuntimeState::Running);
  EXPECT_TRUE(p.popRobotMsgVector().empty());
}

TEST(RtdeBuilder, PushesInOrderAndCopiesShareThePosition) {
  // The test holds the state itself, so that it can look at the packet after both builders have
  // written into it. The packet starts with its chanel, 4, as the builder only appends.
  auto state = std::make_shared<OutputBuilder::State>();
  state->packet = json::array({4});
  OutputBuilder b = PacketAccess::builderOn(state);
  b.push(1).push(2.5);
  // A copy of a builder refers to the same packet. Pushes through b and copy therefore interleave
  // in call order, and neither overwrites what the other wrote.
  OutputBuilder copy = b;
  copy.push('A').push(static_cast<char>(200));
  b.push(std::string("s")).push(std::vector<double>{0.5});
  // Characters travel as numbers, not as text: 'A' is 65, and 200 in a signed 8-bit char is 200 -
  // 256 = -56.
  EXPECT_EQ(state->packet.dump(), R"([4,1,2.5,65,-56,"s",[0.5]])");
}

TEST(RtdeDump, HexBytes) {
  std::ostringstream a, b;
  kesh::vorn_sdk::rtde::dumpBytes(a, "", 0);
  EXPECT_EQ(a.str(), "len: 0 data: ");
  // The length is passed separately because the data begins with a zero byte, which would end a C
  // string at once. The byte 0xab must also print as two digits, without sign extension.
  kesh::vorn_sdk::rtde::dumpBytes(b, "\x00\xab\x7f", 3);
  EXPECT_EQ(b.str(), "len: 3 data: 00 ab 7f");
}

using RtdePublish = RtdeSim;

// The checks come in a fixed order, connection before login, each with its own record. A null
// callback on a usable client also gives -1, but leaves no record.
TEST_F(RtdePublish, RefusedBeforeConnectAndLogin) {
  auto push = [](OutputBuilder& b) { b.push(1); };
  EXPECT_EQ(client->publish(1, push), -1);
  EXPECT_EQ(records.texts().back(), "publish: RTDE client has not connected");
  ASSERT_EQ(client->connect("127.0.0.1", sim.rtdePort()), 0);
  EXPECT_EQ(client->publish(1, push), -1);
  EXPECT_EQ(records.texts().back(), "publish: RTDE client has not logined");
  ASSERT_EQ(client->login("u", "p"), 0);
  // Drops the two refusals recorded above, so that the count below speaks for the null callback
  // alone.
  records.clear();
  EXPECT_EQ(client->publish(1, nullptr), -1);
  EXPECT_EQ(records.count("publish"), 0);
}

TEST_F(RtdePublish, SendsExactBytes) {
  connectAndLogin();
  EXPECT_EQ(client->publish(7, [](OutputBuilder& b) { b.push(1.5).push(2); }), 0);
  EXPECT_EQ(records.count("publish [7,1.5,2]"), 1);
  ASSERT_TRUE(waitFrames(1));
  auto reads = sim.command({{"cmd", "rtde_bytes"}})["reads"];
  std::string hex;
  // TCP may hand one frame over in several reads, so the pieces are joined before comparing.
  for (auto& r : reads) hex += r["hex"].get<std::string>();
  // The last eight bytes are the CBOR form of [7,1.5,2]: 83 opens an array of three, 07 is the
  // chanel, fa3fc00000 is 1.5 as a four-byte float, and 02 is the integer. The 08 just before them
  // is their count.
  EXPECT_EQ(hex,
            "534f4600000883"
            "07fa3fc0000002");

  EXPECT_EQ(
      client->publish(5,
                      [](OutputBuilder& b) {
                        // 0.1 has no exact four-byte float form. Shortening it the way 1.5 was
                        // shortened above would change its value, and the comparison with the
                        // parsed 0.1 would fail.
                        b.push(std::vector<double>{0.1, -2.0}).push(std::string("hi")).push('A');
                      }),
      0);
  ASSERT_TRUE(waitFrames(2));
  EXPECT_EQ(frames()[1]["value"], json::parse(R"([5,[0.1,-2.0],"hi",65])"));
}

TEST_F(RtdePublish, FailuresSendNothing) {
  connectAndLogin();
  EXPECT_THROW(client->publish(7,
                               [](OutputBuilder& b) {
                                 // Pushes before throwing, so that a partly built packet exists at
                                 // the moment of failure. The exception reaches publish's caller,
                                 // and the partial packet must not reach the wire.
                                 b.push(1);
                                 throw std::runtime_error("no");
                               }),
               std::runtime_error);
  // Not UTF-8: the record's text refuses it.
  EXPECT_THROW(client->publish(7, [](OutputBuilder& b) { b.push(std::string("\xff")); }),
               json::type_error);
  // The size in the record is that of the encoded packet: one byte for the array head, one for the
  // chanel 7, five for the string head and 70000 for the text make 70007.
  EXPECT_EQ(client->publish(7, [](OutputBuilder& b) { b.push(std::string(70000, 'x')); }), -1);
  EXPECT_EQ(records.texts().back(), "RTDE send failed: packet too large (70007 bytes)");
  // This good packet marks the end. Frames arrive in order, so anything sent by the failed calls
  // would have come before it, and a total of exactly one frame shows that they sent nothing.
  EXPECT_EQ(client->publish(8, [](OutputBuilder& b) { b.push(1); }), 0);
  ASSERT_TRUE(waitFrames(1));
  auto all = frames();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]["value"], json::parse("[8,1]"));
}

// A subscriber that publishes (the closed loop) writes on the "rtde" thread
// itself: every call returns 0 at once and the frames keep their order.
TEST_F(RtdePublish, FromASubscriberWritesAtOnceInOrder) {
  connectAndLogin();
  constexpr int kPackets = 20;
  // Guards results and slowest, which the subscriber writes on the client's thread and the test
  // reads on its own.
  std::mutex mu;
  std::condition_variable cv;
  std::vector<int> results;
  double slowest = 0;
  // Declared after the locals the subscriber captures by reference, so it is destroyed before
  // them. Moved above them, it would let a late callback touch a destroyed mutex or vector.
  auto stop = stopClientAtScopeEnd();
  client->subscribe(3, [&](InputParser& p) {
    const int i = p.popInt32();
    auto t0 = Clock::now();
    const int r = client->publish(4, [i](OutputBuilder& b) { b.push(i).push(0.5 * i); });
    // Taken only after publish has returned, so no lock is held across the send.
    std::lock_guard<std::mutex> lk(mu);
    slowest = std::max(slowest, secondsSince(t0));
    results.push_back(r);
    cv.notify_all();
  });
  for (int i = 0; i < kPackets; ++i) sendPacket({3, i});
  ASSERT_TRUE(waitFrames(kPackets, 4));
  auto sent = frames(4);
  ASSERT_EQ(sent.size(), static_cast<size_t>(kPackets));
  // The answer carries the number it was given, so both order and content are checked: packet
  // [3,5] must come back as sixth frame, [4,5,2.5].
  for (int i = 0; i < kPackets; ++i) EXPECT_EQ(sent[i]["value"], json::array({4, i, 0.5 * i}));
  // The last frame can reach the peer before its callback stores the result.
  std::unique_lock<std::mutex> lk(mu);
  // The result of the wait is not needed: after a time-out, results is too short and the next
  // comparison fails.
  cv.wait_for(lk, std::chrono::seconds(5),
              [&] { return results.size() >= static_cast<size_t>(kPackets); });
  EXPECT_EQ(results, std::vector<int>(kPackets, 0));
  EXPECT_LT(slowest, 0.05);  // far below the 100 ms a wait for the thread itself would take
  EXPECT_EQ(records.count("RTDE send TIMEOUT"), 0);
}

TEST_F(RtdePublish, ManyPublishesBesideAStream) {
  connectAndLogin();
  std::atomic<int> got{0};
  auto stop = stopClientAtScopeEnd();
  client->subscribe(2, [&](InputParser& p) {
    p.popVectorDouble();
    ++got;
  });
  // 1500 packets at 500 per second last about three seconds, so the publishes below have incoming
  // traffic to compete with.
  sim.command({{"cmd", "rtde_stream"},
               {"chanel", 2},
               {"hz", 500},
               {"count", 1500},
               {"value", {{1, 2, 3, 4, 5, 6}}}});
  // Failures are summed and checked once, so that a broken connection gives one message and not up
  // to 2000.
  int failed = 0;
  for (int i = 0; i < 2000; ++i)
    failed += client->publish(9, [i](OutputBuilder& b) { b.push(i).push(0.25); }) != 0;
  EXPECT_EQ(failed, 0);
  ASSERT_TRUE(waitFrames(2000, 9));
  auto stats = sim.command({{"cmd", "rtde_stats"}});
  // An exact count: a lost frame and a doubled one would both show.
  EXPECT_EQ(stats["frames"], 2000);
  EXPECT_EQ(stats["dropped"], 0);
  EXPECT_EQ(stats["pending"], 0);
  // Only some arrivals are required, because the publishes may be finished while the stream is
  // still running.
  EXPECT_GT(got.load(), 0);
}

// Logs in and notes the first value of each packet on chanel 3. Tests send a distinctive last
// value there and wait for it with receivedLast: packets of one connection are handled in order,
// so whatever was sent earlier has been dealt with by then.
class RtdeReceive : public RtdeSim {
 protected:
  void SetUp() override {
    RtdeSim::SetUp();
    connectAndLogin();
    client->subscribe(3, [this](InputParser& p) {
      std::lock_guard<std::mutex> lk(mu);
      values.push_back(p.popDouble());
    });
  }
  std::vector<double> received() {
    std::lock_guard<std::mutex> lk(mu);
    return values;
  }
  // Looks only at the newest value. A v left over from an earlier step satisfies it at once, so
  // values must be cleared before the same mark is used again.
  bool receivedLast(double v) {
    return eventually([&] {
      auto r = received();
      return !r.empty() && r.back() == v;
    });
  }
  std::mutex mu;
  std::vector<double> values;
};

TEST_F(RtdeReceive, DecodeTable) {
  const std::string good = cborFrame({3, 99.0});
  // Sends one frame around the payload bytes written in hex.
  const auto payload = [this](std::string hex) {
    // hex is copied into the returned function, which runs long after payload has returned.
    return [this, hex] { sim.command({{"cmd", "rtde_frame"}, {"type", 0}, {"hex", hex}}); };
  };
  struct Row {
    const char* name;
    std::function<void()> send;
    std::vector<std::string> records;  // prefixes, in order
    // What chanel 3 receives from the row itself, without the closing 99.0.
    std::vector<double> delivered;
  } rows[] = {
      {"cbor2 item",
       [&] {
         // The surplus "x" is no error: a subscriber may leave elements unread.
         sendPacket({3, 1.0, "x"});
       },
       {},
       {1.0}},
      {"json text",
       [&] {
         sim.command({{"cmd", "rtde_json"}, {"text", "[3,1.0]"}});
       },
       {},
       {1.0}},
      {"no subscriber",
       [&] {
         sendPacket({9, 1});
       },
       {"Cannot find chanel 9: \"[9,1]\""},
       {}},
      {"object",
       [&] {
         sendPacket({{"a", 1}});
       },
       {"Json str is not array: \"{\"a\":1}\""},
       {}},
      {"empty frame",
       [&] {
         sim.command({{"cmd", "rtde_frame"}, {"type", 0}, {"hex", ""}});
       },
       {"RTDE parse_error: [json.exception.parse_error.101]", "len: 0 data: "},
       {}},
      {"empty array",
       [&] { sendPacket(json::array()); },
       {"RTDE type_error: [json.exception.type_error.302] type must be number, but is null",
        "len: 1 data: 80"},
       {}},
      {"deep CBOR",
       [&] {
         // Each 0x81 byte opens an array of one element, so 60000 of them nest 60000 deep around
         // the final 1. The depth limit has to stop this before recursion exhausts the stack.
         sim.command({{"cmd", "rtde_frame"},
                      {"type", 0},
                      {"hex", toHex(std::string(60000, '\x81') + "\x01")}});
       },
       {"RTDE parse_error: nesting deeper than 512 levels", "len: 60001 data: 81 81"},
       {}},
      // No 64-bit integer holds a CBOR negative integer below -2^63: the
      // packet is refused, never delivered with a wrapped value.
      {"-2^63 - 1",
       payload("82033b8000000000000000"),
       {"RTDE parse_error: [json.exception.parse_error.101]",
        "len: 11 data: 82 03 3b 80 00 00 00 00 00 00 00"},
       {}},
      {"-2^64",
       payload("82033bffffffffffffffff"),
       {"RTDE parse_error: [json.exception.parse_error.101]",
        "len: 11 data: 82 03 3b ff ff ff ff ff ff ff ff"},
       {}},
      {"-2^63 - 1 nested",
       payload("8203813b8000000000000000"),
       {"RTDE parse_error: [json.exception.parse_error.101]",
        "len: 12 data: 82 03 81 3b 80 00 00 00 00 00 00 00"},
       {}},
      {"-2^63 is still a number", payload("82033b7fffffffffffffff"), {}, {-9223372036854775808.0}},
      {"json text below -2^63: a double",
       [&] {
         // JSON text differs from CBOR here: the number is accepted as a double, and the nearest
         // double is -2^63 itself.
         sim.command({{"cmd", "rtde_json"}, {"text", "[3,-9223372036854775809]"}});
       },
       {},
       {-9223372036854775809.0}},
      {"deep JSON",
       [&] {
         sim.command({{"cmd", "rtde_json"}, {"text", std::string(60000, '[')}});
       },
       {"RTDE parse_error: nesting deeper than 512 levels", "len: 60000 data: 5b 5b"},
       {}},
      {"garbage, one byte per write",
       [&] {
         // The three stray bytes are skipped, and the frame is put together although each of its
         // bytes is written separately.
         sim.command(
             {{"cmd", "rtde_raw"}, {"hex", toHex("xyz" + cborFrame({3, 7.0}))}, {"chunk", 1}});
       },
       {},
       {7.0}},
      {"S before two frames",
       [&] {
         // S is also the first byte of a frame (0x53 in SendsExactBytes). A stray one costs the
         // frame directly behind it: 8.1 is not delivered, and reception recovers in time for 8.2.
         sim.command({{"cmd", "rtde_raw"},
                      {"hex", toHex("S" + cborFrame({3, 8.1}) + cborFrame({3, 8.2}))}});
       },
       {},
       {8.2}},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.name);
    records.clear();
    {
      std::lock_guard<std::mutex> lk(mu);
      // Without this, the 99.0 of the row before would end the wait for this row's mark
      // immediately.
      values.clear();
    }
    row.send();
    // A good packet after every row: still delivered, and marks its end.
    sim.command({{"cmd", "rtde_raw"}, {"hex", toHex(good)}});
    ASSERT_TRUE(receivedLast(99.0));
    auto got = received();
    got.pop_back();
    EXPECT_EQ(got, row.delivered);
    auto texts = records.texts();
    // Equal sizes rule out extra records and keep the index below within both lists.
    ASSERT_EQ(texts.size(), row.records.size());
    for (size_t i = 0; i < texts.size(); ++i)
      EXPECT_EQ(texts[i].rfind(row.records[i], 0), 0u) << texts[i];
  }
}

TEST_F(RtdeReceive, SubscriberFailuresAreRecorded) {
  records.clear();
  // Popping a number from "s" raises inside the subscriber. It is recorded like a packet that
  // failed to decode, followed by a dump of the bytes; other exceptions get the "callback failed"
  // record instead.
  client->subscribe(4, [](InputParser& p) { p.popDouble(); });
  client->subscribe(5, [](InputParser&) { throw std::runtime_error("boom"); });
  sendPacket({4, "s"});
  sendPacket({5});
  // Arrives only if the receive path outlives both failures, and shows that their records are
  // complete.
  sendPacket({3, 1.0});
  ASSERT_TRUE(receivedLast(1.0));
  auto texts = records.texts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0],
            "RTDE type_error: [json.exception.type_error.302] type must be number, but is string");
  EXPECT_EQ(texts[1], "len: 4 data: 82 04 61 73");
  EXPECT_EQ(texts[2], "RTDE callback failed: boom");
  EXPECT_EQ(texts[3], "len: 2 data: 81 05");
}

TEST_F(RtdeReceive, AKeptParserKeepsItsPacket) {
  std::mutex kept_mu;
  std::vector<InputParser> kept;
  auto stop = stopClientAtScopeEnd();
  client->subscribe(4, [&](InputParser& p) {
    std::lock_guard<std::mutex> lk(kept_mu);
    // Copies the parser beyond the callback's end. The copy must keep its packet alive, with its
    // own read position.
    kept.push_back(p);
  });
  sendPacket({4, 1.5});
  sendPacket({4, 2.5});
  sendPacket({3, 99.0});
  ASSERT_TRUE(receivedLast(99.0));
  std::lock_guard<std::mutex> lk(kept_mu);
  ASSERT_EQ(kept.size(), 2u);
  // Read after two further packets have been handled: had the copies shared a reused buffer, the
  // 1.5 would be gone.
  EXPECT_EQ(kept[0].popDouble(), 1.5);
  EXPECT_EQ(kept[1].popDouble(), 2.5);
}

TEST_F(RtdeSim, TableAndPacketInOneWrite) {
  // The packet's bytes directly follow the table in the same write, so the read that takes the
  // table may take them too. They must be kept for the receive path, or the packet is lost.
  sim.command({{"cmd", "rtde_table"}, {"extra_hex", toHex(cborFrame({3, 2.5}))}});
  ASSERT_EQ(client->connect("127.0.0.1", sim.rtdePort()), 0);
  std::atomic<double> got{0};
  auto stop = stopClientAtScopeEnd();
  // Subscribed before the login, because the packet is already on its way and would otherwise find
  // no subscriber.
  client->subscribe(3, [&](InputParser& p) { got = p.popDouble(); });
  ASSERT_EQ(client->login("u", "p"), 0);
  EXPECT_TRUE(eventually([&] { return got == 2.5; }));
}

// The read completion driven directly, without the thread polling.
class RtdeReadCompletion : public ::testing::Test {
 protected:
  // Connects without logging in, so that the completions the tests call are the only ones to
  // count.
  void SetUp() override {
    tcp->setLogHandler(records.handler());
    ASSERT_EQ(tcp->connect("127.0.0.1", sim.rtdePort()), 0);
  }
  void TearDown() override { tcp->shutdown(); }
  // A read error that may pass (the stream goes on).
  int fail(const std::shared_ptr<AsioTcp::Conn>& c) {
    return tcp->readCompletion(c, asio::error::no_buffer_space, 0);
  }
  zudiro_test::SimProcess sim;
  zudiro_test::Records records;
  // Declared after records, whose handler it calls, so that this reference to the client is
  // dropped first.
  std::shared_ptr<AsioTcp> tcp = std::make_shared<AsioTcp>();
};

// An error that may pass is read past three times in a row; the fourth
// loses the connection (kept topics, no disconnect record). An error that
// ends the stream (a reset, the end of the stream) is not retried.
TEST_F(RtdeReadCompletion, RetriesAnErrorThatMayPassThreeTimesThenTheConnectionIsLost) {
  auto c = tcp->currentConn();
  // Two failures, then a success, then three more: five in all, yet never more than three in a
  // row. Without the reset, the fourth of them would already lose the connection.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(fail(c), -1);
  EXPECT_EQ(tcp->readCompletion(c, {}, 0), 0);  // a success resets the count
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(fail(c), -1);
    // The retry has already begun the next read.
    EXPECT_TRUE(tcp->readInFlight(c));
  }
  EXPECT_TRUE(tcp->hasConnected());
  // One record for each failure that was retried, 2 + 3.
  EXPECT_EQ(records.count("Data: "), 5);
  EXPECT_EQ(fail(c), -1);
  EXPECT_EQ(records.count("RTDE client recv retry fail\n"), 1);
  EXPECT_EQ(records.count("RTDE client disconnected."), 0);
  EXPECT_FALSE(tcp->hasConnected());

  for (const asio::error_code ec :
       {asio::error_code(asio::error::connection_reset), asio::error_code(asio::error::eof)}) {
    SCOPED_TRACE(ec.message());
    ASSERT_EQ(tcp->connect("127.0.0.1", sim.rtdePort()), 0);
    // c still names the lost connection, so it has to be fetched anew after each connect.
    c = tcp->currentConn();
    records.clear();
    EXPECT_EQ(tcp->readCompletion(c, ec, 0), -1);
    EXPECT_FALSE(tcp->readInFlight(c));
    EXPECT_FALSE(tcp->hasConnected());
    EXPECT_EQ(records.texts(),
              std::vector<std::string>{"RTDE client recv package failed: " + ec.message()});
  }
}

TEST_F(RtdeReadCompletion, CancelledReadOfAClosedConnection) {
  // Held across the disconnect, so that its read can complete after a new connection has taken its
  // place.
  auto old = tcp->currentConn();
  ASSERT_EQ(tcp->disconnect(), 0);
  ASSERT_EQ(tcp->connect("127.0.0.1", sim.rtdePort()), 0);
  records.clear();
  EXPECT_EQ(tcp->readCompletion(old, asio::error::operation_aborted, 0), 0);
  EXPECT_EQ(records.texts(),
            std::vector<std::string>{"RTDE client recv package failed: Operation aborted."});
  EXPECT_FALSE(tcp->readInFlight(old));
  auto c = tcp->currentConn();
  // The late completion must not begin a read on the connection that replaced its own.
  EXPECT_FALSE(tcp->readInFlight(c));
  // It did not count: three failures of the new connection still retry.
  for (int i = 0; i < 3; ++i) fail(c);
  EXPECT_TRUE(tcp->hasConnected());
}

// A read that this client's own disconnect (or a new connect) left on the
// way completes with a Debug record, and so does one of a connection whose
// loss was found already (here by the probe): that loss is no news.
TEST_F(RtdeReadCompletion, ReadsLeftOnTheWayByTheClientsOwnCalls) {
  // Which text is recorded depends on the state when the read completes: this one when no
  // connection exists, the other when a new one has taken over.
  const std::string not_connected = "doRead FAILED: RTDE client has not connected";
  const std::string aborted = "RTDE client recv package failed: Operation aborted.";
  auto disconnect = [&] { EXPECT_EQ(tcp->disconnect(), 0); };
  auto reconnect = [&] { EXPECT_EQ(tcp->connect("127.0.0.1", sim.rtdePort()), 0); };
  auto peerCloses = [&] {
    sim.command({{"cmd", "close"}});
    // Waits until the client has noticed the close, since the row is about a loss found before the
    // read completes.
    EXPECT_TRUE(eventually([&] { return !tcp->hasConnected(); }));
  };
  struct Row {
    const char* name;
    std::vector<std::function<void()>> end;  // what happens after the read began
    asio::error_code ec;
    std::size_t n;
    std::string record;
    int level;
  } rows[] = {
      {"own disconnect, read cancelled",
       {disconnect},
       asio::error::operation_aborted,
       0,
       not_connected,
       4},
      {"own disconnect, read done with bytes", {disconnect}, {}, 3, not_connected, 4},
      {"own disconnect and a new connect",
       {disconnect, reconnect},
       asio::error::operation_aborted,
       0,
       aborted,
       4},
      {"the peer ended it", {peerCloses}, asio::error::operation_aborted, 0, not_connected, 4},
      {"the peer ended it, then a new connect",
       {peerCloses, reconnect},
       asio::error::operation_aborted,
       0,
       aborted,
       4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Rows end either connected or not, so a connection is made only where the row before left
    // none.
    if (!tcp->hasConnected()) reconnect();
    // Fetched before the steps run, so the completion belongs to the old connection even in rows
    // that connect again.
    const auto conn = tcp->currentConn();
    ASSERT_TRUE(conn);
    for (const auto& step : row.end) step();
    // Drops what the steps themselves recorded, leaving exactly the completion's one record to
    // check.
    records.clear();
    tcp->readCompletion(conn, row.ec, row.n);
    const auto got = records.snapshot();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, row.record);
    EXPECT_EQ(got[0].level, row.level);
  }
}

}  // namespace test_rtde_packets
