// The connection steps and the channel thread that the three channels share.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <gtest/gtest.h>

#include "common_interface/system_info.h"
#include "src/connector_asio/connector_asio.h"
#include "src/connector_rtde_tcp/connector_rtde_tcp.h"
#include "src/connector_rtde_tcp/rtde_client.h"
#include "src/connector_script_tcp/connector_script_tcp.h"
#include "src/connector_script_tcp/script_client.h"
#include "src/rpc/rpc.h"
#include "src/tcp/channel_worker.h"
#include "src/tcp/connection.h"
#include "src/tcp/log_slot.h"
#include "src/tcp/slot.h"
#include "support/listen_loopback.h"
#include "support/loopback_peer.h"
#include "support/rpc_support.h"
#include "support/rtde_peer.h"
#include "support/rtde_support.h"
#include "support/script_peer.h"
#include "support/sim_process.h"
#include "support/temp_file.h"

namespace test_tcp_connection {

namespace {

using kesh::vorn_sdk::tcp::ChannelOptions;
using kesh::vorn_sdk::tcp::ChannelWorker;
using kesh::vorn_sdk::tcp::Clock;
using kesh::vorn_sdk::tcp::Descriptor;
using kesh::vorn_sdk::tcp::Gather;
using kesh::vorn_sdk::tcp::LogSlot;
using zudiro_test::LoopbackPeer;

int intOption(int fd, int level, int name) {
  int value = 0;
  socklen_t len = sizeof value;
  EXPECT_EQ(::getsockopt(fd, level, name, &value, &len), 0);
  return value;
}

// Connects a new descriptor with `options` to the peer.
int connectTo(const LoopbackPeer& peer, const ChannelOptions& options) {
  const int fd = kesh::vorn_sdk::tcp::openDescriptor(options);
  const auto endpoint = kesh::vorn_sdk::tcp::numericEndpoint("127.0.0.1", peer.port());
  EXPECT_FALSE(kesh::vorn_sdk::tcp::connectBlocking(fd, endpoint));
  return fd;
}

TEST(TcpConnection, EachChannelGetsItsOwnOptions) {
  struct Case {
    const char* channel;
    ChannelOptions options;
  };
  ChannelOptions rpc;
  rpc.keep_alive = true;
  rpc.no_delay = true;
  ChannelOptions script;
  script.no_delay = true;
  script.send_buffer_bytes = 1 << 20;
  for (const Case& c : {Case{"rpc", rpc}, Case{"script", script}}) {
    SCOPED_TRACE(c.channel);
    LoopbackPeer peer({LoopbackPeer::waitClosed(2000)});
    Descriptor fd(connectTo(peer, c.options));
    EXPECT_EQ(intOption(fd.get(), SOL_SOCKET, SO_KEEPALIVE) != 0, c.options.keep_alive);
    EXPECT_EQ(intOption(fd.get(), IPPROTO_TCP, TCP_NODELAY) != 0, c.options.no_delay);
    EXPECT_EQ(intOption(fd.get(), IPPROTO_TCP, TCP_SYNCNT), 2);
    if (c.options.send_buffer_bytes > 0) {
      // Beyond a new socket's default (the kernel may cap what it is given).
      Descriptor plain(kesh::vorn_sdk::tcp::openDescriptor(ChannelOptions{}));
      EXPECT_GT(intOption(fd.get(), SOL_SOCKET, SO_SNDBUF),
                intOption(plain.get(), SOL_SOCKET, SO_SNDBUF));
    }
  }
}

TEST(TcpConnection, EndpointTakesNumericAddressesAndTheLowPortBits) {
  EXPECT_THROW(kesh::vorn_sdk::tcp::numericEndpoint("localhost", 1), std::system_error);
  EXPECT_EQ(kesh::vorn_sdk::tcp::numericEndpoint("127.0.0.1", 0x10000 + 30004).port(), 30004);
}

// A host name is refused before the connect touches anything: the live
// connection of each channel stays, logged in, and serves the next call.
TEST(TcpConnection, AnAddressThatIsNoAddressLeavesTheLiveConnection) {
  zudiro_test::SimProcess sim;
  kesh::vorn_sdk::RpcClient rpc;
  kesh::vorn_sdk::RtdeClient rtde;
  kesh::vorn_sdk::ScriptClient script;
  rpc.setRequestTimeout(2000);
  const struct Row {
    const char* channel;
    std::function<int(const std::string&)> connect;
    std::function<int()> login;
    std::function<bool()> works;  // a call on the live connection
  } rows[] = {
      {"JSON-RPC", [&](const std::string& ip) { return rpc.connect(ip, sim.rpcPort()); },
       [&] { return rpc.login("u", "p"); },
       [&] { return rpc.getSystemInfo()->getInterfaceVersionCode() == 22003; }},
      {"real-time", [&](const std::string& ip) { return rtde.connect(ip, sim.rtdePort()); },
       [&] { return rtde.login("u", "p"); },
       [&] { return rtde.publish(9, [](kesh::vorn_sdk::OutputBuilder&) {}) == 0; }},
      {"script", [&](const std::string& ip) { return script.connect(ip, sim.scriptPort()); },
       [&] { return script.login("u", "p"); }, [&] { return script.sendString("x") == 0; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.channel);
    ASSERT_EQ(row.connect("127.0.0.1"), 0);
    ASSERT_EQ(row.login(), 0);
    int again = 0;
    try {
      again = row.connect("localhost");
    } catch (const std::system_error&) {
      again = -100;  // refused
    }
    // Refused, or answered as a live connection is (its address unread).
    EXPECT_TRUE(again == -100 || again == 1) << again;
    EXPECT_NO_THROW(EXPECT_TRUE(row.works()));
  }
}

TEST(TcpConnection, ProbeTakesNothingAndSeesTheEndOfTheStream) {
  LoopbackPeer peer({LoopbackPeer::write("ab"), LoopbackPeer::pause(100), LoopbackPeer::close()});
  Descriptor fd(connectTo(peer, ChannelOptions{}));
  EXPECT_FALSE(kesh::vorn_sdk::tcp::probe(fd.get()));  // alive, nothing yet or "ab"
  ASSERT_TRUE(
      kesh::vorn_sdk::tcp::waitFor(fd.get(), POLLIN, Clock::now() + std::chrono::seconds(2)));
  EXPECT_FALSE(kesh::vorn_sdk::tcp::probe(fd.get()));  // a byte waits: alive
  char buffer[8];
  std::size_t n = 0;
  EXPECT_FALSE(kesh::vorn_sdk::tcp::receive(fd.get(), buffer, sizeof buffer, n));
  EXPECT_EQ(std::string(buffer, n), "ab");  // the probe took nothing
  ASSERT_TRUE(peer.waitDone());
  ASSERT_TRUE(
      kesh::vorn_sdk::tcp::waitFor(fd.get(), POLLIN, Clock::now() + std::chrono::seconds(2)));
  EXPECT_EQ(kesh::vorn_sdk::tcp::probe(fd.get()), asio::error::eof);
  EXPECT_EQ(kesh::vorn_sdk::tcp::receive(fd.get(), buffer, sizeof buffer, n), asio::error::eof);
  EXPECT_EQ(kesh::vorn_sdk::tcp::probe(-1), asio::error::bad_descriptor);
}

TEST(TcpConnection, WriteEndsAtItsDeadlineAndTellsAPartWayCut) {
  // A peer that reads nothing: the socket fills up and the write must end by
  // its deadline, saying that part of the bytes went.
  LoopbackPeer peer({LoopbackPeer::waitClosed(3000)}, 4096);
  Descriptor fd(connectTo(peer, ChannelOptions{}));
  const std::string header = "HEAD";
  const std::string body(16 << 20, 'x');
  Gather bytes(header.data(), header.size(), body.data(), body.size());
  const auto start = Clock::now();
  EXPECT_EQ(kesh::vorn_sdk::tcp::writeAll(fd.get(), bytes, start + std::chrono::milliseconds(100)),
            asio::error::timed_out);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  EXPECT_TRUE(bytes.partWay());
  EXPECT_GT(bytes.sent(), header.size());
  EXPECT_EQ(bytes.total(), header.size() + body.size());
}

TEST(TcpConnection, LogSlotKeepsItsHandlerAndRecordsGoWhole) {
  LogSlot slot;
  std::vector<std::string> texts;
  slot.set([&](int level, const char* file, int line, const std::string& text) {
    EXPECT_EQ(level, 2);
    EXPECT_STREQ(file, "channel.h");
    EXPECT_GT(line, 0);
    texts.push_back(text);
  });
  slot.set(kesh::LogHandler());  // ignored
  TCP_RECORD("channel.h", slot, 2) << "one " << 2 << "\n"
                                   << "lines";
  TCP_RECORD("channel.h", slot, 2) << "";  // nothing streamed: no record
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "one 2\nlines");
  EXPECT_TRUE(static_cast<bool>(slot.copy()));
}

// A worker whose thread polls while logged in; stopped and joined at the end.
struct PollingWorker {
  PollingWorker() {
    ChannelWorker::start(
        &worker, "tcp_test", [this] { worker.stop(); },
        [this] {
          while (worker.enter()) {
            if (!worker.logined()) continue;
            worker.poll(nullptr, nullptr);
          }
        });
  }
  ~PollingWorker() {
    worker.stop();
    ChannelWorker::join(&worker);
  }
  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> guard = asio::make_work_guard(io);
  ChannelWorker worker{io};
};

TEST(TcpConnection, WorkerAcknowledgesLoginAtItsGateAndPausesOnRequest) {
  PollingWorker polling;
  ChannelWorker& worker = polling.worker;
  std::chrono::microseconds waited;
  EXPECT_TRUE(worker.login(std::chrono::seconds(1), waited));
  // Polling: a second login is not acknowledged, and the flag stays.
  EXPECT_FALSE(worker.login(std::chrono::milliseconds(50), waited));
  EXPECT_GE(waited, std::chrono::milliseconds(50));
  EXPECT_TRUE(worker.logined());
  // A logout's pause ends the round, so the thread acknowledges the next
  // login, also one that comes before the thread has seen the pause.
  worker.clearLogined();
  worker.requestPause();
  EXPECT_TRUE(worker.login(std::chrono::seconds(1), waited));
  const auto start = Clock::now();
  worker.stop();
  ChannelWorker::join(&worker);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  EXPECT_FALSE(worker.running());
}

// The processor time this thread has used.
std::chrono::nanoseconds threadCpuTime() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// A login that the polling thread does not acknowledge waits out its limit
// asleep: it does not spin a core for that long.
TEST(TcpConnection, UnacknowledgedLoginWaitsWithoutSpinning) {
  PollingWorker polling;
  ChannelWorker& worker = polling.worker;
  std::chrono::microseconds waited;
  ASSERT_TRUE(worker.login(std::chrono::seconds(1), waited));
  const auto cpu = threadCpuTime();
  EXPECT_FALSE(worker.login(std::chrono::milliseconds(500), waited));
  EXPECT_GT(waited, std::chrono::milliseconds(500));
  EXPECT_LT(threadCpuTime() - cpu, std::chrono::milliseconds(100));
}

using kesh::vorn_sdk::tcp::ConnectMode;
using kesh::vorn_sdk::tcp::Ending;
using kesh::vorn_sdk::tcp::SlotState;
using Link = kesh::vorn_sdk::tcp::SocketLink;
using Slot = kesh::vorn_sdk::tcp::Slot<Link>;

kesh::vorn_sdk::tcp::SlotPolicy policyOf(ConnectMode mode) {
  kesh::vorn_sdk::tcp::SlotPolicy p;
  p.options.no_delay = true;
  p.connect = mode;
  return p;
}

// A connect that the kernel would let wait for seconds (the peer's accept
// queue is full) ends at once when the slot is cut, in either mode, and the
// slot is left without a connection.
TEST(TcpSlot, ACutEndsAConnectInEitherMode) {
  for (const ConnectMode mode : {ConnectMode::blocking, ConnectMode::cancellable}) {
    SCOPED_TRACE(mode == ConnectMode::blocking ? "blocking" : "cancellable");
    zudiro_test::script_peer::FullListener full;
    asio::io_context io;
    Slot slot(policyOf(mode));
    asio::error_code ec;
    std::thread connecting([&] {
      Slot::Call call(slot);
      ASSERT_EQ(call.takeTurn(), Slot::Turn::taken);
      Slot::Ptr replaced;
      Slot::Attempt attempt(slot, call, std::make_shared<Link>(io), replaced);
      ec = attempt.connect(kesh::vorn_sdk::tcp::numericEndpoint("127.0.0.1", full.port()));
      if (!ec) {
        EXPECT_FALSE(attempt.commit(true));
      }
    });
    // In the TCP connect (a connect call counts from before its attempt).
    ASSERT_TRUE(
        zudiro_test::eventually([&] { return zudiro_test::script_peer::synSentTo(full.port()); }));
    EXPECT_TRUE(slot.connecting());
    EXPECT_EQ(slot.state(), SlotState::connecting);
    const auto t0 = Clock::now();
    slot.cut();
    connecting.join();
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(1));
    EXPECT_TRUE(ec);
    if (mode == ConnectMode::cancellable) {
      EXPECT_EQ(ec, asio::error::operation_aborted);
    }
    EXPECT_EQ(slot.state(), SlotState::none);
    EXPECT_FALSE(slot.current());
  }
}

// Each connection has its own token; a probe that finds the peer gone drops
// the link as lost (keeping the token, so the lost connection's last reads
// still count), our own drop ends it as ours, and after stop() no connect
// gets through.
TEST(TcpSlot, TokensProbeAndDrop) {
  LoopbackPeer first({LoopbackPeer::close()});
  LoopbackPeer second({LoopbackPeer::waitClosed(5000)});
  asio::io_context io;
  Slot slot(policyOf(ConnectMode::cancellable));
  auto connectTo = [&](int port) {
    Slot::Call call(slot);
    EXPECT_EQ(call.takeTurn(), Slot::Turn::taken);
    Slot::Ptr replaced;
    Slot::Attempt attempt(slot, call, std::make_shared<Link>(io), replaced);
    EXPECT_FALSE(attempt.connect(kesh::vorn_sdk::tcp::numericEndpoint("127.0.0.1", port)));
    EXPECT_TRUE(attempt.commit(true));
    return replaced;
  };
  connectTo(first.port());
  const auto one = slot.current();
  ASSERT_TRUE(one);
  EXPECT_TRUE(slot.connected());
  EXPECT_EQ(slot.token(), one->token);
  ASSERT_TRUE(first.waitDone());
  Slot::Ptr lost;
  ASSERT_TRUE(zudiro_test::eventually([&] { return !slot.probe(lost); }));
  ASSERT_EQ(lost, one);
  EXPECT_FALSE(lost->endedByUs());
  EXPECT_FALSE(lost->isOpen());
  EXPECT_EQ(slot.state(), SlotState::lost);
  EXPECT_EQ(slot.token(), one->token);

  EXPECT_FALSE(connectTo(second.port()));  // nothing current to replace
  const auto two = slot.current();
  EXPECT_NE(two->token, one->token);
  EXPECT_EQ(slot.token(), two->token);
  EXPECT_TRUE(slot.probe(lost));
  const auto dropped = slot.drop(Ending::own);
  EXPECT_EQ(dropped, two);
  EXPECT_TRUE(dropped->endedByUs());
  EXPECT_EQ(slot.token(), 0u);
  EXPECT_EQ(slot.state(), SlotState::none);
  dropped->close();
  EXPECT_TRUE(second.waitDone());

  slot.stop();
  Slot::Call late_call(slot);
  EXPECT_EQ(late_call.takeTurn(), Slot::Turn::cut);
  Slot::Ptr replaced;
  Slot::Attempt late(slot, late_call, std::make_shared<Link>(io), replaced);
  EXPECT_EQ(late.connect(kesh::vorn_sdk::tcp::numericEndpoint("127.0.0.1", second.port())),
            asio::error::operation_aborted);
}

// What a thread writes while it holds a client lock waits for the release
// of the outermost one, in order, the same record again counted; with no
// lock held, records and calls go at once. A handler that calls into a
// lock of its own meanwhile has its records issued at that release.
TEST(TcpSlot, RecordsAndCallsWaitForTheOutermostLock) {
  using kesh::vorn_sdk::tcp::Held;
  using kesh::vorn_sdk::tcp::Mutex;
  using kesh::vorn_sdk::tcp::RecursiveMutex;
  LogSlot log;
  Mutex inner;
  RecursiveMutex outer;
  std::vector<std::string> seen;
  std::vector<int> depths;
  log.set([&](int, const char*, int, const std::string& text) {
    seen.push_back(text);
    depths.push_back(Held::depth());
    if (text == "nested") {
      std::lock_guard<Mutex> again(inner);
      TCP_RECORD("x.h", log, 3) << "from the handler";
    }
  });
  TCP_RECORD("x.h", log, 3) << "now";
  EXPECT_EQ(seen, std::vector<std::string>{"now"});
  seen.clear();
  {
    std::lock_guard<RecursiveMutex> a(outer);
    {
      std::lock_guard<RecursiveMutex> again(outer);
      std::lock_guard<Mutex> b(inner);
      TCP_RECORD("x.h", log, 1) << "first " << 1;
      Held::after([&] { seen.push_back("call"); });
      for (int i = 0; i < 3; ++i) TCP_RECORD("x.h", log, 4) << "same";
    }
    EXPECT_EQ(Held::depth(), 1);
    TCP_RECORD("x.h", log, 3) << "nested";
    EXPECT_TRUE(seen.empty());
  }
  EXPECT_EQ(Held::depth(), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"first 1", "call", "same", "same", "same", "nested",
                                            "from the handler"}));
  EXPECT_EQ(depths, std::vector<int>(7, 0));  // "now" too
}

