// The script connector against the simulator's script side: exact bytes of
// the sends, the state machine with its records, the cutting of event
// batches, and a peer that ends or resets the connection.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "src/connector_script_tcp/connector_script_tcp.h"
#include "src/connector_script_tcp/event_batch.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/rpc_support.h"
#include "tests/support/rtde_support.h"
#include "tests/support/script_peer.h"
#include "tests/support/script_support.h"
#include "tests/support/temp_file.h"

namespace test_connector_script_tcp {

using kesh::vorn_sdk::ConnectorScriptTcp;
using kesh::vorn_sdk::ScriptWriter;
using zudiro_test::CapturingScriptConnector;
using zudiro_test::Records;
using zudiro_test::SimProcess;
using zudiro_test::TempFile;
using zudiro_test::WaitList;
using Clock = std::chrono::steady_clock;

namespace {

const std::string T = "\r\n\r\n";

double processCpuSeconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Holds the receive thread inside its first event until released.
struct HoldingConnector : ConnectorScriptTcp {
  std::promise<void> entered, release;
  std::atomic<bool> first{true};
  int parseEvent(std::string) override {
    if (first.exchange(false)) {
      entered.set_value();
      release.get_future().wait();
    }
    return 0;
  }
};

// A connector logged in to a fresh simulator, its event texts captured.
class ScriptChannel : public ::testing::Test {
 protected:
  void SetUp() override {
    conn.setLogHandler(records.handler());
    conn.setEventCallback([this](int code) { events.push(code); });
    ASSERT_EQ(conn.connect("127.0.0.1", sim.scriptPort()), 0);
    ASSERT_TRUE(zudiro_test::waitScriptConnections(sim, 1));
    ASSERT_EQ(conn.login("user", "secret"), 0);
    ASSERT_TRUE(records.waitFor("Start vorn_script recv polling..."));
  }
  void TearDown() override { conn.disconnect(); }
  SimProcess sim;
  Records records;
  WaitList<int> events;
  WaitList<std::string> texts;
  CapturingScriptConnector conn{texts};
};

// A FIFO in a fresh folder, removed with it.
struct Fifo {
  std::string dir, path;
  Fifo() {
    char name[] = "/tmp/zudiro_fifo_XXXXXX";
    dir = ::mkdtemp(name) ? name : "/tmp";
    path = dir + "/script.fifo";
    ::mkfifo(path.c_str(), 0600);
  }
  ~Fifo() {
    ::unlink(path.c_str());
    ::rmdir(dir.c_str());
  }
  // Whether this process has the FIFO open (a sendFile reading it).
  bool openHere() const {
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds) return false;
    bool found = false;
    char target[4096];
    while (dirent* e = ::readdir(fds)) {
      const std::string link = std::string("/proc/self/fd/") + e->d_name;
      const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
      if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == path) found = true;
    }
    ::closedir(fds);
    return found;
  }
  // A writer comes, writes `text` and goes: a reader still waiting ends.
  void write(const std::string& text) const {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) return;
    if (!text.empty()) (void)!::write(fd, text.data(), text.size());
    ::close(fd);
  }
};

}  // namespace

