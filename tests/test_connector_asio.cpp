// The JSON-RPC transport against the controller simulator (wire behaviour)
// and a scripted loopback peer (exact bytes, split replies).
#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common_interface/vorn_exception.h"
#include "jsonrpc_client/jsonrpccxx/client.h"
#include "src/connector_asio/connector_asio.h"
#include "tests/support/heap_use.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/rpc_support.h"

namespace test_connector_asio {

using kesh::common_interface::VornException;
using kesh::jsonrpc_client::ApiImpl;
using kesh::jsonrpc_client::remoteCall;
using kesh::vorn_sdk::ConnectorAsio;
using zudiro_test::LoopbackPeer;
using zudiro_test::Records;
using zudiro_test::SimProcess;
using Clock = std::chrono::steady_clock;

namespace {

std::string request(const std::string& id, const std::string& method = "Test.m") {
  return R"({"id":")" + id + R"(","jsonrpc":"2.0","method":")" + method + "\"}";
}

// Connects `conn` to a loopback peer and logs it in, with `timeout_ms` and,
// when given, a handler that keeps the records.
void connectTo(ConnectorAsio& conn, const LoopbackPeer& peer, int timeout_ms,
               Records* records = nullptr) {
  if (records) conn.setLogHandler(records->handler());
  ASSERT_EQ(conn.connect("127.0.0.1", peer.port()), 0);
  conn.login("u", "p");
  conn.setRequestTimeout(timeout_ms);
}

class ConnectorSim : public ::testing::Test {
 protected:
  void SetUp() override {
    conn.setLogHandler(records.handler());
    ASSERT_EQ(conn.connect("127.0.0.1", sim.rpcPort()), 0);
    ASSERT_EQ(conn.login("user", "secret"), 0);
    conn.setRequestTimeout(2000);
  }
  SimProcess sim;
  Records records;
  ConnectorAsio conn;
};

}  // namespace

TEST(ConnectorAsioLifecycle, StateMachineAndRecords) {
  SimProcess sim;
  Records records;
  ConnectorAsio conn;
  conn.setLogHandler(records.handler());
  conn.setLogHandler(nullptr);  // ignored: records keep reaching ours
  conn.setRequestTimeout(2000);

  zudiro_test::Outcome o;
  EXPECT_EQ((o = zudiro_test::outcomeOf([&] { conn.Send(request("a")); })).code, -1);
  EXPECT_EQ(o.what, "RPC client has not connected");
  EXPECT_EQ(conn.login("u", "p"), 0);
  EXPECT_FALSE(conn.hasLogined());

  ASSERT_EQ(conn.connect("127.0.0.1", sim.rpcPort()), 0);
  EXPECT_TRUE(conn.hasConnected());
  EXPECT_EQ((o = zudiro_test::outcomeOf([&] { conn.Send(request("b")); })).code, -2);
  EXPECT_EQ(o.what, "RPC client has not logined");
  conn.setSkipLoginCheck(true);
  sim.setAction("Test.m", {{"result", 7}});
  EXPECT_EQ(conn.Send(request("c")), R"({"id":"c","jsonrpc":"2.0","result":7})");
  conn.setSkipLoginCheck(false);

  EXPECT_EQ(conn.login("u", "p"), 0);
  EXPECT_TRUE(conn.hasLogined());
  EXPECT_EQ(conn.logout(), 0);
  EXPECT_FALSE(conn.hasLogined());

  EXPECT_EQ(conn.disconnect(), 0);
  EXPECT_EQ(conn.disconnect(), 0);
  EXPECT_EQ(records.count("RPC client disconnected."), 1);
  EXPECT_FALSE(conn.hasConnected());

  auto recs = records.snapshot();
  ASSERT_FALSE(recs.empty());
  EXPECT_EQ(recs[0].level, 3);
  EXPECT_EQ(recs[0].text, "Connect to 127.0.0.1:" + std::to_string(sim.rpcPort()));
  EXPECT_EQ(recs[0].file, "connector_asio.h");  // the header names the records
  EXPECT_GT(recs[0].line, 0);
}

