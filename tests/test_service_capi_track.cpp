// The rs_ track move: an unknown handle, and forwarding to the context's
// service against the simulator.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot_service/rs_api.h"
#include "robot_service/rs_boundary.h"
#include "tests/support/service_support.h"

namespace test_service_capi_track {

namespace ns = vorn_robot_namespace;
using nlohmann::json;
using zudiro_test::SimProcess;

using namespace zudiro_test::method;

namespace {

// Compared in methods() to separate these requests from the motion commands.
const std::string kRpy = "Math.quaternionToRpy";

class ServiceCapiTrack : public ::testing::Test {
 protected:
  // Contexts outlive a single test unless they are released. Clearing them before and after
  // isolates the tests, which do not destroy their contexts themselves.
  void SetUp() override { ASSERT_EQ(rs_uninitialize(), 0); }
  void TearDown() override { EXPECT_EQ(rs_uninitialize(), 0); }

  // The recorded methods; the pose conversions (whose place among the
  // commands is free) only counted.
  std::vector<std::string> methods(int* conversions = nullptr) {
    // Keeps the remaining methods in the order sent, so a test can check the command sequence
    // exactly wherever the conversions fall.
    std::vector<std::string> out;
    int n = 0;
    for (auto& r : sim.requests()) {
      if (r["method"] == kRpy) {
        ++n;
      } else {
        out.push_back(r["method"]);
      }
    }
    // Written on each call, even when the count is zero, so one variable can be reused across
    // several checks.
    if (conversions != nullptr) *conversions = n;
    return out;
  }

  SimProcess sim{std::vector<std::string>{"--base-port"}};
};

TEST_F(ServiceCapiTrack, UnknownHandleSendsNothing) {
  uint16_t h = 0;
  ASSERT_EQ(rs_create_context(&h), 0);
  ASSERT_EQ(rs_login(h, "127.0.0.1", sim.basePort()), 0);
  sim.command({{"cmd", "clear"}});
  const uint16_t unknown = static_cast<uint16_t>(h + 1);
  // The answer is 1002 for each of these kinds, so the handle decides before the kind matters.
  for (int kind : {3, 10, 11, 12, 4}) {
    EXPECT_EQ(rs_move_track(unknown, static_cast<ns::move_track>(kind), true), 1002) << kind;
  }
  EXPECT_EQ(methods(), std::vector<std::string>{});
}

TEST_F(ServiceCapiTrack, ForwardsKindAndWait) {
  uint16_t h = 0;
  ASSERT_EQ(rs_create_context(&h), 0);
  ASSERT_EQ(rs_login(h, "127.0.0.1", sim.basePort()), 0);
  // Gives direct access to the service behind the handle, so waypoints added here are the ones
  // rs_move_track uses.
  const std::shared_ptr<ServiceInterface> service = kesh::robot_service::rs_find_context(h);
  ASSERT_NE(service, nullptr);
  ns::wayPoint_S wp{};
  // The zero-initialised record has w = 0, which is no rotation at all, so a unit orientation is
  // set explicitly.
  wp.orientation = {1.0, 0.0, 0.0, 0.0};
  for (double x : {0.1, 0.2}) {
    wp.position = {x, 0.0, 0.3};
    ASSERT_EQ(service->robotServiceAddGlobalWayPoint(wp), 0);
  }
  sim.setAction(kRpy, {{"result", {0.0, 0.0, 0.0}}});
  sim.setAction(kMoveLine, {{"result", 0}});
  sim.command({{"cmd", "clear"}});

  int conversions = 0;
  EXPECT_EQ(rs_move_track(h, ns::TrackLineSegments, false), 0);
  // Two waypoints give two line moves, each with one conversion.
  EXPECT_EQ(methods(&conversions), (std::vector<std::string>{kMoveLine, kMoveLine}));
  EXPECT_EQ(conversions, 2);
  EXPECT_EQ(rs_move_track(h, ns::TrackArc, false), 10002);  // two waypoints: no request
  // Two moves and two conversions make four. The refused arc has added none.
  EXPECT_EQ(sim.requests().size(), 4u);

  // With the wait: each segment is solved and its motion waited for.
  sim.command({{"cmd", "motion"}, {"q", {0, 0, 0, 0, 0, 0}}});
  sim.setAction(kIk, {{"result", json::array({json::array({0, 0, 0, 0, 0, 0}), 0})}});
  // Per segment the motion id reads 7, 7 and then -1, which ends the wait. That accounts for the
  // three kExecId entries in each expected segment.
  const json seen = {{"result", 7}};
  sim.script(kExecId, {seen, seen, {{"result", -1}}, seen, seen, {{"result", -1}}});
  // Removes the recorded requests but leaves the scripted answers above in force.
  sim.command({{"cmd", "clear"}});
  EXPECT_EQ(rs_move_track(h, ns::TrackLineSegments, true), 0);
  const std::vector<std::string> segment = {kMoveLine, kJoints, kIk, kExecId, kExecId, kExecId};
  std::vector<std::string> want = segment;
  want.insert(want.end(), segment.begin(), segment.end());
  EXPECT_EQ(methods(&conversions), want);
  EXPECT_EQ(conversions, 2);
}

}  // namespace

}  // namespace test_service_capi_track
