// Which service result a failed remote call gives, through a service (and a
// C context) logged in to the simulator: a late reply is a time-out, a reset
// connection a receive failure, a write on a dead connection a send failure,
// a second thread's call while one is pending a busy client, a lost
// connection "Socket disconnect."; the controller's own JSON-RPC errors map
// by their code as before.

#include <algorithm>
#include <future>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "robot_service/rs_api.h"
#include "tests/support/service_support.h"

namespace test_service_transport_errors {

using nlohmann::json;
using zudiro_test::quietly;

using namespace zudiro_test::method;

namespace {

const double kTarget[6] = {0.1, -0.2, 0.3, -0.4, 0.5, -0.6};

// Past the service's request timeout of 1000 ms.
constexpr int kLateMs = 1300;

// The number of lines in a captured text.
long lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

class ServiceTransportErrors : public zudiro_test::ServiceSim {
 protected:
  void SetUp() override {
    loginOk();
    sim.setAction(kMoveJoint, {{"result", 0}});
  }

  // A joint move without waiting: one "moveJoint" request.
  int move(std::string* err) {
    return quietly([&] { return service->robotServiceJointMove(kTarget, false); }, err);
  }

  // The simulator's id of the JSON-RPC connection (the real-time one has
  // "side": "rtde").
  int rpcConnection() {
    int id = 0;
    const json reply = sim.command({{"cmd", "events"}});
    for (const auto& e : reply["events"]) {
      if (e["event"] == "open" && !e.contains("side")) id = e["conn"].get<int>();
    }
    return id;
  }
};

struct FailureRow {
  const char* name;
  json action;       // the simulator's answer to the failing move
  int result;        // the service's result
  const char* text;  // the start of what the service writes on standard error
  int next;          // the result of the move right after it
};

void PrintTo(const FailureRow& row, std::ostream* os) { *os << row.name; }

class ServiceTransportFailure : public ServiceTransportErrors,
                                public ::testing::WithParamInterface<FailureRow> {};

TEST_P(ServiceTransportFailure, GivesItsResult) {
  const FailureRow& row = GetParam();
  sim.script(kMoveJoint, json::array({row.action}));
  std::string err;
  EXPECT_EQ(move(&err), row.result);
  EXPECT_EQ(err.rfind(row.text, 0), 0u) << err;
  EXPECT_EQ(lines(err), 1) << err;
  std::string next;
  EXPECT_EQ(move(&next), row.next) << next;
  if (row.next == 10004) {
    EXPECT_EQ(next, "moveJoint-RPC client has not connected\n");
  }
}

const FailureRow kFailures[] = {
    // Only this reply was late: the connection stays usable.
    {"LateReply",
     {{"result", 0}, {"delay_ms", kLateMs}},
     10007,
     "moveJoint-RPC request timeout.",
     0},
    // The peer read the request and closed: no reply comes, and the probe
    // after the time-out finds the connection gone.
    {"ClosedAfterTheRequest", {{"after", "close"}}, 10007, "moveJoint-RPC request timeout.", 10004},
    {"ResetAfterTheRequest",
     {{"after", "rst"}},
     10010,
     "moveJoint-RPC client recv package failed: ",
     10004},
    {"ControllerError",
     {{"error", {{"code", -32601}, {"message", "no such method"}}}},
     10008,
     "moveJoint--32601: no such method",
     0},
    // The controller's own code maps as it is, even where it equals a
    // transport code.
    {"ControllerErrorMinus6",
     {{"error", {{"code", -6}, {"message", "axis busy"}}}},
     10007,
     "moveJoint--6: axis busy",
     0},
    {"ControllerErrorMinus7",
     {{"error", {{"code", -7}, {"message", "bad"}}}},
     10010,
     "moveJoint--7: bad",
     0},
};

INSTANTIATE_TEST_SUITE_P(Rows, ServiceTransportFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureRow>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ServiceTransportErrors, WriteOnAResetConnectionIsASendFailure) {
  const int conn = rpcConnection();
  ASSERT_GT(conn, 0);
  // Reset while idle: the client learns of it only when it writes.
  sim.command({{"cmd", "rst"}, {"conn", conn}});
  std::string err;
  EXPECT_EQ(move(&err), 10008);
  EXPECT_EQ(err, "moveJoint-RPC send failed: Connection reset by peer\n");
  EXPECT_EQ(move(&err), 10004);
  EXPECT_EQ(err, "moveJoint-RPC client has not connected\n");
}

TEST_F(ServiceTransportErrors, CallWhileAnotherThreadsRequestIsPendingIsBusy) {
  sim.command({{"cmd", "clear"}});
  sim.script(kMoveJoint, {{{"result", 0}, {"delay_ms", 600}}});
  testing::internal::CaptureStderr();
  auto first = std::async(std::launch::async,
                          [&] { return service->robotServiceJointMove(kTarget, false); });
  ASSERT_TRUE(sim.waitRequests(1));
  const double q[6] = {};
  vorn_robot_namespace::wayPoint_S wp{};
  const int busy = service->robotServiceRobotFk(q, 6, wp);
  const int firstResult = first.get();
  const std::string err = zudiro_test::serviceOutput(testing::internal::GetCapturedStderr());
  EXPECT_EQ(busy, 10008);
  EXPECT_EQ(err.rfind("forwardKinematics-RPC client is busy(", 0), 0u) << err;
  EXPECT_EQ(lines(err), 1) << err;
  EXPECT_EQ(firstResult, 0);
}

TEST_F(ServiceTransportErrors, CFunctionsGiveTheSameResults) {
  ASSERT_EQ(rs_uninitialize(), 0);
  struct Uninitialize {
    ~Uninitialize() { EXPECT_EQ(rs_uninitialize(), 0); }
  } uninitialize;
  uint16_t h = 0;
  ASSERT_EQ(rs_create_context(&h), 0);
  ASSERT_EQ(rs_login(h, "127.0.0.1", sim.basePort()), 0);
  sim.script(kMoveJoint, {{{"result", 0}, {"delay_ms", kLateMs}}});
  EXPECT_EQ(quietly([&] { return rs_move_joint(h, kTarget, false); }), 10007);
  EXPECT_EQ(quietly([&] { return rs_move_joint(h, kTarget, false); }), 0);
  sim.script(kMoveJoint, {{{"after", "rst"}}});
  EXPECT_EQ(quietly([&] { return rs_move_joint(h, kTarget, false); }), 10010);
  EXPECT_EQ(quietly([&] { return rs_move_joint(h, kTarget, false); }), 10004);
}

}  // namespace

}  // namespace test_service_transport_errors