TEST(ConnectorAsioLifecycle, ConnectFailures) {
  Records records;
  ConnectorAsio conn;
  conn.setLogHandler(records.handler());

  // A port where nothing listens: take one from a closed listener.
  int port;
  {
    SimProcess sim;
    port = sim.rpcPort();
  }
  EXPECT_EQ(conn.connect("127.0.0.1", port), -8);
  auto recs = records.snapshot();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].level, 1);
  EXPECT_EQ(recs[0].text.rfind("Connect to 127.0.0.1:" + std::to_string(port) + " FAILED: ", 0), 0u)
      << recs[0].text;

  EXPECT_THROW(conn.connect("localhost", port), std::system_error);
  EXPECT_EQ(conn.connect("::1", port), -8);  // the socket is IPv4
  EXPECT_FALSE(conn.hasConnected());
}

TEST(ConnectorAsioLifecycle, FailedReconnectLeavesNoStaleFlags) {
  SimProcess sim;
  Records records;
  ConnectorAsio conn;
  conn.setLogHandler(records.handler());
  ASSERT_EQ(conn.connect("127.0.0.1", sim.rpcPort()), 0);
  conn.login("u", "p");
  // Port 70000 connects to its low 16 bits (4464), where nothing listens here;
  // the records print the int as given.
  EXPECT_EQ(conn.connect("127.0.0.1", 70000), -8);
  EXPECT_EQ(records.count("Disconnect before connect to 127.0.0.1:70000"), 1);
  EXPECT_EQ(records.count("Connect to 127.0.0.1:70000 FAILED: "), 1);
  EXPECT_FALSE(conn.hasConnected());
  EXPECT_FALSE(conn.hasLogined());
  zudiro_test::Outcome o;
  EXPECT_EQ((o = zudiro_test::outcomeOf([&] { conn.Send(request("x")); })).code, -1);

  // A reconnect to a live peer works again.
  EXPECT_EQ(conn.connect("127.0.0.1", sim.rpcPort()), 0);
  EXPECT_TRUE(conn.hasConnected());
}

TEST(ConnectorAsioLifecycle, NonPositiveTimeoutsAreIgnored) {
  SimProcess sim;
  ConnectorAsio conn;
  ASSERT_EQ(conn.connect("127.0.0.1", sim.rpcPort()), 0);
  conn.login("u", "p");
  EXPECT_EQ(conn.setRequestTimeout(300), 0);
  EXPECT_EQ(conn.setRequestTimeout(0), 0);
  EXPECT_EQ(conn.setRequestTimeout(-5), 0);
  sim.setAction("Test.m", {{"no_reply", true}});
  auto start = Clock::now();
  EXPECT_EQ(zudiro_test::outcomeOf([&] { conn.Send(request("t")); }).code, -6);
  // 300 ms kept (the default would be 10 ms).
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
  EXPECT_TRUE(conn.hasConnected());  // after -6 the live connection stays usable
}

TEST(ConnectorAsioWire, RequestFrameIsByteExactAndReplyIsThePayload) {
  const std::string req = request("id-1", "rob1.RobotState.getDof");
  const std::string reply = R"({"id":"id-1","jsonrpc":"2.0","result":6})";
  LoopbackPeer peer(
      {LoopbackPeer::read(8 + req.size()), LoopbackPeer::write(zudiro_test::typeOneFrame(reply))});
  ConnectorAsio conn;
  ASSERT_EQ(conn.connect("127.0.0.1", peer.port()), 0);
  conn.login("u", "p");
  conn.setRequestTimeout(2000);
  EXPECT_EQ(conn.Send(req), reply);
  ASSERT_TRUE(peer.waitDone());
  const std::string expected =
      std::string("\x53\x4F\x46\x01\x00\x00\x00", 7) + static_cast<char>(req.size()) + req;
  EXPECT_EQ(zudiro_test::toHex(peer.received()), zudiro_test::toHex(expected));
}