TEST(ScriptConnectorLifecycle, StateMachineAndRecords) {
  SimProcess sim;
  Records records;
  ConnectorScriptTcp conn;
  conn.setLogHandler(records.handler());
  conn.setLogHandler(nullptr);  // ignored: records keep reaching ours

  // Never connected.
  EXPECT_FALSE(conn.hasConnected());
  EXPECT_FALSE(conn.hasLogined());
  EXPECT_EQ(conn.login("u", "p"), -1);
  EXPECT_TRUE(records.texts().empty());  // a refused login is silent
  EXPECT_EQ(conn.sendString("a"), -1);
  EXPECT_EQ(conn.send("f", [](ScriptWriter&) { return 0; }), -1);
  EXPECT_EQ(conn.doRead(), -1);
  EXPECT_EQ(conn.disconnect(), 0);
  EXPECT_EQ(records.texts(),
            (std::vector<std::string>{
                "SCRIPT Tcp client send FAILED: not connected",
                "SCRIPT Tcp client send FAILED: not connected",
                "doRead FAILED: SCRIPT client has not connected, socket will be closed"}));
  records.clear();

  // Connected, not logged in; a second connect changes nothing.
  ASSERT_EQ(conn.connect("127.0.0.1", sim.scriptPort()), 0);
  EXPECT_TRUE(records.texts().empty());  // a successful connect is silent
  EXPECT_TRUE(conn.hasConnected());
  EXPECT_EQ(conn.connect("127.0.0.1", sim.scriptPort()), 1);
  EXPECT_EQ(conn.sendString("a"), -1);
  EXPECT_EQ(conn.sendFile("/nonexistent"), -1);
  EXPECT_EQ(conn.send("f", [](ScriptWriter&) { return 0; }), -1);
  auto recs = records.snapshot();
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(recs[0].level, 2);
  EXPECT_EQ(recs[0].text, "SCRIPT client already connected");
  EXPECT_EQ(recs[0].file, "connector_script_tcp.h");  // the connector's header
  EXPECT_GT(recs[0].line, 0);
  EXPECT_EQ(recs[1].level, 1);
  EXPECT_EQ(recs[1].text, "SCRIPT Tcp client send FAILED: not logined");
  EXPECT_EQ(recs[2].text, "SCRIPT Tcp client send FAILED: not logined");
  EXPECT_EQ(recs[3].text, "SCRIPT client send FAILED: not logined");
  records.clear();

  // Login: the caller's and the thread's records, in either order.
  ASSERT_EQ(conn.login("u", "p"), 0);
  EXPECT_TRUE(conn.hasLogined());
  ASSERT_TRUE(records.waitFor("Start vorn_script recv polling..."));
  EXPECT_EQ(records.count("Script Client login"), 1);

  // A second login while polling is not acknowledged.
  const auto start = Clock::now();
  EXPECT_EQ(conn.login("u", "p"), -1);
  EXPECT_GE(Clock::now() - start, std::chrono::seconds(1));
  EXPECT_TRUE(conn.hasLogined());
  EXPECT_EQ(records.count("Script client login TIMEOUT: "), 1);
  auto timeout = records.snapshot().back();
  EXPECT_EQ(timeout.level, 1);
  EXPECT_EQ(timeout.text.substr(timeout.text.size() - 2), "us");

  // Logout followed at once by login: the thread pauses and acknowledges.
  EXPECT_EQ(conn.logout(), 0);
  EXPECT_FALSE(conn.hasLogined());
  EXPECT_EQ(conn.login("u", "p"), 0);
  EXPECT_TRUE(records.waitFor("Pause vorn_script recv polling..."));
  EXPECT_TRUE(records.waitFor("Start vorn_script recv polling...", 2));
  EXPECT_EQ(records.count("Script Tcp Client logout"), 1);

  // Disconnect while polling: the cancelled read is silent.
  records.clear();
  EXPECT_EQ(conn.disconnect(), 0);
  EXPECT_FALSE(conn.hasLogined());
  EXPECT_FALSE(conn.hasConnected());
  EXPECT_TRUE(records.waitFor("Pause vorn_script recv polling..."));
  EXPECT_EQ(conn.disconnect(), 0);
  EXPECT_EQ(records.count("SCRIPT Tcp client disconnected."), 1);
  EXPECT_EQ(records.count("Script Tcp client recv package failed"), 0);
}

