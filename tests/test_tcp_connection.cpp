// The connection steps and the channel thread that the three channels share.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <gtest/gtest.h>

#include "src/connector_asio/connector_asio.h"
#include "src/connector_rtde_tcp/connector_rtde_tcp.h"
#include "src/connector_script_tcp/connector_script_tcp.h"
#include "src/tcp/channel_worker.h"
#include "src/tcp/connection.h"
#include "src/tcp/log_slot.h"
#include "src/tcp/slot.h"
#include "support/loopback_peer.h"
#include "support/rtde_support.h"
#include "support/script_peer.h"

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
      Slot::Ptr replaced;
      Slot::Attempt attempt(slot, std::make_shared<Link>(io), replaced);
      ec = attempt.connect(kesh::vorn_sdk::tcp::numericEndpoint("127.0.0.1", full.port()));
      if (!ec) {
        EXPECT_FALSE(attempt.commit(true));
      }
    });
    ASSERT_TRUE(zudiro_test::eventually([&] { return slot.connecting(); }));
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
    Slot::Ptr replaced;
    Slot::Attempt attempt(slot, std::make_shared<Link>(io), replaced);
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

  slot.stop(std::chrono::milliseconds(100));
  Slot::Ptr replaced;
  Slot::Attempt late(slot, std::make_shared<Link>(io), replaced);
  EXPECT_EQ(late.connect(kesh::vorn_sdk::tcp::numericEndpoint("127.0.0.1", second.port())),
            asio::error::operation_aborted);
}

// Deferred records and calls go out in order, only when flushed (or at the
// end), never while the caller still holds its lock.
TEST(TcpSlot, DeferredRecordsWaitForTheFlush) {
  LogSlot log;
  std::vector<std::string> seen;
  log.set([&](int, const char*, int, const std::string& text) { seen.push_back(text); });
  {
    kesh::vorn_sdk::tcp::Deferred deferred(log, "x.h");
    TCP_DEFERRED(deferred, 1) << "first " << 1;
    deferred.then([&] { seen.push_back("call"); });
    TCP_DEFERRED(deferred, 3) << "second";
    EXPECT_TRUE(seen.empty());
    deferred.flush();
    EXPECT_EQ(seen, (std::vector<std::string>{"first 1", "call", "second"}));
    TCP_DEFERRED(deferred, 2) << "at the end";
  }
  EXPECT_EQ(seen.back(), "at the end");
}

// Every channel's disconnect cuts a connect in progress short through its
// slot: the connect fails at once instead of waiting for the kernel to give
// up on a controller that does not accept.
TEST(TcpSlot, EveryChannelsDisconnectCutsItsConnectShort) {
  struct Channel {
    const char* name;
    std::function<int(int port)> connect;
    std::function<int()> disconnect;
    int failed;  // connect's result when cut short
  };
  kesh::vorn_sdk::ConnectorAsio rpc;
  auto rtde = std::make_shared<kesh::vorn_sdk::rtde::AsioTcp>();
  kesh::vorn_sdk::rtde::AsioTcp::start(rtde);
  kesh::vorn_sdk::ConnectorScriptTcp script;
  const kesh::LogHandler quiet = [](int, const char*, int, const std::string&) {};
  rpc.setLogHandler(quiet);
  rtde->setLogHandler(quiet);
  script.setLogHandler(quiet);
  const Channel channels[] = {
      {"JSON-RPC", [&](int port) { return rpc.connect("127.0.0.1", port); },
       [&] { return rpc.disconnect(); }, -8},
      {"real-time", [&](int port) { return rtde->connect("127.0.0.1", port); },
       [&] { return rtde->disconnect(); }, -1},
      {"script", [&](int port) { return script.connect("127.0.0.1", port); },
       [&] { return script.disconnect(); }, -1},
  };
  for (const Channel& channel : channels) {
    SCOPED_TRACE(channel.name);
    zudiro_test::script_peer::FullListener full;
    std::atomic<int> rc{1};
    std::thread connecting([&] { rc = channel.connect(full.port()); });
    ASSERT_TRUE(
        zudiro_test::eventually([&] { return zudiro_test::script_peer::synSentTo(full.port()); }));
    const auto t0 = Clock::now();
    EXPECT_EQ(channel.disconnect(), 0);
    connecting.join();
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(1));
    EXPECT_EQ(rc, channel.failed);
  }
  rtde->shutdown();
}

}  // namespace

}  // namespace test_tcp_connection
