// The robot service's program-runner control and state, arm presence, work
// mode and collision class, against the simulator.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot_service/service_interface.h"
#include "tests/support/service_support.h"

namespace test_service_state {

namespace ns = vorn_robot_namespace;
using nlohmann::json;

namespace {

using zudiro_test::serviceLines;
using zudiro_test::serviceOutput;
using Strings = std::vector<std::string>;

// Adds nothing to the logged-in fixture; it gives these tests a suite name of their own.
class ServiceState : public zudiro_test::LoggedInService {};

// Eight known names fold into three states. Of the passing ones, Pausing still counts as running,
// while Stopping already counts as paused and Aborting as stopped. "Exploded" stands for any
// unknown name, which is taken as running.
TEST_F(ServiceState, RunnerStateTable) {
  const struct {
    const char* name;
    ns::RobotState state;
  } rows[] = {
      {"Running", ns::RobotRunning},  {"Retracting", ns::RobotRunning},
      {"Pausing", ns::RobotRunning},  {"Paused", ns::RobotPaused},
      {"Stepping", ns::RobotRunning}, {"Stopping", ns::RobotPaused},
      {"Stopped", ns::RobotStopped},  {"Aborting", ns::RobotStopped},
      {"Exploded", ns::RobotRunning},
  };
  for (const auto& r : rows) {
    sim.setAction("RuntimeMachine.getStatus", {{"result", r.name}});
    // 99 is none of the expected states, so a call that answered 0 without writing its output
    // would fail the row.
    ns::RobotState state = static_cast<ns::RobotState>(99);
    EXPECT_EQ(service->robotServiceGetRobotCurrentState(state), 0) << r.name;
    EXPECT_EQ(state, r.state) << r.name;
  }
  // The log is not cleared between rows, so it holds one request for each of the nine; a new row
  // needs this number raised.
  EXPECT_EQ(methods(), Strings(9, "RuntimeMachine.getStatus"));
}

// The comparison is with "Disconnected" alone. NoController, Error and even an unknown mode name
// count as an arm being present.
TEST_F(ServiceState, ArmPresenceIsFalseOnlyWhenDisconnected) {
  const struct {
    const char* mode;
    bool exists;
  } rows[] = {{"Disconnected", false}, {"NoController", true}, {"ConfirmSafety", true},
              {"Running", true},       {"Error", true},        {"NoSuchMode", true}};
  for (const auto& r : rows) {
    sim.setAction("rob1.RobotState.getRobotModeType", {{"result", r.mode}});
    // Starts as the opposite of the expected value, so the row passes only if the call writes the
    // output.
    bool exists = !r.exists;
    EXPECT_EQ(service->robotServiceGetIsRealRobotExist(exists), 0) << r.mode;
    EXPECT_EQ(exists, r.exists) << r.mode;
  }
}

TEST_F(ServiceState, StopAndPauseGoToTheProgramRunner) {
  // The four answers differ, so a return value shows which request was made: 5 can only come from
  // stop and -3 only from resume.
  sim.setAction("RuntimeMachine.start", {{"result", 0}});
  sim.setAction("RuntimeMachine.stop", {{"result", 5}});
  sim.setAction("RuntimeMachine.pause", {{"result", 6}});
  sim.setAction("RuntimeMachine.resume", {{"result", -3}});
  // Argument 0 starts the program and 1 stops it; the controller's result is returned as it is.
  // For 2 and 255 the answer is -1.
  EXPECT_EQ(service->robotServiceSetRobotPelkStop(0), 0);
  EXPECT_EQ(service->robotServiceSetRobotPelkStop(1), 5);
  EXPECT_EQ(service->robotServiceSetRobotPelkStop(2), -1);
  EXPECT_EQ(service->robotServiceSetRobotPelkStop(255), -1);
  // The numbering differs from the stop call: 1 pauses and 2 resumes, while 0 is refused like 3.
  EXPECT_EQ(service->robotServiceSetRobotPelkPause(1), 6);
  EXPECT_EQ(service->robotServiceSetRobotPelkPause(2), -3);
  EXPECT_EQ(service->robotServiceSetRobotPelkPause(3), -1);
  EXPECT_EQ(service->robotServiceSetRobotPelkPause(0), -1);
  // Eight calls but four requests: the arguments that answer -1 are turned down before anything is
  // sent.
  EXPECT_EQ(methods(), (Strings{"RuntimeMachine.start", "RuntimeMachine.stop",
                                "RuntimeMachine.pause", "RuntimeMachine.resume"}));
}

TEST_F(ServiceState, CollisionClassSetIgnoresTheAnswerAndGetReadsTheController) {
  // The set call drops the 7 and answers 0. The get then reports the controller's 9 and not the 4
  // just set, so the service does not answer from a remembered value.
  sim.setAction("rob1.RobotConfig.setCollisionLevel", {{"result", 7}});
  sim.setAction("rob1.RobotConfig.getCollisionLevel", {{"result", 9}});
  EXPECT_EQ(service->robotServiceSetRobotCollisionClass(4), 0);
  int level = -1;
  EXPECT_EQ(service->robotServiceGetRobotCollisionCurrentService(level), 0);
  EXPECT_EQ(level, 9);
  auto reqs = sim.requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0]["method"], "rob1.RobotConfig.setCollisionLevel");
  EXPECT_EQ(reqs[0]["json"]["params"], json({{"level", 4}}));
  EXPECT_EQ(reqs[1]["method"], "rob1.RobotConfig.getCollisionLevel");

