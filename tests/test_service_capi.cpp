// The rs_ C interface: the context table, the call boundary, login through a
// context against the simulator, and destroying a context while one of its
// callbacks is inside an rs_ call.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "robot_service/rs_api.h"
#include "robot_service/rs_boundary.h"
#include "tests/support/service_support.h"

namespace test_service_capi {

namespace ns = vorn_robot_namespace;
namespace rs = kesh::robot_service;
using nlohmann::json;
using zudiro_test::allBytes;
using zudiro_test::SimProcess;

namespace {

// Every test starts and ends with an empty table (the table outlives tests
// that share one process).
class ServiceCapiTable : public ::testing::Test {
 protected:
  // A failed assertion here skips the test body, so no test runs on contexts left by another one.
  void SetUp() override { ASSERT_EQ(rs_uninitialize(), 0); }
  // Runs after a failed test as well and removes contexts that the body did not destroy. The login
  // account is shared by the whole process, so it is put back for the tests that follow the one
  // that changes it.
  void TearDown() override {
    EXPECT_EQ(rs_uninitialize(), 0);
    EXPECT_EQ(rs_set_login_account("ZADEZ3"), 0);
  }

  // If the creation fails, the failure is recorded and the test goes on with whatever is in h,
  // 0xBEEF if nothing was written.
  uint16_t create() {
    uint16_t h = 0xBEEF;
    EXPECT_EQ(rs_create_context(&h), 0);
    return h;
  }
};

// What every context function answers for a handle.
std::vector<std::pair<std::string, int>> answersFor(uint16_t h) {
  // The entries of a braced list are evaluated from left to right, so the destroy runs first. On a
  // live handle it would remove the context before the other five calls. The helper is meant for
  // handles that are already gone, where the login stops at the lookup and does not try port 1.
  bool status = true;
  ns::CoordCalibrateByJointAngleAndTool frame{};
  return {{"destroy", rs_destory_context(h)}, {"login", rs_login(h, "127.0.0.1", 1)},
          {"logout", rs_logout(h)},           {"status", rs_get_login_status(h, &status)},
          {"base", rs_set_base_coord(h)},     {"user", rs_set_user_coord(h, &frame)}};
}

TEST_F(ServiceCapiTable, HandlesCountersAndResultCodes) {
  // The counter outlives the table, so the expected handles are computed from its current value
  // and not from 0. The casts below are needed because start + 1 is an int: after 65535 the next
  // handle is 0, not 65536.
  const uint16_t start = rs::rsNextHandle();
  EXPECT_EQ(rs_initialize(), 0);
  const uint16_t a = create();
  const uint16_t b = create();
  EXPECT_EQ(a, start);
  EXPECT_EQ(b, static_cast<uint16_t>(start + 1));
  EXPECT_EQ(rs_destory_context(a), 0);
  EXPECT_EQ(create(), static_cast<uint16_t>(start + 2));  // never the freed one

  uint16_t untouched = 0xBEEF;
  bool status = true;
  // The calls are stored as lambdas and run in this order by the loop. A null argument gives 1003
  // except for the user frame, where it gives 1002, the same code as an unknown handle.
  const struct {
    const char* what;
    std::function<int()> call;
    int expected;
  } cases[] = {
      {"second destroy", [&] { return rs_destory_context(a); }, 1002},
      {"create into null", [&] { return rs_create_context(nullptr); }, 1003},
      {"status into null", [&] { return rs_get_login_status(b, nullptr); }, 1003},
      {"user frame from null", [&] { return rs_set_user_coord(b, nullptr); }, 1002},
      {"null account", [&] { return rs_set_login_account(nullptr); }, 1003},
      {"status of a new context", [&] { return rs_get_login_status(b, &status); }, 0},
      {"logout of a new context", [&] { return rs_logout(b); }, 0},
      {"base frame", [&] { return rs_set_base_coord(b); }, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
  // The status was true before the loop, so the query on the new context must have written false.
  EXPECT_FALSE(status);
  EXPECT_EQ(untouched, 0xBEEF);
  EXPECT_EQ(rs::rsNextHandle(), static_cast<uint16_t>(start + 3));  // the null create took none

  // The freed handle is refused by all six functions, and the third context created after it has
  // not brought it back to life.
  for (const auto& [what, rc] : answersFor(a)) EXPECT_EQ(rc, 1002) << what;
  EXPECT_EQ(rs_destory_context(b), 0);
  EXPECT_EQ(rs_destory_context(b), 1002);
}

TEST_F(ServiceCapiTable, CapacityCountsEntriesAndUninitializeKeepsTheCounter) {
  std::vector<uint16_t> handles;
  // Fills the table to its limit of 32 live contexts. The next creation answers 1001 and leaves
  // the caller's variable alone.
  for (int i = 0; i < 32; ++i) handles.push_back(create());
  uint16_t out = 0xBEEF;
  EXPECT_EQ(rs_create_context(&out), 1001);
  EXPECT_EQ(out, 0xBEEF);
  const uint16_t counter = rs::rsNextHandle();

  // Frees one of the 32 places. The following creation succeeds although it comes after 32 earlier
  // ones, so the limit applies to contexts that exist now, not to those ever made.
  EXPECT_EQ(rs_destory_context(handles[5]), 0);
  const uint16_t late = create();  // a 33rd creation after one destroy
  EXPECT_EQ(late, counter);
  EXPECT_EQ(rs_create_context(&out), 1001);
  handles.push_back(late);

  EXPECT_EQ(rs_uninitialize(), 0);
  EXPECT_EQ(rs_uninitialize(), 0);  // empty table
  // The list has 33 handles: the first 32, among them the one destroyed by hand, and the late one.
  // Emptying the table must leave none of them valid.
  for (uint16_t h : handles) {
    bool status = false;
    EXPECT_EQ(rs_get_login_status(h, &status), 1002) << h;
  }
  // The late context took the value in counter, so the next handle is counter + 1. Had the table
  // restarted its numbering, an old handle kept by a caller could reach a new context.
  EXPECT_EQ(create(), static_cast<uint16_t>(counter + 1));
}

TEST_F(ServiceCapiTable, WrappedCounterSkipsHandlesInUse) {
  // Forces the wrap without 65536 creations. Handle 0 is taken first and kept; 65535 is then
  // handed out and the counter wraps to 0. As 0 is occupied, the next creation moves on to 1 and
  // leaves the counter at 2.
  rs::rsSetNextHandle(0);
  EXPECT_EQ(create(), 0);
  rs::rsSetNextHandle(65535);
  EXPECT_EQ(create(), 65535);
  EXPECT_EQ(create(), 1);  // 0 is still in use
  EXPECT_EQ(rs::rsNextHandle(), 2);
  EXPECT_EQ(rs_destory_context(0), 0);
  EXPECT_EQ(rs_destory_context(1), 0);
  EXPECT_EQ(rs_destory_context(65535), 0);
}

TEST_F(ServiceCapiTable, UserFrameStartsZeroAndBaseCoordKeepsTheTool) {
  const uint16_t h = create();
  ns::CoordCalibrateByJointAngleAndTool frame;
  // Filled with a nonzero byte first, so the zeros checked below must have been copied from the
  // new context.
  std::memset(&frame, 0x5A, sizeof frame);
  ASSERT_TRUE(rs::rsUserFrame(h, frame));
  EXPECT_TRUE(allBytes(frame, 0));  // the tool's w included

  ns::CoordCalibrateByJointAngleAndTool user{};
  user.coordType = ns::UserFrame;
  user.calibrationMethod = 5;
  for (int p = 0; p < 3; ++p) {
    // Gives all 18 angles different values, for example 23.5 for point 2 and joint 3, so swapped
    // indexes or a partial copy would show.
    for (int j = 0; j < 6; ++j) user.pointJointAngles[p][j] = p * 10 + j + 0.5;
  }
  user.tool = ns::ToolInEndDesc{{0.1, 0.2, 0.3}, {0.5, 0.5, 0.5, 0.5}};
  ASSERT_EQ(rs_set_user_coord(h, &user), 0);
  ASSERT_TRUE(rs::rsUserFrame(h, frame));
  EXPECT_EQ(std::memcmp(&frame, &user, sizeof frame), 0);

  ASSERT_EQ(rs_set_base_coord(h), 0);
  ASSERT_TRUE(rs::rsUserFrame(h, frame));
  // Switching to the base frame clears the type, the method and all angles but keeps the tool set
  // before. Comparing with a zeroed record that has just the tool filled in checks both halves at
  // once.
  ns::CoordCalibrateByJointAngleAndTool expected{};
  expected.tool = user.tool;
  EXPECT_EQ(std::memcmp(&frame, &expected, sizeof frame), 0);
  // The handle after h has not been given out, and looking up its frame reports false instead of
  // creating an entry.
  EXPECT_FALSE(rs::rsUserFrame(static_cast<uint16_t>(h + 1), frame));
}

// ---- the call boundary ------------------------------------------------------------

TEST_F(ServiceCapiTable, BoundaryMapsEveryFailureAndChecksPointersAfterTheLookup) {
  const uint16_t h = create();
  // Valid as an unknown handle because h is the newest one and the counter has not moved past it.
  const uint16_t unknown = static_cast<uint16_t>(h + 1);
  int ran = 0;
  double value = 0;
  // A typed null, since the boundary is given the pointers it should check as extra arguments
  // after the body.
  const double* none = nullptr;
  auto vorn = [&](ServiceInterface&) -> int {
    throw kesh::common_interface::VornException(-3, "boundary-vorn");
  };
  auto standard = [&](ServiceInterface&) -> int { throw std::runtime_error("boundary-std"); };
  auto other = [&](ServiceInterface&) -> int { throw 42; };
  auto counted = [&](ServiceInterface&) { ++ran; };
  // The rule set decides the code for each kind of failure. By default a VornException gives 10003
  // and a standard exception 10001; under the login rules a standard one gives 10003 and anything
  // else 10001; the strictest set turns all three into 1. Exceptions with a text print it to
  // standard error, while a thrown int has none to print. A body that returns normally passes its
  // own value through, even -1, and a void body counts as 0.
  const struct {
    const char* what;
    std::function<int()> call;
    int expected;
    const char* stderrText;
  } cases[] = {
      {"vorn", [&] { return rs::rsCall(h, vorn); }, 10003, "boundary-vorn"},
      {"std", [&] { return rs::rsCall(h, standard); }, 10001, "boundary-std"},
      {"std, login rules", [&] { return rs::rsCallWith(rs::kRsLoginRules, h, standard); }, 10003,
       "boundary-std"},
      {"other, login rules", [&] { return rs::rsCallWith(rs::kRsLoginRules, h, other); }, 10001,
       ""},
      {"vorn, every failure 1", [&] { return rs::rsCallWith(rs::kRsEveryFailureIsOne, h, vorn); },
       1, "boundary-vorn"},
      {"std, every failure 1",
       [&] { return rs::rsCallWith(rs::kRsEveryFailureIsOne, h, standard); }, 1, "boundary-std"},
      {"other, every failure 1", [&] { return rs::rsCallWith(rs::kRsEveryFailureIsOne, h, other); },
       1, ""},
      {"unknown", [&] { return rs::rsCall(unknown, counted, &value); }, 1002, ""},
      {"unknown, unknown 1", [&] { return rs::rsCallWith(rs::kRsUnknownIsOne, unknown, counted); },
       1, ""},
      {"unknown before null", [&] { return rs::rsCall(unknown, counted, none); }, 1002, ""},
      {"null", [&] { return rs::rsCall(h, counted, &value, none); }, 1003, ""},
      {"void body", [&] { return rs::rsCall(h, counted, &value); }, 0, ""},
      {"int body", [&] { return rs::rsCall(h, [](ServiceInterface&) { return -1; }); }, -1, ""},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    const int rc = c.call();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, c.expected) << c.what;
    // Compares the whole output and not just a part of it, so a message printed twice fails, and
    // so does a line printed for a plain lookup or pointer error.
    EXPECT_EQ(zudiro_test::serviceOutput(err),
              *c.stderrText ? std::string(c.stderrText) + "\n" : std::string())
        << c.what;
  }
  // The counting body is handed to five of the calls. Three stop at the lookup and one at the null
  // pointer, which leaves a single run.
  EXPECT_EQ(ran, 1);  // only the call that reached its body
}

TEST_F(ServiceCapiTable, BoundaryHandsTheFrameCopiedWithTheLookup) {
  const uint16_t h = create();
  // A tool with w set to 1.0 and a user frame type make this record differ from the zeroed frame a
  // new context has.
  ns::CoordCalibrateByJointAngleAndTool user{};
  user.coordType = ns::UserFrame;
  user.tool.orientation.w = 1.0;
  ASSERT_EQ(rs_set_user_coord(h, &user), 0);
  ns::CoordCalibrateByJointAngleAndTool seen{};
  // A body that takes a second parameter also receives the context's frame. Its return value, 7
  // here, becomes the result of the call.
  EXPECT_EQ(rs::rsCall(h,
                       [&](ServiceInterface&, const ns::CoordCalibrateByJointAngleAndTool& f) {
                         seen = f;
                         rs_set_base_coord(h);  // the table is not locked during the body
                         return 7;
                       }),
            7);
  EXPECT_EQ(std::memcmp(&seen, &user, sizeof seen), 0);
}

// Threads creating, using and destroying contexts at once: each sees only its
// own context's frame, and a destroyed handle answers 1002 everywhere.
TEST_F(ServiceCapiTable, ConcurrentContextsKeepTheirOwnFrames) {
  // Each thread holds at most one context at a time, so at most 4 exist at once. That is far below
  // the limit of 32, so a refused creation counts as a fault.
  constexpr int kThreads = 4;
  constexpr int kRounds = 40;
  // One list per thread, so the threads need no lock to report. The lists are read after all
  // threads have been joined.
  std::vector<std::string> faults[kThreads];
  auto work = [&](int id) {
    for (int round = 0; round < kRounds; ++round) {
      uint16_t h = 0;
      if (rs_create_context(&h) != 0) {
        faults[id].push_back("create failed");
        continue;
      }
      ns::CoordCalibrateByJointAngleAndTool mine{};
      mine.coordType = ns::UserFrame;
      // Marks the frame with its owner: thread 2 in round 7 stores 2007. With fewer than 1000
      // rounds no two marks are equal, so a frame that belongs to another context cannot pass the
      // comparison.
      mine.pointJointAngles[0][0] = id * 1000 + round;
      ns::CoordCalibrateByJointAngleAndTool seen{};
      bool status = true;
      if (rs_set_user_coord(h, &mine) != 0 || !rs::rsUserFrame(h, seen) ||
          std::memcmp(&seen, &mine, sizeof seen) != 0) {
        faults[id].push_back("frame of handle " + std::to_string(h));
      }
      if (rs_get_login_status(h, &status) != 0 || status) faults[id].push_back("status");
      if (rs_destory_context(h) != 0) faults[id].push_back("destroy");
      // Asking for a destroyed handle is reliable even while other threads create contexts. The
      // counter moves forward, and 160 creations are far too few to bring it round to the same
      // handle.
      if (rs_get_login_status(h, &status) != 1002 || rs_set_base_coord(h) != 1002 ||
          rs::rsUserFrame(h, seen)) {
        faults[id].push_back("handle " + std::to_string(h) + " still answers");
      }
    }
  };
  std::vector<std::thread> threads;
  for (int id = 0; id < kThreads; ++id) threads.emplace_back(work, id);
  for (auto& t : threads) t.join();
  for (int id = 0; id < kThreads; ++id) {
    EXPECT_EQ(faults[id], std::vector<std::string>{}) << "thread " << id;
  }
}

// ---- login with the simulator -----------------------------------------------------

std::string hexOf(const std::string& text) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The loop variable is unsigned so that bytes above 0x7F give an index from 0 to 15; a negative
  // char would index outside the digits. The letter Z, 0x5A, becomes "5a".
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Every byte the simulator received on both channels, as text and as hex.
std::string wireOf(SimProcess& sim) {
  // The fields of a request are separated by line breaks, so a match cannot be pieced together
  // from two requests. The real-time reads are joined without a gap on purpose: text split over
  // two reads is still found in the hex.
  std::string all;
  for (auto& r : sim.requests()) {
    all += r.value("text", "") + "\n" + r.value("raw_hex", "") + "\n";
  }
  const json reads = sim.command({{"cmd", "rtde_bytes"}})["reads"];
  for (auto& read : reads) all += read["hex"].get<std::string>();
  return all;
}

TEST_F(ServiceCapiTable, LoginOnBasePortWithoutTheAccountOnTheWire) {
  SimProcess sim({"--base-port"});
  // Without the automatic stream, real-time data is sent only when the test pushes it.
  sim.command({{"cmd", "rtde_autostream"}, {"on", false}});
  const uint16_t h = create();
  ASSERT_EQ(rs_login(h, "127.0.0.1", sim.basePort()), 0);
  // Exactly two connections are expected, and the real-time one comes second. Its port is the base
  // port plus 10, the JSON-RPC port is the base port plus 4.
  auto events = sim.command({{"cmd", "events"}})["events"];
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].value("side", ""), "rtde");
  EXPECT_EQ(sim.rpcPort(), sim.basePort() + 4);
  EXPECT_EQ(sim.rtdePort(), sim.basePort() + 10);