TEST(ScriptConnectorLifecycle, ConnectFailures) {
  Records records;
  ConnectorScriptTcp conn;
  conn.setLogHandler(records.handler());
  int port;
  {
    SimProcess sim;
    port = sim.scriptPort();
  }
  EXPECT_EQ(conn.connect("127.0.0.1", port), -1);
  EXPECT_EQ(conn.connect("::1", port), -1);  // the socket is IPv4
  auto recs = records.snapshot();
  ASSERT_EQ(recs.size(), 2u);
  for (auto& r : recs) {
    EXPECT_EQ(r.level, 1);
    EXPECT_EQ(r.text.rfind("SCRIPT client connected FAILED: ", 0), 0u) << r.text;
    EXPECT_GT(r.text.size(), std::string("SCRIPT client connected FAILED: ").size());
  }
  EXPECT_THROW(conn.connect("localhost", port), std::system_error);
  EXPECT_FALSE(conn.hasConnected());
}

TEST(ScriptConnectorLifecycle, PortUsesItsLow16Bits) {
  SimProcess sim;
  ConnectorScriptTcp conn;
  EXPECT_EQ(conn.connect("127.0.0.1", sim.scriptPort() + 65536), 0);
  EXPECT_TRUE(conn.hasConnected());
}

TEST_F(ScriptChannel, SendsAreByteExact) {
  TempFile file(std::string("line 1\n\0\xff", 9));
  TempFile empty("");
  EXPECT_EQ(conn.sendString("a"), 0);
  EXPECT_EQ(conn.sendString("x" + T), 0);
  EXPECT_EQ(conn.sendString("a" + T + "b"), -1);
  EXPECT_EQ(conn.send("f",
                      [](ScriptWriter& w) {
                        w.append("x = 1");
                        return 0;
                      }),
            0);
  EXPECT_EQ(conn.send("g",
                      [](ScriptWriter& w) {
                        w.append("y" + T);  // a writer's terminator is not refused
                        return 0;
                      }),
            0);
  EXPECT_EQ(conn.sendFile(file.path), 0);
  EXPECT_EQ(conn.sendFile(empty.path), 0);
  EXPECT_EQ(conn.sendFile("/nonexistent/script.lua"), -1);
  EXPECT_EQ(conn.sendString(""), 0);

  const std::string expected = "a" + T + "x" + T + T + "def f() \nx = 1\nend\n" + T +
                               "def g() \ny" + T + "\nend\n" + T +
                               std::string("line 1\n\0\xff", 9) + T + T + T;
  const auto count_scripts = [](const std::string& s) {
    int n = 0;
    for (auto at = s.find(T); at != std::string::npos; at = s.find(T, at + 4)) ++n;
    return n;
  };
  ASSERT_TRUE(zudiro_test::waitScripts(sim, count_scripts(expected)));
  EXPECT_EQ(zudiro_test::toHex(zudiro_test::scriptsReceived(sim).raw),
            zudiro_test::toHex(expected));
  EXPECT_EQ(zudiro_test::toHex(zudiro_test::scriptsReceived(sim).raw.substr(0, 5)), "610d0a0d0a");

  auto recs = records.snapshot();
  std::vector<std::string> errors;
  for (auto& r : recs)
    if (r.level == 1) errors.push_back(r.text);
  EXPECT_EQ(errors,
            (std::vector<std::string>{
                "Script send fail! The script contains '\\r\\n\\r\\n' at index [1]\n",
                "SCRIPT Tcp client send FAILED: cannot open file /nonexistent/script.lua"}));
}

TEST_F(ScriptChannel, WriterFailuresSendNothing) {
  EXPECT_THROW(conn.send("f", nullptr), std::bad_function_call);
  EXPECT_THROW(conn.send("f", [](ScriptWriter&) -> int { throw std::runtime_error("writer"); }),
               std::runtime_error);
  // The lock was released: another thread can send.
  EXPECT_EQ(std::async(std::launch::async, [&] { return conn.sendString("after"); }).get(), 0);
  ASSERT_TRUE(zudiro_test::waitScripts(sim, 1));
  EXPECT_EQ(zudiro_test::scriptsReceived(sim).raw, "after" + T);
}