// One channel's client under a cut, made fresh for each case.
struct Subject {
  std::function<int(int port)> connect;
  std::function<int()> disconnect;
  std::function<void()> destroy;  // the client's destruction, on the caller's thread
  std::function<int()> calls;     // its connect calls in progress (waiting ones included)
};

// A client of type C with `log`: its connect, disconnect and destruction
// (`stop` first, when given: what the owning client's destructor does).
template <class C>
Subject subjectOf(std::shared_ptr<C> client, const kesh::LogHandler& log,
                  std::function<void(C&)> stop = nullptr) {
  auto owner = std::make_shared<std::shared_ptr<C>>(std::move(client));
  C* c = owner->get();
  c->setLogHandler(log);
  return {[c](int port) { return c->connect("127.0.0.1", port); }, [c] { return c->disconnect(); },
          [owner, c, stop] {
            if (stop) stop(*c);
            owner->reset();
          },
          nullptr};
}

template <class C>
Subject counted(Subject subject, C* c) {
  subject.calls = [c] { return c->connectCalls(); };
  return subject;
}

Subject rpcConnector(const kesh::LogHandler& log) {
  auto c = std::make_shared<kesh::vorn_sdk::ConnectorAsio>();
  return counted(subjectOf(c, log), c.get());
}

// With the version check: its connect's exchange with the controller.
Subject rpcClient(const kesh::LogHandler& log) {
  auto c = std::make_shared<kesh::vorn_sdk::RpcClient>();
  c->setRequestTimeout(3000);
  return subjectOf(c, log);
}