  bool status = false;
  EXPECT_EQ(rs_get_login_status(h, &status), 0);
  EXPECT_TRUE(status);
  EXPECT_EQ(rs_logout(h), 0);
  EXPECT_EQ(rs_get_login_status(h, &status), 0);
  EXPECT_FALSE(status);
  // The logout changes the reported status but adds no event, so it does not close the
  // connections.
  EXPECT_EQ(sim.command({{"cmd", "events"}})["events"].size(), 2u);  // both still open

  // Waits for both topic requests before the traffic is read. Searching earlier could miss bytes
  // that are still on their way.
  ASSERT_TRUE(sim.command({{"cmd", "rtde_wait_frames"}, {"n", 2}, {"chanel", 100}})["ok"]);
  std::string wire = wireOf(sim);
  ASSERT_NE(wire.find("getRobotNames"), std::string::npos);  // the log is really there
  // Looks for the account as plain text and in hex, because the real-time bytes are available as
  // hex alone.
  EXPECT_EQ(wire.find("ZADEZ3"), std::string::npos);
  EXPECT_EQ(wire.find(hexOf("ZADEZ3")), std::string::npos);

  // A changed account logs in just the same.
  sim.command({{"cmd", "clear"}});
  ASSERT_EQ(rs_set_login_account("operator-7"), 0);
  const uint16_t second = create();
  EXPECT_EQ(rs_login(second, "127.0.0.1", sim.basePort()), 0);
  EXPECT_EQ(rs_get_login_status(second, &status), 0);
  EXPECT_TRUE(status);
  wire = wireOf(sim);
  EXPECT_EQ(wire.find("operator-7"), std::string::npos);
  EXPECT_EQ(wire.find(hexOf("operator-7")), std::string::npos);
  EXPECT_EQ(rs_destory_context(second), 0);
  EXPECT_EQ(rs_destory_context(h), 0);
}

// The callback runs on the real-time thread while the test reads the count, hence the atomic. The
// caller keeps the counter alive for as long as the callback is registered.
void countWaypoint(const ns::wayPoint_S*, void* arg) { ++*static_cast<std::atomic<int>*>(arg); }

// One context logs in again after a logout and after the controller dropped
// each channel: 0 each time, every topic asked for once per connection, the
// real-time callback once per packet, and the next move answers 0.
TEST_F(ServiceCapiTable, LoginAgainAfterLogoutAndLostChannels) {
  SimProcess sim({"--base-port"});
  sim.command({{"cmd", "rtde_autostream"}, {"on", false}});
  sim.setAction("rob1.MotionControl.moveJoint", {{"result", 0}});
  const uint16_t h = create();
  std::atomic<int> waypoints{0};
  // Registered once, before the first login. The later logins must keep it and must not add it a
  // second time.
  ASSERT_EQ(rs_setcallback_realtime_roadpoint(h, &countWaypoint, &waypoints), 0);
  // The packet content is nine rows of six zeros; only its arrival matters, not its values.
  json state = json::array();
  for (int i = 0; i < 9; ++i) state.push_back(std::vector<double>(6, 0.0));
  auto topicRequests = [&] {
    const json reply = sim.command({{"cmd", "rtde_frames"}, {"chanel", 100}});
    return reply["frames"].size();
  };
  // The assertions inside leave this lambda, not the test, so the later steps still run after a
  // failed one. The trace adds the name of the step to each failure.
  auto loginAndCheck = [&](const char* step, int expected) {
    SCOPED_TRACE(step);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int rc = rs_login(h, "127.0.0.1", sim.basePort());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(rc, expected);
    ASSERT_TRUE(sim.command({{"cmd", "rtde_wait_frames"}, {"n", 2}, {"chanel", 100}})["ok"]);
    // The wait above is satisfied by two or more frames. This line makes it exactly two, so a
    // login that asked for its topics twice fails.
    EXPECT_EQ(topicRequests(), 2u);  // on this connection, whatever came before
    const int before = waypoints;
    const json pushed = sim.command(
        {{"cmd", "rtde_push"}, {"topic", "R1_actual_q"}, {"values", state}, {"all", true}});
    // The packet goes to all open real-time channels. One receiver means that the connection of
    // the previous login is gone.
    EXPECT_EQ(pushed["chanels"].size(), 1u);
    // The packet arrives on another thread, so the count is polled. The value taken just before
    // the push separates this packet from earlier ones.
    ASSERT_TRUE(zudiro_test::eventually([&] { return waypoints >= before + 1; }));
    bool status = false;
    EXPECT_EQ(rs_get_login_status(h, &status), 0);
    EXPECT_TRUE(status);
    double q[6] = {0, 0, 0, 0, 0, 0.5};
    EXPECT_EQ(rs_move_joint(h, q, false), 0);
  };

  loginAndCheck("first login", 0);
  EXPECT_EQ(rs_logout(h), 0);
  loginAndCheck("after the logout", 0);
  sim.command({{"cmd", "close"}, {"side", "rpc"}});
  loginAndCheck("after the JSON-RPC connection was closed", 0);
  sim.command({{"cmd", "close"}, {"side", "rtde"}});
  loginAndCheck("after the real-time connection was closed", 0);
  sim.command({{"cmd", "rst"}, {"side", "rpc"}});
  sim.command({{"cmd", "rst"}, {"side", "rtde"}});
  loginAndCheck("after both were reset", 0);
  // A login on a context that is already logged in is refused with 10003 but harms nothing: the
  // connection, its two topic requests, the callback and the moves still work.
  loginAndCheck("while logged in", 10003);
  // Each packet above reached the callback once.
  const int before = waypoints;
  // Two packets must raise the count by two. If the repeated logins had stacked up registrations,
  // each packet would be counted several times.
  sim.command({{"cmd", "rtde_push"}, {"topic", "R1_actual_q"}, {"values", state}, {"all", true}});
  sim.command({{"cmd", "rtde_push"}, {"topic", "R1_actual_q"}, {"values", state}, {"all", true}});
  ASSERT_TRUE(zudiro_test::eventually([&] { return waypoints >= before + 2; }));
  EXPECT_EQ(waypoints, before + 2);
  EXPECT_EQ(rs_destory_context(h), 0);
}

TEST_F(ServiceCapiTable, LoginFailuresOfTheConnectorsStayInside) {
  SimProcess sim({"--base-port"});
  sim.command({{"cmd", "rtde_autostream"}, {"on", false}});
  const uint16_t h = create();

  // A host name is no numeric address: both connects throw, the login reports
  // that on standard error and counts them as failed connects, so it ends on
  // the message topic of a real-time client that is not connected (-1).
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  const int byName = rs_login(h, "localhost", sim.basePort());
  testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(byName, -1);
  EXPECT_NE(zudiro_test::serviceOutput(err).find("Invalid argument\n"), std::string::npos) << err;
  // Starts true so that false has to be written. The same variable serves the two later checks,
  // which expect true and then false, so each call has to change it.
  bool status = true;
  EXPECT_EQ(rs_get_login_status(h, &status), 0);
  EXPECT_FALSE(status);

  // A real-time table without "output": the real-time connect fails the same way.
  sim.command({{"cmd", "rtde_table"}, {"omit", json::array({"output"})}});
  // A new context is used for each failure, so the result does not depend on what the failed login
  // before it left behind.
  const uint16_t other = create();
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  const int badTable = rs_login(other, "127.0.0.1", sim.basePort());
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(badTable, -1);
  EXPECT_EQ(rs_get_login_status(other, &status), 0);
  EXPECT_TRUE(status);  // only the JSON-RPC side counts

  // No controller at the address: both connects refused, the same -1 (not
  // 10003), a code without a text.
  SimProcess nobody({"--base-port", "--no-rpc", "--no-rtde"});
  const uint16_t third = create();
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  const int refused = rs_login(third, "127.0.0.1", nobody.basePort());
  const std::string out = testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(refused, -1);
  EXPECT_EQ(out, "Set message topic fail!\n");
  // An unknown code gives an empty string and not a null pointer; EXPECT_STREQ would fail on null.
  EXPECT_STREQ(rs_get_error_information_by_errcode(third, refused), "");
  EXPECT_EQ(rs_get_login_status(third, &status), 0);
  EXPECT_FALSE(status);
}

// ---- destroy while a callback of the context is inside an rs_ call ----------------

struct CallbackProbe {
  // Set before the login and therefore before the callback can run. The mutex protects entered,
  // while calls and result are atomic. The result -12345 stands for a callback that has not
  // finished.
  uint16_t handle = 0;
  std::mutex mu;
  std::condition_variable cv;
  bool entered = false;
  std::atomic<int> calls{0};
  std::atomic<int> result{-12345};
};

void slowEvent(const ns::RobotEventInfo*, void* arg) {
  auto* probe = static_cast<CallbackProbe*>(arg);
  // fetch_add returns the count before the call, so the first event goes on and any later one
  // returns at once. The probe thus records a single pass.
  if (probe->calls.fetch_add(1) != 0) return;
  {
    // The flag changes under the same mutex the test waits with. Otherwise the change could fall
    // between the waiter's check and its sleep, and the notification would be lost.
    std::lock_guard<std::mutex> lk(probe->mu);
    probe->entered = true;
  }
  probe->cv.notify_all();
  // Let the destroy start while this callback still runs on the real-time thread.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  bool status = false;
  // This lookup meets the destroy running on another thread. It finds the context or it does not,
  // so both 0 and 1002 are valid; what matters is that it returns.
  probe->result = rs_get_login_status(probe->handle, &status);
}

TEST_F(ServiceCapiTable, DestroyWhileACallbackCallsIntoTheTable) {
  SimProcess sim({"--base-port"});
  sim.command({{"cmd", "rtde_autostream"}, {"on", false}});
  CallbackProbe probe;
  probe.handle = create();
  {
    // The inner block ends the test's hold on the service before the destroy starts. The callback
    // is registered before the login so that the first event already reaches it.
    auto service = rs::rs_find_context(probe.handle);
    ASSERT_TRUE(service);
    service->robotServiceRegisterRobotEventInfoCallback(&slowEvent, &probe);
  }
  ASSERT_EQ(rs_login(probe.handle, "127.0.0.1", sim.basePort()), 0);
  // The event must not be pushed before the topics are requested, or there would be nobody to
  // receive it.
  ASSERT_TRUE(sim.command({{"cmd", "rtde_wait_frames"}, {"n", 2}, {"chanel", 100}})["ok"]);
  const json event = {{"timestamp", 1},
                      {"level", "ERROR"},
                      {"code", 10002},
                      {"source", "sim"},
                      {"args", json::array({"3"})}};
  sim.command({{"cmd", "rtde_push"},
               {"topic", "R1_message"},
               {"values", json::array({json::array({event})})}});
  {
    std::unique_lock<std::mutex> lk(probe.mu);
    // The destroy may start only once the callback is known to be running. The predicate also
    // covers a callback that entered before this wait began, and the limit of five seconds ends
    // the test if no event arrives.
    ASSERT_TRUE(probe.cv.wait_for(lk, std::chrono::seconds(5), [&] { return probe.entered; }));
  }

  // A deadlock would hang the destroy: fail loudly instead of hanging.
  auto destroy = std::async(std::launch::async, [&] { return rs_destory_context(probe.handle); });
  // Ten seconds is far more than the callback's pause of 100 milliseconds. The process is aborted
  // because a normal failure would not get out: the destructor of a future from std::async waits
  // for its task, which would be stuck.
  if (destroy.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    std::fprintf(stderr, "rs_destory_context did not return: deadlock\n");
    std::abort();
  }
  const int destroyed = destroy.get();
  // The code alone does not show that the destroy waited. The next check does: had it returned
  // before the callback was over, the result could still be -12345.
  EXPECT_EQ(destroyed, 0);
  // The destroy joined the real-time thread: the callback's call is over.
  EXPECT_TRUE(probe.result == 0 || probe.result == 1002) << probe.result;
}

}  // namespace

}  // namespace test_service_capi