  // A failed get leaves the caller's level alone.
  sim.setAction("rob1.RobotConfig.getCollisionLevel",
                {{"error", {{"code", -32012}, {"message", "busy"}}}});
  testing::internal::CaptureStderr();
  // level still holds the 9 from the successful read, and the check below expects exactly that
  // after the error.
  EXPECT_EQ(service->robotServiceGetRobotCollisionCurrentService(level), 10008);
  EXPECT_EQ(zudiro_test::serviceOutput(testing::internal::GetCapturedStderr()),
            "getCollisionLevel--32012: busy\n");
  EXPECT_EQ(level, 9);
}

TEST_F(ServiceState, WorkModeRoundTrip) {
  // This result is dropped too: both valid set calls below answer 0 although the controller said
  // 3.
  sim.setAction("rob1.RobotManage.setSim", {{"result", 3}});
  EXPECT_EQ(service->robotServiceSetRobotWorkMode(ns::RobotModeSimulator), 0);
  EXPECT_EQ(service->robotServiceSetRobotWorkMode(ns::RobotModeReal), 0);
  // 2 and -1 are neither of the two modes. They answer 0 like a success, but send nothing, which
  // the count of two requests below shows.
  EXPECT_EQ(service->robotServiceSetRobotWorkMode(static_cast<ns::RobotWorkMode>(2)), 0);
  EXPECT_EQ(service->robotServiceSetRobotWorkMode(static_cast<ns::RobotWorkMode>(-1)), 0);
  auto reqs = sim.requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0]["method"], "rob1.RobotManage.setSim");
  // The request carries a flag and not the mode itself: the simulator mode is enable true, the
  // real arm is enable false.
  EXPECT_EQ(reqs[0]["json"]["params"], json({{"enable", true}}));
  EXPECT_EQ(reqs[1]["json"]["params"], json({{"enable", false}}));

  // 7 is neither mode, so the first read has to write the output; the second then has to change it
  // from simulator to real.
  ns::RobotWorkMode mode = static_cast<ns::RobotWorkMode>(7);
  sim.setAction("rob1.RobotManage.isSimulationEnabled", {{"result", true}});
  EXPECT_EQ(service->robotServiceGetRobotWorkMode(mode), 0);
  EXPECT_EQ(mode, ns::RobotModeSimulator);
  sim.setAction("rob1.RobotManage.isSimulationEnabled", {{"result", false}});
  EXPECT_EQ(service->robotServiceGetRobotWorkMode(mode), 0);
  EXPECT_EQ(mode, ns::RobotModeReal);
}

// Unlike the collision class and work mode setters, this call hands the controller's own result
// back to the caller.
TEST_F(ServiceState, CollisionRecoverPassesTheAnswerThrough) {
  sim.setAction("rob1.RobotManage.setUnlockProtectiveStop", {{"result", 17}});
  EXPECT_EQ(service->robotServiceCollisionRecover(), 17);
  EXPECT_EQ(methods(), Strings{"rob1.RobotManage.setUnlockProtectiveStop"});
}