Subject realTime(const kesh::LogHandler& log) {
  auto c = std::make_shared<kesh::vorn_sdk::rtde::AsioTcp>();
  kesh::vorn_sdk::rtde::AsioTcp::start(c);
  // RtdeClient's destructor shuts its transport down first.
  return counted(subjectOf<kesh::vorn_sdk::rtde::AsioTcp>(
                     c, log, [](kesh::vorn_sdk::rtde::AsioTcp& t) { t.shutdown(); }),
                 c.get());
}

Subject script(const kesh::LogHandler& log) {
  auto c = std::make_shared<kesh::vorn_sdk::ConnectorScriptTcp>();
  return counted(subjectOf(c, log), c.get());
}

// Disconnect and destruction (from another thread) end a connect in every
// phase on every channel: the TCP connect to a controller that does not
// accept, a second connect waiting behind the first, the version check of a
// controller that accepts and never answers, the connection table that never
// comes. Each connect fails at once with its channel's result, and its
// record says "Operation aborted." at Debug only: the user's own call is no
// failure. The sanitizer trees check that nothing is used after it is freed.
TEST(TcpSlot, ACutEndsEveryPhaseOfEveryChannelsConnect) {
  enum class Phase { tcp, waiting, exchange };
  struct Case {
    const char* name;
    Subject (*make)(const kesh::LogHandler&);
    Phase phase;
    bool destroy;
    int failed;          // connect's result when cut short
    const char* record;  // how the cut connect's Debug record begins
  };
  // How each channel's record of a cut connect begins (the real-time one
  // names the step it was in: the TCP connect may still be finishing when
  // the controller has accepted).
  const char* const kRpc = "Connect to 127.0.0.1:";
  const char* const kRtde = "RTDE client connect info FAILED: ";
  const char* const kTable = "RTDE client ";
  const char* const kScript = "SCRIPT client connected FAILED: ";
  const std::string kAborted = "FAILED: Operation aborted.";
  const Case cases[] = {
      {"JSON-RPC, TCP connect, disconnect", rpcConnector, Phase::tcp, false, -8, kRpc},
      {"JSON-RPC, TCP connect, destruction", rpcConnector, Phase::tcp, true, -8, kRpc},
      {"JSON-RPC, waiting, disconnect", rpcConnector, Phase::waiting, false, -8, kRpc},
      {"JSON-RPC, waiting, destruction", rpcConnector, Phase::waiting, true, -8, kRpc},
      {"JSON-RPC, version check, disconnect", rpcClient, Phase::exchange, false, -8, kRpc},
      {"JSON-RPC, version check, destruction", rpcClient, Phase::exchange, true, -8, kRpc},
      {"real-time, TCP connect, disconnect", realTime, Phase::tcp, false, -1, kRtde},
      {"real-time, TCP connect, destruction", realTime, Phase::tcp, true, -1, kRtde},
      {"real-time, waiting, disconnect", realTime, Phase::waiting, false, -1, kRtde},
      {"real-time, waiting, destruction", realTime, Phase::waiting, true, -1, kRtde},
      {"real-time, table, disconnect", realTime, Phase::exchange, false, -1, kTable},
      {"real-time, table, destruction", realTime, Phase::exchange, true, -1, kTable},
      {"script, TCP connect, disconnect", script, Phase::tcp, false, -1, kScript},
      {"script, TCP connect, destruction", script, Phase::tcp, true, -1, kScript},
      {"script, waiting, disconnect", script, Phase::waiting, false, -1, kScript},
      {"script, waiting, destruction", script, Phase::waiting, true, -1, kScript},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zudiro_test::Records records;
    Subject subject = c.make(records.handler());
    std::unique_ptr<zudiro_test::script_peer::FullListener> full;
    std::unique_ptr<LoopbackPeer> mute;
    int port;
    if (c.phase == Phase::exchange) {
      // Accepts, takes the version request (if any) and never answers.
      std::vector<LoopbackPeer::Step> steps{LoopbackPeer::waitClosed(10000)};
      if (c.make == rpcClient) steps.insert(steps.begin(), LoopbackPeer::read(1));
      mute = std::make_unique<LoopbackPeer>(steps);
      port = mute->port();
    } else {
      full = std::make_unique<zudiro_test::script_peer::FullListener>();
      port = full->port();
    }
    const int connects = c.phase == Phase::waiting ? 2 : 1;
    std::vector<std::atomic<int>> rc(connects);
    std::vector<std::thread> threads;
    for (int i = 0; i < connects; ++i) {
      rc[i] = 1;
      threads.emplace_back([&, i] { rc[i] = subject.connect(port); });
      if (c.phase != Phase::exchange) {
        ASSERT_TRUE(
            zudiro_test::eventually([&] { return zudiro_test::script_peer::synSentTo(port); }));
      }
    }
    if (c.phase == Phase::waiting) {
      ASSERT_TRUE(zudiro_test::eventually([&] { return subject.calls() == 2; }));
    }
    if (c.phase == Phase::exchange) {
      ASSERT_TRUE(mute->waitAccepted(1));
      // The version check's request has gone out (the table has no request).
      if (c.make == rpcClient) {
        ASSERT_TRUE(mute->waitReceived(1));
      }
    }
    const auto t0 = Clock::now();
    if (c.destroy) {
      subject.destroy();
    } else {
      EXPECT_EQ(subject.disconnect(), 0);
    }
    for (auto& t : threads) t.join();
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(1));
    for (const auto& r : rc) EXPECT_EQ(r, c.failed);
    if (mute) {
      EXPECT_TRUE(mute->waitDone());  // the connection is closed
    }
    int cut_records = 0;
    for (const auto& r : records.snapshot()) {
      EXPECT_GT(r.level, 1) << r.text;
      if (r.text.find("FAILED") == std::string::npos) continue;
      EXPECT_EQ(r.level, 4) << r.text;
      EXPECT_EQ(r.text.rfind(c.record, 0), 0u) << r.text;
      EXPECT_EQ(r.text.substr(r.text.size() - std::min(r.text.size(), kAborted.size())), kAborted);
      ++cut_records;
    }
    EXPECT_EQ(cut_records, connects);
    if (!c.destroy) subject.destroy();
  }
}