TEST_F(ScriptChannel, WriterRunsWithoutTheConnectorLock) {
  // The writer waits for the receive thread, which sends from its event
  // handler: with the writer under the connector lock this deadlocks.
  struct Replying : ConnectorScriptTcp {
    std::promise<int> sent;
    int parseEvent(std::string) override {
      sent.set_value(sendString("from the receive thread"));
      return 0;
    }
  } replying;
  replying.setLogHandler(records.handler());
  ASSERT_EQ(replying.connect("127.0.0.1", sim.scriptPort()), 0);
  ASSERT_TRUE(zudiro_test::waitScriptConnections(sim, 2));
  ASSERT_EQ(replying.login("u", "p"), 0);
  auto sent = replying.sent.get_future();
  EXPECT_EQ(
      replying.send("f",
                    [&](ScriptWriter& w) {
                      zudiro_test::sendBatch(sim, {R"({"event":"x"})"});
                      w.append(sent.wait_for(std::chrono::seconds(5)) == std::future_status::ready
                                   ? "ready"
                                   : "timed out");
                      return 0;
                    }),
      0);
  EXPECT_EQ(sent.get(), 0);
  ASSERT_TRUE(zudiro_test::waitScripts(sim, 2));
  auto scripts = zudiro_test::scriptsReceived(sim).scripts;
  EXPECT_EQ(scripts,
            (std::vector<std::string>{"from the receive thread", "def f() \nready\nend\n"}));
  replying.disconnect();
}

TEST_F(ScriptChannel, BatchesAreCutIntoEventTexts) {
  struct Case {
    const char* name;
    std::vector<std::string> events;
    std::string sep;
    std::vector<std::string> texts;
  };
  const std::vector<Case> cases = {
      {"line feed", {R"({"a":1})", R"({"b":2})"}, "\n", {R"({"a":1})", R"({"b":2})" + T}},
      {"every white space",
       {"{}", R"({"c":[]})", "{ }"},
       " \t\v\f\r\n",
       {"{}", R"({"c":[]})", "{ }" + T}},
      {"braces inside strings",
       {R"({"s":"} {","t":"\"} {"})", R"({"u":"\\"})"},
       " ",
       {R"({"s":"} {","t":"\"} {"})", R"({"u":"\\"})" + T}},
      {"no white space is no boundary", {R"({"a":1}{"b":2})"}, "", {R"({"a":1}{"b":2})" + T}},
  };
  std::size_t seen = 0;
  for (const auto& c : cases) {
    zudiro_test::sendBatch(sim, c.events, c.sep);
    ASSERT_TRUE(texts.waitCount(seen + c.texts.size())) << c.name;
    auto all = texts.items();
    EXPECT_EQ(std::vector<std::string>(all.begin() + seen, all.end()), c.texts) << c.name;
    seen = all.size();
  }
}

TEST_F(ScriptChannel, TerminatorSplitOverReadsCompletesTheBatch) {
  // The second write holds only "\n\r\n": fewer than four bytes.
  zudiro_test::sendRaw(sim,
                       R"({"a":1})"
                       "\r"
                       "\n\r\n",
                       8, 100);
  ASSERT_TRUE(texts.waitCount(1));
  EXPECT_EQ(texts.items(), (std::vector<std::string>{R"({"a":1})" + T}));
  // A batch whose terminator stands in the middle of a read goes at once;
  // the rest waits for its own terminator.
  zudiro_test::sendRaw(sim, R"({"b":2})" + T + R"({"c")", 0, 0);
  ASSERT_TRUE(texts.waitCount(2));
  EXPECT_EQ(texts.items()[1], R"({"b":2})" + T);
  zudiro_test::sendRaw(sim, ":3}" + T, 0, 0);
  ASSERT_TRUE(texts.waitCount(3));
  EXPECT_EQ(texts.items()[2], R"({"c":3})" + T);
}

