// Stopping the client threads at process exit: the threads of live clients
// end, clients already gone are left alone, and the clients can still be
// destroyed afterwards.
#include <atomic>
#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "src/client_threads.h"
#include "src/connector_script_tcp/script_client.h"
#include "tests/support/rtde_support.h"
#include "tests/support/script_support.h"

namespace test_client_threads {

namespace {

using kesh::vorn_sdk::InputParser;
using kesh::vorn_sdk::ScriptClient;
using zudiro_test::eventually;
namespace client_threads = kesh::vorn_sdk::client_threads;

using ClientThreadsExit = zudiro_test::RtdeSim;

TEST_F(ClientThreadsExit, StopsPollingAndIdleThreadsButNotDestroyedClients) {
  // Destroyed before: a stop reaching them would touch freed memory.
  std::make_unique<ScriptClient>().reset();
  std::make_unique<kesh::vorn_sdk::RtdeClient>().reset();

  std::atomic<int> got{0};
  auto stop = stopClientAtScopeEnd();
  connectAndLogin();
  const int chanel = client->setTopic(false, {"R1_actual_q"}, 1000.0, 2);
  ASSERT_GE(chanel, 0);
  client->subscribe(chanel, [&](InputParser&) { ++got; });
  ASSERT_TRUE(eventually([&] { return got > 5; }));
  auto idle = std::make_unique<ScriptClient>();  // its thread waits for login

  ASSERT_TRUE(client_threads::stopAll(std::chrono::seconds(5)));
  // Joined, not only asked to end: the script thread is gone already.
  EXPECT_EQ(zudiro_test::threadsNamed("vorn_script_tcp"), 0);
  EXPECT_EQ(records.count("Pause RTDE polling..."), 1);
  EXPECT_FALSE(client->hasConnected());
  // Nothing left to stop, and destruction still returns.
  EXPECT_TRUE(client_threads::stopAll(std::chrono::milliseconds(0)));
  idle.reset();
}

}  // namespace

}  // namespace test_client_threads