// The user's code inside a call (a builder, a writer, a callback): it says
// it was entered, then waits until released.
struct UserCode {
  std::promise<void> entered_promise, release_promise;
  std::future<void> entered = entered_promise.get_future();
  std::shared_future<void> released = release_promise.get_future().share();
  std::atomic<bool> first{true};
  void run() {
    if (!first.exchange(false)) return;
    entered_promise.set_value();
    released.wait();
  }
  void release() { release_promise.set_value(); }
};

// The destruction of a client (from another thread) while calls of its own
// are in progress on other threads: a publish or a send running the user's
// builder or writer, sends blocked in the kernel or waiting for their turn,
// a login waiting for the channel's thread, a login's robot discovery. Each
// call ends with -1 (or its exception), never 0, soon after the destruction
// begins; the destruction returns once they have left: after the user's own
// code has returned, never waiting for the controller. The sanitizer trees
// check that nothing is used after it is freed.
TEST(TcpSlot, TheDestructionEndsEveryCallInProgressAndWaitsForIt) {
  using kesh::vorn_sdk::ConnectorScriptTcp;
  using kesh::vorn_sdk::rtde::AsioTcp;
  namespace sp = zudiro_test::script_peer;
  enum class Kind { publish, writer, sendString, sendFile, scriptLogin, rtdeLogin, rpcLogin };
  struct Case {
    const char* name;
    Kind kind;
    int calls;       // the calls in progress when the destruction begins
    bool user_code;  // one of them runs the user's code until released
  };
  const Case cases[] = {
      {"real-time publish, its builder running", Kind::publish, 1, true},
      {"script send, its writer running", Kind::writer, 1, true},
      {"script sendString blocked in the kernel, three waiting", Kind::sendString, 4, false},
      {"script sendFile blocked in the kernel, three waiting", Kind::sendFile, 4, false},
      {"script login, its thread in a callback", Kind::scriptLogin, 1, true},
      {"real-time login, its thread in a subscriber", Kind::rtdeLogin, 1, true},
      {"RpcClient login, its discovery unanswered", Kind::rpcLogin, 1, false},
  };
  const std::string big(std::size_t(24) << 20, 'x');  // past the 10 MiB send buffer
  const zudiro_test::TempFile big_file(big);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zudiro_test::Records records;
    UserCode user;
    std::unique_ptr<LoopbackPeer> peer;
    std::unique_ptr<zudiro_test::SimProcess> sim;
    std::shared_ptr<ConnectorScriptTcp> script;
    std::shared_ptr<AsioTcp> rtde;
    std::unique_ptr<kesh::vorn_sdk::RpcClient> rpc;
    std::function<int()> calls;
    // The calls, each on a thread of its own, reach their client as a
    // program's threads do: by its address, taken before the destruction.
    std::vector<std::function<int()>> call;
    AsioTcp* rt = nullptr;
    ConnectorScriptTcp* sc = nullptr;
    kesh::vorn_sdk::RpcClient* rpc_client = nullptr;

    switch (c.kind) {
      case Kind::publish:
      case Kind::rtdeLogin: {
        // The table, and a packet of chanel 5 read as soon as the thread polls.
        peer = std::make_unique<LoopbackPeer>(std::vector<LoopbackPeer::Step>{
            LoopbackPeer::write(zudiro_test::rtdeTable() + zudiro_test::cborFrame({5, 1.0})),
            LoopbackPeer::waitClosed(20000)});
        rtde = std::make_shared<AsioTcp>();
        AsioTcp::start(rtde);
        rt = rtde.get();
        rtde->setLogHandler(records.handler());
        calls = [&] { return rtde->calls(); };
        ASSERT_EQ(rtde->connect("127.0.0.1", peer->port()), 0);
        if (c.kind == Kind::rtdeLogin) {
          rtde->subscribe(5, [&](kesh::vorn_sdk::InputParser&) { user.run(); });
        }
        ASSERT_EQ(rtde->login(), 0);
        if (c.kind == Kind::publish) {
          call.push_back([&] {
            return rt->publish(7, [&](kesh::vorn_sdk::OutputBuilder& b) {
              user.run();
              b.push(1.0);
            });
          });
        } else {
          // The thread stays in the subscriber: a new login is not acknowledged.
          ASSERT_EQ(user.entered.wait_for(std::chrono::seconds(5)), std::future_status::ready);
          rtde->logout();
          call.push_back([&] { return rt->login(); });
        }
        break;
      }
      case Kind::writer:
      case Kind::sendString:
      case Kind::sendFile:
      case Kind::scriptLogin: {
        // A controller that reads nothing (a small receive buffer), after one
        // variable event.
        peer = std::make_unique<LoopbackPeer>(
            std::vector<LoopbackPeer::Step>{
                LoopbackPeer::write(sp::variableEvent("v", "int", "1") + sp::kEnd),
                LoopbackPeer::waitClosed(20000)},
            4096);
        script = ConnectorScriptTcp::create();
        sc = script.get();
        script->setLogHandler(records.handler());
        calls = [&] { return script->calls(); };
        if (c.kind == Kind::scriptLogin) {
          script->subscribeVariableUpdate(
              [&](const std::string&, const std::string&) { user.run(); });
        }
        ASSERT_EQ(script->connect("127.0.0.1", peer->port()), 0);
        ASSERT_EQ(script->login("u", "p"), 0);
        if (c.kind == Kind::writer) {
          call.push_back([&] {
            return sc->send("f", [&](kesh::vorn_sdk::ScriptWriter& w) {
              user.run();
              w.append("x");
              return 0;
            });
          });
        } else if (c.kind == Kind::scriptLogin) {
          ASSERT_EQ(user.entered.wait_for(std::chrono::seconds(5)), std::future_status::ready);
          script->logout();
          call.push_back([&] { return sc->login("u", "p"); });
        } else {
          call.push_back([&] {
            return c.kind == Kind::sendString ? sc->sendString(big) : sc->sendFile(big_file.path);
          });
        }
        break;
      }
      case Kind::rpcLogin: {
        sim = std::make_unique<zudiro_test::SimProcess>();
        sim->setAction("getRobotNames", {{"no_reply", true}});
        rpc = std::make_unique<kesh::vorn_sdk::RpcClient>();
        rpc_client = rpc.get();
        rpc->setLogHandler(records.handler());
        rpc->setRequestTimeout(20000);
        ASSERT_EQ(rpc->connect("127.0.0.1", sim->rpcPort()), 0);
        call.push_back([&] {
          try {
            rpc_client->login("u", "p");
            return 0;
          } catch (const kesh::common_interface::VornException&) {
            return -1;
          }
        });
        break;
      }
    }

    std::vector<std::atomic<int>> rc(c.calls);
    std::vector<std::thread> threads;
    auto startCall = [&](int i, const std::function<int()>& f) {
      rc[i] = 1;
      threads.emplace_back([&rc, i, f] { rc[i] = f(); });
    };
    startCall(0, call.front());
    // The state each row sets up before the checked step: generous bounds
    // (a loaded machine, a sanitizer tree); the step itself keeps its own.
    const auto settle = std::chrono::seconds(30);
    if (c.kind == Kind::sendString || c.kind == Kind::sendFile) {
      // The first send fills the socket; three more wait for their turn.
      ASSERT_TRUE(zudiro_test::eventually(
          [&] { return sp::unsentBytesTo(peer->port()) > (std::size_t(1) << 20); }, settle));
      for (int i = 1; i < c.calls; ++i) startCall(i, [&] { return sc->sendString("small"); });
    }
    if (c.kind == Kind::publish || c.kind == Kind::writer) {
      ASSERT_EQ(user.entered.wait_for(settle), std::future_status::ready);
    }
    if (c.kind == Kind::rpcLogin) {
      // The version check's and the discovery's.
      ASSERT_TRUE(sim->waitRequests(2, static_cast<int>(settle.count() * 1000)));
    } else {
      ASSERT_TRUE(zudiro_test::eventually([&] { return calls() == c.calls; }, settle));
    }
    if (c.kind == Kind::scriptLogin) {
      ASSERT_TRUE(zudiro_test::eventually([&] { return script->hasLogined(); }, settle));
    }
    if (c.kind == Kind::rtdeLogin) {
      ASSERT_TRUE(zudiro_test::eventually([&] { return rtde->hasLogined(); }, settle));
    }

    // What each client's destructor does, on a thread of its own.
    std::atomic<bool> destroyed{false};
    const auto t0 = Clock::now();
    std::thread destroyer([&] {
      if (rtde) {
        rtde->shutdown();
        rtde.reset();
      }
      if (script) {
        script->logout();
        script->disconnect();
        script.reset();
      }
      rpc.reset();
      destroyed = true;
    });
    if (c.user_code) {
      // The calls that do not run the user's code have ended; the
      // destruction waits for the one that does.
      if (c.kind == Kind::scriptLogin || c.kind == Kind::rtdeLogin) {
        threads.front().join();
        threads.clear();
        EXPECT_LT(Clock::now() - t0, std::chrono::seconds(1));
      }
      if (peer) {
        EXPECT_TRUE(peer->waitDone());  // the connection is closed meanwhile
      }
      // Nothing is freed under the user's code, however long it runs.
      EXPECT_FALSE(zudiro_test::eventually([&] { return destroyed.load(); },
                                           std::chrono::milliseconds(200)));
      user.release();
    }
    for (auto& t : threads) t.join();
    destroyer.join();
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(c.user_code ? 6 : 1));
    for (const auto& r : rc) EXPECT_EQ(r, -1);
    // Only the login before the calls succeeded.
    const bool real_time = c.kind == Kind::publish || c.kind == Kind::rtdeLogin;
    EXPECT_EQ(records.count("RTDE client login succeed."), real_time ? 1 : 0);
    EXPECT_EQ(records.count("Script Client login"), c.kind != Kind::rpcLogin && !real_time ? 1 : 0);
    if (c.kind == Kind::rtdeLogin || c.kind == Kind::scriptLogin) {
      for (const auto& r : records.snapshot()) {
        EXPECT_EQ(r.text.find("login TIMEOUT"), std::string::npos) << r.text;
      }
    }
  }
}