TEST_F(ScriptChannel, LeftoversDieWithTheirConnection) {
  // Glued to the next connection's first batch they would be parsed as part
  // of its first event.
  zudiro_test::sendRaw(sim, "{\"a\":1}\n");
  // The peer's end of stream follows the bytes: once the probe sees it, the
  // bytes have been read.
  sim.command({{"cmd", "close"}});
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (conn.hasConnected() && Clock::now() < deadline) std::this_thread::yield();
  ASSERT_FALSE(conn.hasConnected());
  ASSERT_EQ(conn.connect("127.0.0.1", sim.scriptPort()), 0);
  ASSERT_TRUE(zudiro_test::waitScriptConnections(sim, 2));
  ASSERT_EQ(conn.login("u", "p"), 0);
  zudiro_test::sendBatch(sim, {R"({"b":2})"});
  ASSERT_TRUE(texts.waitCount(1));
  EXPECT_EQ(texts.items(), (std::vector<std::string>{R"({"b":2})" + T}));
}

TEST_F(ScriptChannel, PeerCloseDoesNotSpin) {
  sim.command({{"cmd", "close"}});
  ASSERT_TRUE(sim.command({{"cmd", "wait_events"}, {"n", 2}, {"timeout_ms", 5000}})["ok"]);
  const double before = processCpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the measuring window
  EXPECT_LT(processCpuSeconds() - before, 0.2);
  EXPECT_FALSE(conn.hasConnected());
  EXPECT_FALSE(conn.hasLogined());
  ASSERT_TRUE(events.waitCount(1));
  EXPECT_EQ(events.items(), std::vector<int>{1});
  EXPECT_TRUE(records.waitFor("Pause vorn_script recv polling..."));
  // The end of the stream is the connection's loss, said once.
  EXPECT_EQ(records.count("Script Tcp client recv package failed: End of file"), 1);
  EXPECT_EQ(records.count("SCRIPT Tcp client disconnected"), 0);
}

TEST_F(ScriptChannel, ResetIsALostConnectionSaidOnce) {
  sim.command({{"cmd", "rst"}});
  ASSERT_TRUE(records.waitFor("Script Tcp client recv package failed: "));
  std::vector<std::string> seen;
  for (auto& t : records.texts()) {
    if (t.rfind("SCRIPT Tcp client disconnected", 0) == 0 ||
        t.rfind("Script Tcp client recv", 0) == 0)
      seen.push_back(t);
  }
  // Nobody disconnected: the controller ended it.
  EXPECT_EQ(seen, (std::vector<std::string>{"Script Tcp client recv package failed: " +
                                            std::system_category().message(ECONNRESET)}));
  EXPECT_FALSE(conn.hasConnected());
  EXPECT_EQ(events.items(), std::vector<int>{1});
}

TEST_F(ScriptChannel, FailedWriteClosesAndCallsTheEventCallback) {
  // The receive thread is held inside an event, so only the write can see
  // the reset.
  // Declared before the connector: its thread may still record or call back
  // until the connector is destroyed (a failed assertion ends the test early).
  Records holding_records;
  WaitList<int> holding_events;
  HoldingConnector holding;
  holding.setLogHandler(holding_records.handler());
  holding.setEventCallback([&](int code) { holding_events.push(code); });
  conn.disconnect();
  ASSERT_EQ(holding.connect("127.0.0.1", sim.scriptPort()), 0);
  ASSERT_TRUE(zudiro_test::waitScriptConnections(sim, 2));
  ASSERT_EQ(holding.login("u", "p"), 0);
  zudiro_test::sendBatch(sim, {"{}"});
  holding.entered.get_future().wait();
  sim.command({{"cmd", "rst"}});
  TempFile file("x");
  // Writes succeed until the reset has arrived.
  int result = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (result == 0 && Clock::now() < deadline) result = holding.sendFile(file.path);
  EXPECT_EQ(result, -1);
  holding.release.set_value();
  EXPECT_EQ(holding_records.count("SCRIPT Tcp client write FAILED: "), 1);
  EXPECT_EQ(holding_events.items(), std::vector<int>{1});
  EXPECT_FALSE(holding.hasConnected());
  // The thread sees the closed socket and pauses.
  EXPECT_TRUE(holding_records.waitFor("Pause vorn_script recv polling..."));
  EXPECT_FALSE(holding.hasLogined());
  EXPECT_EQ(holding.disconnect(), 0);  // not connected: silent
  EXPECT_EQ(holding_records.count("SCRIPT Tcp client disconnected"), 0);
}