TEST_F(ServiceState, TransportFailureLeavesOutputsAlone) {
  // The simulator closes the connection instead of answering, which makes this a transport failure
  // and not an error reply.
  sim.setAction("RuntimeMachine.getStatus", {{"after", "close"}});
  ns::RobotState state = ns::RobotPaused;
  testing::internal::CaptureStderr();
  // The request times out; the probe after it finds the connection closed.
  EXPECT_EQ(service->robotServiceGetRobotCurrentState(state), 10007);
  // The timeout and the probe that follows it are reported together as one line, not one line
  // each.
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 1);
  EXPECT_EQ(state, ns::RobotPaused);

  // The connection is gone: every further request fails as not connected.
  bool exists = true;
  int level = 3;
  ns::RobotWorkMode mode = ns::RobotModeReal;
  // A new capture: the three calls below have to account for exactly three lines, one each.
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceGetIsRealRobotExist(exists), 10004);
  EXPECT_EQ(service->robotServiceGetRobotCollisionCurrentService(level), 10004);
  EXPECT_EQ(service->robotServiceGetRobotWorkMode(mode), 10004);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 3);
  // The outputs still hold the values given before the calls, so a failed request has written no
  // default into them.
  EXPECT_TRUE(exists);
  EXPECT_EQ(level, 3);
  EXPECT_EQ(mode, ns::RobotModeReal);
}

// Every operation that would make a request answers 10004 with one
// standard-error line on a service that never logged in; the rest keep
// their answers.
TEST(ServiceStateOffline, NeverLoggedIn) {
  // Never logged in, so there is no connection to ask and no simulator is needed for this test.
  ServiceInterface s;
  // These starting values are checked again after the loop, to show that none of the failing calls
  // wrote to its output.
  ns::RobotState state = ns::RobotPaused;
  bool exists = false;
  int level = 5;
  ns::RobotWorkMode mode = ns::RobotModeReal;
  // The lambdas capture by reference and therefore work on the variables above. "stop 2" and "set
  // mode 9" keep the answers they give when logged in, -1 and 0, because the argument is judged
  // before a connection is needed.
  const struct {
    const char* what;
    std::function<int()> call;
    int answer;
    int errLines;
  } rows[] = {
      {"stop 0", [&] { return s.robotServiceSetRobotPelkStop(0); }, 10004, 1},
      {"stop 1", [&] { return s.robotServiceSetRobotPelkStop(1); }, 10004, 1},
      {"stop 2", [&] { return s.robotServiceSetRobotPelkStop(2); }, -1, 0},
      {"pause 1", [&] { return s.robotServiceSetRobotPelkPause(1); }, 10004, 1},
      {"pause 2", [&] { return s.robotServiceSetRobotPelkPause(2); }, 10004, 1},
      {"state", [&] { return s.robotServiceGetRobotCurrentState(state); }, 10004, 1},
      {"exists", [&] { return s.robotServiceGetIsRealRobotExist(exists); }, 10004, 1},
      {"recover", [&] { return s.robotServiceCollisionRecover(); }, 10004, 1},
      {"set level", [&] { return s.robotServiceSetRobotCollisionClass(2); }, 10004, 1},
      {"get level", [&] { return s.robotServiceGetRobotCollisionCurrentService(level); }, 10004, 1},
      {"set mode", [&] { return s.robotServiceSetRobotWorkMode(ns::RobotModeSimulator); }, 10004,
       1},
      {"set mode 9",
       [&] { return s.robotServiceSetRobotWorkMode(static_cast<ns::RobotWorkMode>(9)); }, 0, 0},
      {"get mode", [&] { return s.robotServiceGetRobotWorkMode(mode); }, 10004, 1},
  };
  for (const auto& r : rows) {
    // The capture restarts for each row, so the line count belongs to one call.
    testing::internal::CaptureStderr();
    EXPECT_EQ(r.call(), r.answer) << r.what;
    EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), r.errLines) << r.what;
  }
  EXPECT_EQ(state, ns::RobotPaused);
  EXPECT_FALSE(exists);
  EXPECT_EQ(level, 5);
  EXPECT_EQ(mode, ns::RobotModeReal);
}

}  // namespace

}  // namespace test_service_state