// A log handler may connect the same client again from a connect's records
// (they reach it once the connect has given its turn back): one that retries
// elsewhere on "Connection refused" reaches the live controller, and one that
// retries on every failure stops after one retry, whose own retry fails at
// once without a record. Nothing waits for itself.
TEST(TcpSlot, ALogHandlerMayConnectAgainFromAConnectsRecords) {
  zudiro_test::SimProcess sim;
  const int refused = zudiro_test::refusedPort();
  struct Client {
    std::function<void(const kesh::LogHandler&)> setLogHandler;
    std::function<int(int port)> connect;
    std::function<bool()> connected;
  };
  auto rpc = [] {
    auto c = std::make_shared<kesh::vorn_sdk::RpcClient>();
    c->setRequestTimeout(3000);
    return Client{[c](const kesh::LogHandler& h) { c->setLogHandler(h); },
                  [c](int port) { return c->connect("127.0.0.1", port); },
                  [c] { return c->hasConnected(); }};
  };
  auto real_time = [] {
    auto c = std::make_shared<kesh::vorn_sdk::RtdeClient>();
    return Client{[c](const kesh::LogHandler& h) { c->setLogHandler(h); },
                  [c](int port) { return c->connect("127.0.0.1", port); },
                  [c] { return c->hasConnected(); }};
  };
  auto script = [] {
    auto c = std::make_shared<kesh::vorn_sdk::ScriptClient>();
    return Client{[c](const kesh::LogHandler& h) { c->setLogHandler(h); },
                  [c](int port) { return c->connect("127.0.0.1", port); },
                  [c] { return c->hasConnected(); }};
  };
  struct Case {
    const char* name;
    std::function<Client()> make;
    int live_port;
    int failed;
    bool retry_elsewhere;  // else: retry the refused port on every failure
  };
  const Case cases[] = {
      {"JSON-RPC, elsewhere", rpc, sim.rpcPort(), -8, true},
      {"JSON-RPC, every failure", rpc, sim.rpcPort(), -8, false},
      {"real-time, elsewhere", real_time, sim.rtdePort(), -1, true},
      {"real-time, every failure", real_time, sim.rtdePort(), -1, false},
      {"script, elsewhere", script, sim.scriptPort(), -1, true},
      {"script, every failure", script, sim.scriptPort(), -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Client client = c.make();
    std::mutex mu;
    std::vector<std::string> refusals;  // the records of refused connects
    std::vector<int> retries;           // what the handler's connects returned
    client.setLogHandler([&](int level, const char*, int, const std::string& text) {
      if (level != 1 || text.find("Connection refused") == std::string::npos) return;
      {
        std::lock_guard<std::mutex> lock(mu);
        refusals.push_back(text);
      }
      const int rc = client.connect(c.retry_elsewhere ? c.live_port : refused);
      std::lock_guard<std::mutex> lock(mu);
      retries.push_back(rc);
    });
    const auto t0 = Clock::now();
    EXPECT_EQ(client.connect(refused), c.failed);
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(5));
    std::lock_guard<std::mutex> lock(mu);
    if (c.retry_elsewhere) {
      EXPECT_EQ(refusals.size(), 1u);
      EXPECT_EQ(retries, std::vector<int>{0});
      EXPECT_TRUE(client.connected());
    } else {
      // The outer connect's retry ran and failed; its retry did not run.
      EXPECT_EQ(refusals.size(), 2u);
      EXPECT_EQ(retries, (std::vector<int>{c.failed, c.failed}));
      EXPECT_FALSE(client.connected());
    }
    client.setLogHandler([](int, const char*, int, const std::string&) {});
  }
}

}  // namespace

}  // namespace test_tcp_connection