TEST_F(ScriptChannel, ReloginBeforeTheThreadLooks) {
  // Disconnect, connect and login while the thread is inside an event: when
  // it looks, the flag is set again, yet its polling round must end so that
  // it acknowledges the new login.
  HoldingConnector holding;
  holding.setLogHandler(records.handler());
  conn.disconnect();
  ASSERT_EQ(holding.connect("127.0.0.1", sim.scriptPort()), 0);
  ASSERT_TRUE(zudiro_test::waitScriptConnections(sim, 2));
  ASSERT_EQ(holding.login("u", "p"), 0);
  zudiro_test::sendBatch(sim, {"{}"});
  holding.entered.get_future().wait();
  EXPECT_EQ(holding.disconnect(), 0);
  ASSERT_EQ(holding.connect("127.0.0.1", sim.scriptPort()), 0);
  auto login = std::async(std::launch::async, [&] { return holding.login("u", "p"); });
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (!holding.hasLogined() && Clock::now() < deadline) std::this_thread::yield();
  holding.release.set_value();
  EXPECT_EQ(login.get(), 0);
  EXPECT_EQ(holding.disconnect(), 0);
}

TEST_F(ScriptChannel, ConcurrentProbesSendsAndReplacedCallbacks) {
  // For the thread checker: the probe, sends, the receive thread and the
  // setters share the socket and the callbacks.
  std::atomic<bool> stop{false};
  std::thread prober([&] {
    while (!stop) conn.hasConnected();
  });
  std::thread setter([&] {
    for (int i = 0; !stop; ++i) {
      conn.setLogHandler(records.handler());
      conn.setEventCallback(i % 2 ? nullptr : std::function<void(int)>([](int) {}));
      conn.subscribeScriptError([](const std::string&) {});
    }
  });
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(conn.sendString("s" + std::to_string(i)), 0);
    zudiro_test::sendBatch(sim, {"{}", "{}"});
  }
  EXPECT_TRUE(texts.waitCount(100));
  EXPECT_TRUE(zudiro_test::waitScripts(sim, 50));
  stop = true;
  prober.join();
  setter.join();
}