TEST(ConnectorAsioWire, ReplyInPiecesIsAssembledWithOneRecordPerExtraRead) {
  const std::string req = request("p");
  const std::string reply = R"({"id":"p","jsonrpc":"2.0","result":[1,2,3]})";
  const std::string f = zudiro_test::typeOneFrame(reply);
  // Pieces end inside the marker, inside the length and inside the payload.
  std::vector<LoopbackPeer::Step> steps{LoopbackPeer::read(8 + req.size())};
  const size_t cuts[] = {0, 2, 5, 7, 20, f.size()};
  for (size_t i = 0; i + 1 < std::size(cuts); ++i) {
    if (i) steps.push_back(LoopbackPeer::pause(30));
    steps.push_back(LoopbackPeer::write(f.substr(cuts[i], cuts[i + 1] - cuts[i])));
  }
  LoopbackPeer peer(steps);
  Records records;
  ConnectorAsio conn;
  ASSERT_NO_FATAL_FAILURE(connectTo(conn, peer, 5000, &records));
  EXPECT_EQ(conn.Send(req), reply);
  // Five pieces: one to four extra reads, each with its record (pieces that
  // arrive together are read together).
  int more = records.count("Read more ...");
  EXPECT_GE(more, 1);
  EXPECT_LE(more, 4);
  for (auto& r : records.snapshot()) {
    if (r.text == "Read more ...") {
      EXPECT_EQ(r.level, 4);
      EXPECT_EQ(r.file, "connector_asio.h");
    }
  }
}

TEST_F(ConnectorSim, SilentPeerTimesOutAndConnectionStaysUsable) {
  conn.setRequestTimeout(150);
  sim.script("Test.m", {{{"no_reply", true}}});
  auto start = Clock::now();
  zudiro_test::Outcome o;
  EXPECT_EQ((o = zudiro_test::outcomeOf([&] { conn.Send(request("1")); })).code, -6);
  EXPECT_EQ(o.what, "RPC request timeout.");
  EXPECT_EQ(o.transport, -6);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(120));
  EXPECT_TRUE(conn.hasConnected());
  sim.setAction("Test.m", {{"result", "ok"}});
  conn.setRequestTimeout(2000);
  EXPECT_EQ(conn.Send(request("2")), R"({"id":"2","jsonrpc":"2.0","result":"ok"})");
}

TEST_F(ConnectorSim, PeerClosedDuringRequestIsFoundByTheProbe) {
  conn.setRequestTimeout(300);
  sim.setAction("Test.m", {{"after", "close"}});
  zudiro_test::Outcome o;
  EXPECT_EQ((o = zudiro_test::outcomeOf([&] { conn.Send(request("1")); })).code, -6);
  EXPECT_FALSE(conn.hasConnected());
  EXPECT_FALSE(conn.hasLogined());
  EXPECT_EQ(records.count("Check connection with server FAILED: "), 1);
  EXPECT_EQ(zudiro_test::outcomeOf([&] { conn.Send(request("2")); }).code, -1);
}

TEST_F(ConnectorSim, LateReplyIsNotTakenByTheNextRequest) {
  for (bool together : {false, true}) {
    SCOPED_TRACE(together ? "late and own reply in one write" : "in two writes");
    conn.setRequestTimeout(100);
    sim.script("Test.m", {{{"no_reply", true}, {"result", "first"}},
                          {{"result", "second"}, {"late_first", true}, {"together", together}}});
    EXPECT_EQ(zudiro_test::outcomeOf([&] { conn.Send(request("r1")); }).code, -6);
    conn.setRequestTimeout(2000);
    // The JSON-RPC client's filter tells the late reply from its own.
    jsonrpccxx::ReplyToId own("r2");
    std::string reply;
    conn.SendInto(request("r2"), reply, &own);
    EXPECT_EQ(reply, R"({"id":"r2","jsonrpc":"2.0","result":"second"})");
  }
}

// The transport reads no ids: it asks the caller's filter about every reply
// frame, drops a refused one and reads on.
TEST_F(ConnectorSim, EveryReplyFrameGoesToTheFilter) {
  struct Recording : jsonrpccxx::ReplyFilter {
    std::vector<std::string> seen;
    bool accepts(const char* payload, std::size_t size) override {
      seen.emplace_back(payload, size);
      return seen.size() == 2;
    }
  };
  conn.setRequestTimeout(100);
  sim.script("Test.m", {{{"no_reply", true}, {"result", "first"}},
                        {{"result", "second"}, {"late_first", true}}});
  EXPECT_EQ(zudiro_test::outcomeOf([&] { conn.Send(request("r1")); }).code, -6);
  conn.setRequestTimeout(2000);
  Recording filter;
  std::string reply;
  conn.SendInto(request("r2"), reply, &filter);
  const std::string own = R"({"id":"r2","jsonrpc":"2.0","result":"second"})";
  EXPECT_EQ(reply, own);
  EXPECT_EQ(filter.seen,
            (std::vector<std::string>{R"({"id":"r1","jsonrpc":"2.0","result":"first"})", own}));
}

TEST_F(ConnectorSim, ResetPeerFailsAndDisconnects) {
  sim.setAction("Test.m", {{"after", "rst"}});
  zudiro_test::Outcome o;
  int code = (o = zudiro_test::outcomeOf([&] { conn.Send(request("1")); })).code;
  EXPECT_TRUE(code == -7 || code == -5) << code << " " << o.what;
  EXPECT_FALSE(conn.hasConnected());
}

TEST_F(ConnectorSim, HugeLengthInReplyHeaderFailsAndDisconnects) {
  // 2^31: beyond what the frame's signed length count holds.
  sim.setAction("Test.m", {{"raw_hex", "534f4601800000007b7d"}});
  zudiro_test::Outcome o;
  EXPECT_EQ((o = zudiro_test::outcomeOf([&] { conn.Send(request("1")); })).code, -7);
  EXPECT_EQ(o.what, "RPC client recv package failed: frame length 2147483648 exceeds 2147483647");
  EXPECT_FALSE(conn.hasConnected());
}

TEST_F(ConnectorSim, SecondThreadIsBusyWhileFirstWaits) {
  sim.setAction("Test.m", {{"result", "slow"}, {"delay_ms", 600}});
  const std::string req_a = request("A");
  auto a = std::async(std::launch::async, [&] { return conn.Send(req_a); });
  ASSERT_TRUE(sim.waitRequests(1));
  auto start = Clock::now();
  zudiro_test::Outcome o;
  EXPECT_EQ((o = zudiro_test::outcomeOf([&] { conn.Send(request("B")); })).code, -4);
  auto waited = Clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(90));
  EXPECT_LT(waited, std::chrono::milliseconds(550));
  EXPECT_EQ(o.what, "RPC client is busy(" + req_a + ")");
  EXPECT_EQ(a.get(), R"({"id":"A","jsonrpc":"2.0","result":"slow"})");
}

TEST_F(ConnectorSim, EmptyPayloadFrameEndsReadingWithoutReply) {
  conn.setRequestTimeout(200);
  sim.script("Test.m", {{{"raw_hex", "534f46010000000000"}}});
  EXPECT_EQ(zudiro_test::outcomeOf([&] { conn.Send(request("1")); }).code, -6);
  EXPECT_TRUE(conn.hasConnected());
}