TEST(ScriptEventBatch, CutsLikeTheBoundaryPatternOutsideStrings) {
  struct Case {
    std::string batch;
    std::vector<std::string> texts;
  };
  const std::vector<Case> cases = {
      {"{}" + T, {"{}" + T}},
      {"{} {}" + T, {"{}", "{}" + T}},
      {"{}" + T + "{}" + T, {"{}", "{}" + T}},
      {"}} \n }  {x}", {"}} \n }", "{x}"}},
      {"{\"a\":\"}\\\" {\"} {}", {"{\"a\":\"}\\\" {\"}", "{}"}},
      {"", {""}},
      // A lost opening: the scan starts where the repair puts it.
      {"a\":\"} {\"} {\"b\":2}" + T, {"a\":\"} {\"}", "{\"b\":2}" + T}},
      {"\"a\":\"} {\"} {\"b\":2}" + T, {"\"a\":\"} {\"}", "{\"b\":2}" + T}},
      // A quote left open: cut at every boundary.
      {"{\"a\":\"x} {\"b\":2}" + T, {"{\"a\":\"x}", "{\"b\":2}" + T}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> out;
    kesh::vorn_sdk::splitEventBatch(c.batch, [&](std::string t) { out.push_back(std::move(t)); });
    EXPECT_EQ(out, c.texts) << c.batch;
  }
}

// Events of a connection that disconnect() ended are not delivered once it
// has returned, however many the batch still holds: the receive thread is
// back at its gate at once, so the next connection's login is acknowledged.
TEST(ScriptDelivery, DisconnectEndsTheDeliveryOfItsConnectionsEvents) {
  using zudiro_test::LoopbackPeer;
  std::string batch;
  for (int i = 0; i < 200; ++i)
    batch += zudiro_test::script_peer::errorEvent(std::to_string(i)) + "\n";
  LoopbackPeer peer({LoopbackPeer::write(batch + T), LoopbackPeer::waitClosed(10000)});
  LoopbackPeer next({LoopbackPeer::waitClosed(10000)});
  std::promise<void> entered, release;
  std::atomic<int> calls{0};
  std::atomic<int> late{0};
  std::atomic<bool> disconnected{false};
  ConnectorScriptTcp conn;
  conn.setLogHandler([](int, const char*, int, const std::string&) {});
  conn.subscribeScriptError([&](const std::string&) {
    if (disconnected) ++late;
    if (++calls == 1) {
      entered.set_value();
      release.get_future().wait();
    }
  });
  ASSERT_EQ(conn.connect("127.0.0.1", peer.port()), 0);
  ASSERT_EQ(conn.login("u", "p"), 0);
  ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(conn.disconnect(), 0);
  disconnected = true;
  release.set_value();
  ASSERT_EQ(conn.connect("127.0.0.1", next.port()), 0);
  EXPECT_EQ(conn.login("u", "p"), 0);
  EXPECT_EQ(late, 0);
  EXPECT_EQ(calls, 1);
}

// doRead() may be called from any thread: while the receive thread delivers
// a read, another thread's doRead must not read into the bytes being
// delivered. Every event arrives once, in order, its value intact.
TEST(ScriptDelivery, DoReadFromAnotherThreadLeavesDeliveredValuesIntact) {
  using zudiro_test::LoopbackPeer;
  using zudiro_test::script_peer::variableEvent;
  constexpr int kBatches = 3000;
  constexpr int kEvents = 8;
  constexpr int kTotal = kBatches * kEvents;
  // Event n: variable "v<n>", its value n's digits over and over.
  const auto valueOf = [](int n) {
    std::string v;
    while (v.size() < 64) v += std::to_string(n) + '-';
    return v;
  };
  // Writes of many batches: the socket holds bytes whenever a read starts.
  std::vector<LoopbackPeer::Step> steps{LoopbackPeer::read(("go" + T).size())};
  std::string written;
  for (int b = 0; b < kBatches; ++b) {
    for (int i = 0; i < kEvents; ++i) {
      const int n = b * kEvents + i;
      written += variableEvent("v" + std::to_string(n), "string", '"' + valueOf(n) + '"');
      written += i + 1 < kEvents ? "\n" : T;
    }
    if (written.size() >= 32768 || b + 1 == kBatches) {
      steps.push_back(LoopbackPeer::write(written));
      written.clear();
    }
  }
  steps.push_back(LoopbackPeer::waitClosed(20000));
  LoopbackPeer peer(steps);

  // Declared before the connector: its thread uses them until it is destroyed.
  Records records;
  std::mutex mu;
  int next = 0, intact = 0, damaged = 0, out_of_order = 0;
  std::string first_bad;
  std::promise<void> last_in;
  ConnectorScriptTcp conn;
  conn.setLogHandler(records.handler());
  conn.subscribeVariableUpdate([&](const std::string& name, const std::string& value) {
    std::lock_guard<std::mutex> lock(mu);
    const bool numbered = name.size() > 1 && name.size() < 10 && name[0] == 'v' &&
                          name.find_first_not_of("0123456789", 1) == std::string::npos;
    const int n = numbered ? std::stoi(name.substr(1)) : -1;
    if (n < 0 || value != valueOf(n)) {
      if (damaged++ == 0) first_bad = name + "=" + value;
      return;
    }
    ++intact;
    out_of_order += n != next;
    next = n + 1;
    if (n == kTotal - 1) last_in.set_value();
  });
  ASSERT_EQ(conn.connect("127.0.0.1", peer.port()), 0);
  ASSERT_EQ(conn.login("u", "p"), 0);
  std::atomic<bool> stop{false};
  std::atomic<long> calls{0};
  std::thread reader([&] {
    while (!stop) {
      conn.doRead();
      ++calls;
    }
  });
  EXPECT_EQ(conn.sendString("go"), 0);
  const bool arrived =
      last_in.get_future().wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  stop = true;
  reader.join();
  EXPECT_EQ(conn.disconnect(), 0);
  EXPECT_TRUE(arrived);
  EXPECT_GT(calls, 0);
  std::lock_guard<std::mutex> lock(mu);
  EXPECT_EQ(damaged, 0) << "the first: " << first_bad;
  EXPECT_EQ(out_of_order, 0);
  EXPECT_EQ(intact, kTotal);
  EXPECT_EQ(records.count("Parse json string"), 0);
}

// sendFile reads its file without blocking on it and within bounds: a FIFO
// is read as its writer writes; one nobody writes is ended by disconnect()
// or the destruction within a second (nothing sent, no Error); a file that
// never ends is refused at the bound with an Error record, nothing sent.
TEST_F(ScriptChannel, SendFileOfAFifoOrADeviceIsBoundedAndCut) {
  Fifo fifo;
  auto sending = std::async(std::launch::async, [&] { return conn.sendFile(fifo.path); });
  ASSERT_TRUE(zudiro_test::eventually([&] { return fifo.openHere(); }));
  fifo.write("from a fifo");
  ASSERT_EQ(sending.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(sending.get(), 0);
  ASSERT_TRUE(zudiro_test::waitScripts(sim, 1));
  EXPECT_EQ(zudiro_test::scriptsReceived(sim).scripts, std::vector<std::string>{"from a fifo"});

  // Within its 10 s: what ends it is the bound, not the time.
  EXPECT_EQ(conn.sendFile("/dev/zero"), -1);
  EXPECT_EQ(records.count("SCRIPT Tcp client send FAILED: file /dev/zero exceeds 67108864 bytes"),
            1);

  records.clear();
  sending = std::async(std::launch::async, [&] { return conn.sendFile(fifo.path); });
  ASSERT_TRUE(zudiro_test::eventually([&] { return fifo.openHere(); }));
  EXPECT_EQ(conn.disconnect(), 0);
  const bool ended = sending.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
  EXPECT_TRUE(ended) << "disconnect() left sendFile reading";
  if (!ended) fifo.write("");  // lets the test end
  EXPECT_EQ(sending.get(), -1);
  for (const auto& r : records.snapshot()) EXPECT_NE(r.level, 1) << r.text;
  EXPECT_EQ(zudiro_test::scriptsReceived(sim).scripts.size(), 1u);
}

TEST(ScriptConnectorLifecycle, TheDestructionEndsASendFileReadingAFifo) {
  SimProcess sim;
  Fifo fifo;
  auto conn = std::make_unique<ConnectorScriptTcp>();
  ASSERT_EQ(conn->connect("127.0.0.1", sim.scriptPort()), 0);
  ASSERT_EQ(conn->login("u", "p"), 0);
  // The call reaches its client by its address, as a program's threads do.
  ConnectorScriptTcp* const client = conn.get();
  auto sending =
      std::async(std::launch::async, [client, &fifo] { return client->sendFile(fifo.path); });
  ASSERT_TRUE(zudiro_test::eventually([&] { return fifo.openHere(); }));
  auto destroyed = std::async(std::launch::async, [&] { conn.reset(); });
  const bool ended = destroyed.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
  EXPECT_TRUE(ended) << "the destruction waits for sendFile";
  if (!ended) fifo.write("");  // lets the test end
  destroyed.get();
  EXPECT_EQ(sending.get(), -1);
}

}  // namespace test_connector_script_tcp