// Hostile peers: whatever the peer does, a request ends within its time-out
// plus a scheduling margin, and leaves no half frame on the wire.
namespace {

// How long a hostile peer keeps the client's socket open after its script:
// the rest of the test (its destructor closes it).
constexpr size_t kSilentUntilTheEnd = size_t(1) << 40;

double msSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

}  // namespace

TEST(ConnectorAsioHostile, NonFrameStreamPastTheTimeoutThenSilenceStaysBounded) {
  const std::string req = request("g");
  // Bytes that never make a frame keep arriving past the time-out; then the
  // peer stays silent with the socket open.
  std::vector<LoopbackPeer::Step> steps{LoopbackPeer::read(8 + req.size())};
  for (int i = 0; i < 400; ++i) steps.push_back(LoopbackPeer::write(std::string(64 * 1024, 'x')));
  steps.push_back(LoopbackPeer::read(kSilentUntilTheEnd));
  LoopbackPeer peer(steps);
  ConnectorAsio conn;
  ASSERT_NO_FATAL_FAILURE(connectTo(conn, peer, 300));

  auto first = std::async(std::launch::async, [&] {
    auto t0 = Clock::now();
    auto o = zudiro_test::outcomeOf([&] { conn.Send(req); });
    return std::make_pair(o, msSince(t0));
  });
  ASSERT_TRUE(peer.waitReceived(8 + req.size()));
  // A second caller meanwhile is busy within its own bound.
  auto t1 = Clock::now();
  auto busy = zudiro_test::outcomeOf([&] { conn.Send(request("h")); });
  const double busy_ms = msSince(t1);
  EXPECT_EQ(busy.code, -4) << busy.what;
  EXPECT_LT(busy_ms, 100 + 400);

  auto result = first.get();
  EXPECT_EQ(result.first.code, -6) << result.first.what;
  EXPECT_EQ(result.first.what, "RPC request timeout.");
  EXPECT_LT(result.second, 300 + 700) << "the call must not wait for the peer";
  EXPECT_EQ(conn.disconnect(), 0);
  EXPECT_FALSE(conn.hasConnected());
}

TEST(ConnectorAsioHostile, TimeoutInsideAPartlyWrittenFrameClosesTheConnection) {
  // The peer reads nothing, so a request larger than the socket buffers is
  // still being written when its time runs out.
  LoopbackPeer peer({LoopbackPeer::pause(0)});
  Records records;
  ConnectorAsio conn;
  ASSERT_NO_FATAL_FAILURE(connectTo(conn, peer, 300, &records));
  const std::string big = R"({"id":"big","jsonrpc":"2.0","method":"Test.m","params":{"p":")" +
                          std::string(32u << 20, 'a') + R"("}})";

  auto t0 = Clock::now();
  zudiro_test::Outcome o = zudiro_test::outcomeOf([&] { conn.Send(big); });
  EXPECT_EQ(o.code, -6) << o.what;
  EXPECT_EQ(o.what, "RPC request timeout.");
  EXPECT_LT(msSince(t0), 300 + 700);
  // No later frame could be read right after half a frame: the connection is gone.
  EXPECT_FALSE(conn.hasConnected());
  EXPECT_FALSE(conn.hasLogined());
  EXPECT_EQ(records.count("RPC client disconnected."), 1);

  auto t1 = Clock::now();
  o = zudiro_test::outcomeOf([&] { conn.Send(request("next")); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "RPC client has not connected");
  EXPECT_LT(msSince(t1), 150) << "fails at once, not by its time-out";
}

// A reply frame may be as long as its length field allows (2^31 - 1): one
// just over 64 MiB arrives whole through a remote call, and the connection
// serves the next call. Memory follows the bytes that arrive, and the
// buffers let the large reply go after the call.
TEST(ConnectorAsioLargeReply, ReplyOver64MiBArrivesWholeAndTheNextCallWorks) {
  const std::size_t size = (std::size_t(64) << 20) + 1024;
  // The result's characters follow a pattern, so no second copy is needed
  // to check it.
  const auto expected = [](std::size_t i) { return static_cast<char>('a' + i % 23); };
  int calls = 0;
  LoopbackPeer peer({LoopbackPeer::serve([&](const std::string& payload) {
    const std::string id = nlohmann::json::parse(payload)["id"].dump();
    std::string text = R"({"id":)" + id + R"(,"jsonrpc":"2.0","result":")";
    if (calls++ == 0) {
      const std::size_t head = text.size();
      text.resize(head + size);
      for (std::size_t i = 0; i < size; ++i) text[head + i] = expected(i);
    } else {
      text += "next";
    }
    text += "\"}";
    return zudiro_test::typeOneFrame(text);
  })});
  auto conn = std::make_shared<ConnectorAsio>();
  int reads = 0;
  conn->setLogHandler([&](int, const char*, int, const std::string& text) {
    if (text == "Read more ...") ++reads;
  });
  ASSERT_NO_FATAL_FAILURE(connectTo(*conn, peer, 60000));
  ApiImpl block(std::make_shared<jsonrpccxx::JsonRpcClient>(conn, jsonrpccxx::version::v2),
                "Test.");
  const std::size_t before = zudiro_test::heapInUse();
  std::size_t peak = before;
  {
    std::string got;
    zudiro_test::HeapPeak sampled;
    const zudiro_test::Outcome o =
        zudiro_test::outcomeOf([&] { got = remoteCall<std::string>(&block, "getBig"); });
    peak = sampled.stop();
    ASSERT_EQ(o.what, "");
    ASSERT_EQ(got.size(), size);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < size; ++i) wrong += got[i] != expected(i);
    EXPECT_EQ(wrong, 0u);
  }
  EXPECT_GT(reads, 1000);
  // Over the whole call: the peer's frame, the reader's buffer, the reply
  // and the decoded result, each about the reply's size; nothing reserved
  // ahead of the bytes (a buffer that doubled would pass this).
  EXPECT_LT(peak - before, 4 * size + size / 2) << "peak " << peak << " before " << before;
  EXPECT_EQ(remoteCall<std::string>(&block, "getNext"), "next");
  EXPECT_TRUE(conn->hasConnected());
  EXPECT_LT(zudiro_test::heapInUse(), before + (std::size_t(4) << 20))
      << "the large reply's buffers were let go";
}

// A peer may declare a frame of 2^31 - 1 bytes and send only some: the
// buffer holds what arrived, never the declared length, and lets it go when
// the request ends.
TEST(ConnectorAsioHostile, DeclaredLengthAtTheBoundAllocatesOnlyWhatArrives) {
  const std::string req = request("h");
  const std::size_t sent = std::size_t(2) << 20;
  LoopbackPeer peer(
      {LoopbackPeer::read(8 + req.size()),
       LoopbackPeer::write(std::string("SOF\x01\x7f\xff\xff\xff", 8) + std::string(sent, 'x')),
       LoopbackPeer::read(kSilentUntilTheEnd)});
  ConnectorAsio conn;
  std::size_t arrived_reads = 0;
  conn.setLogHandler([&](int, const char*, int, const std::string& text) {
    if (text == "Read more ...") ++arrived_reads;
  });
  ASSERT_NO_FATAL_FAILURE(connectTo(conn, peer, 1500));
  const std::size_t before = zudiro_test::heapInUse();
  zudiro_test::HeapPeak sampled;
  const zudiro_test::Outcome o = zudiro_test::outcomeOf([&] { conn.Send(req); });
  const std::size_t peak = sampled.stop();
  EXPECT_EQ(o.code, -6) << o.what;
  EXPECT_EQ(o.what, "RPC request timeout.");
  // Every byte sent was read (in reads of 1 KiB), into a buffer of about
  // their size.
  EXPECT_GE(arrived_reads, sent / 1024 - 1);
  EXPECT_LT(peak - before, 4 * sent) << "peak " << peak << " before " << before;
  EXPECT_LT(zudiro_test::heapInUse(), before + (std::size_t(1) << 20))
      << "the partial frame's buffer was let go";
}

TEST(ConnectorAsioHostile, BusyTextQuotesABoundedPreviewOfTheRequest) {
  const std::string big = R"({"id":"long","jsonrpc":"2.0","method":"Test.m","params":{"p":")" +
                          std::string(100000, 'q') + R"("}})";
  LoopbackPeer peer({LoopbackPeer::read(8 + big.size()), LoopbackPeer::read(kSilentUntilTheEnd)});
  ConnectorAsio conn;
  ASSERT_NO_FATAL_FAILURE(connectTo(conn, peer, 600));
  auto first = std::async(std::launch::async,
                          [&] { return zudiro_test::outcomeOf([&] { conn.Send(big); }); });
  ASSERT_TRUE(peer.waitReceived(8 + big.size()));
  auto busy = zudiro_test::outcomeOf([&] { conn.Send(request("h")); });
  EXPECT_EQ(busy.code, -4);
  const std::string head = "RPC client is busy(" + big.substr(0, 100);
  EXPECT_EQ(busy.what.rfind(head, 0), 0u) << busy.what.substr(0, 200);
  EXPECT_LT(busy.what.size(), 1000u);
  EXPECT_EQ(busy.what.back(), ')');
  EXPECT_EQ(first.get().code, -6);
}

// A log handler may call the same client: the records of a request reach it
// once the request lock is released, so the handler's call is a request of
// its own after the one that wrote them, which keeps its reply. A request
// made on the thread that holds the lock (here by the reply filter) fails
// at once as busy and touches nothing of the request in flight.
TEST(ConnectorAsioLogging, AHandlerMayCallTheSameClientAndNothingReentersARequest) {
  const std::string long_result(3000, 'o');  // several reads of 1024 bytes
  LoopbackPeer peer({LoopbackPeer::serve([&](const std::string& payload) {
    const nlohmann::json call = nlohmann::json::parse(payload);
    const std::string result = call["method"] == "Test.big" ? long_result : "small";
    return zudiro_test::typeOneFrame(
        nlohmann::json{{"id", call["id"]}, {"jsonrpc", "2.0"}, {"result", result}}.dump());
  })});
  auto conn = std::make_shared<ConnectorAsio>();
  ASSERT_NO_FATAL_FAILURE(connectTo(*conn, peer, 2000));
  ApiImpl block(std::make_shared<jsonrpccxx::JsonRpcClient>(conn, jsonrpccxx::version::v2),
                "Test.");
  std::string inner;
  conn->setLogHandler([&](int, const char*, int, const std::string& text) {
    if (text == "Read more ..." && inner.empty()) inner = remoteCall<std::string>(&block, "small");
  });
  EXPECT_EQ(remoteCall<std::string>(&block, "big"), long_result);
  EXPECT_EQ(inner, "small");

  struct Reentering : jsonrpccxx::ReplyFilter {
    ConnectorAsio* conn = nullptr;
    zudiro_test::Outcome inner;
    bool accepts(const char*, std::size_t) override {
      inner = zudiro_test::outcomeOf([&] { conn->Send(request("inner")); });
      return true;
    }
  } filter;
  filter.conn = conn.get();
  std::string reply;
  const auto t0 = Clock::now();
  conn->SendInto(request("outer", "Test.small"), reply, &filter);
  EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(500));
  EXPECT_EQ(filter.inner.code, -4);
  EXPECT_EQ(filter.inner.what.rfind("RPC client is busy(", 0), 0u) << filter.inner.what;
  EXPECT_EQ(nlohmann::json::parse(reply)["result"], "small");
  EXPECT_EQ(nlohmann::json::parse(reply)["id"], "outer");
}

}  // namespace test_connector_asio
