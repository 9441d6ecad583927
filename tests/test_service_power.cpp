// The robot service's brake release, power, start-up, shutdown, power-on
// handshake and control commands, against the simulator.

#include <chrono>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot_service/service_impl.h"
#include "robot_service/service_interface.h"
#include "tests/support/service_support.h"

namespace test_service_power {

namespace ns = vorn_robot_namespace;
using nlohmann::json;

namespace {

using zudiro_test::serviceLines;
using zudiro_test::serviceOutput;
using Strings = std::vector<std::string>;

// These strings are used twice: as keys for the simulator's answers and as the expected entries of
// methods(). A wrong name here therefore shows up as a mismatch in the recorded order, not as a
// compile error.
const char* const kPowerOn = "rob1.RobotManage.poweron";
const char* const kPowerOff = "rob1.RobotManage.poweroff";
const char* const kStartup = "rob1.RobotManage.startup";
const char* const kMode = "rob1.RobotState.getRobotModeType";
const char* const kInertial = "rob1.RobotConfig.setToolInertial";
const char* const kCollision = "rob1.RobotConfig.setCollisionLevel";
const char* const kProgramStop = "RuntimeMachine.stop";
const char* const kFcEnable = "rob1.ForceControl.fcEnable";
const char* const kFcDisable = "rob1.ForceControl.fcDisable";

// A sentinel no operation writes.
const auto kUntouched = static_cast<ns::ROBOT_SERVICE_STATE>(-77);

// Starts each test from a service whose requests are answered with success, so a test overrides
// just the answers it is about. The force control methods get no default here; the test that sends
// them sets their answers itself.
class ServicePower : public zudiro_test::LoggedInService {
 protected:
  void SetUp() override {
    LoggedInService::SetUp();
    sim.setAction(kPowerOn, {{"result", 0}});
    sim.setAction(kPowerOff, {{"result", 0}});
    sim.setAction(kStartup, {{"result", 0}});
    sim.setAction(kInertial, {{"result", 0}});
    sim.setAction(kCollision, {{"result", 0}});
    sim.setAction(kProgramStop, {{"result", 0}});
    // "Running" ends a startup's wait at its first read and makes its final report
    // ServiceStateRunning. Tests that need a longer wait script other modes ahead of it.
    sim.setAction(kMode, {{"result", "Running"}});
    load.payload = 2.0;
    load.positionZ = 0.1;
  }

  // Reaches into the service's internal state, for values such as startupFlag1 and boardMaxAcc
  // that the tests check directly instead of through a request.
  ServiceInterface::Impl& d() { return ServiceInterface::Impl::of(*service); }

  // Runs a startup with fixed arguments. The 9 is the value the tests later look for in
  // boardMaxAcc, and 200 is the collision level expected in the request unless a test passes
  // another.
  int startup(ns::ROBOT_SERVICE_STATE& state, unsigned char collision = 200) {
    return service->rootServiceRobotStartup(load, collision, false, false, 9, state, true);
  }

  // Counts the recorded requests for one method. Each comparison adds 1 or 0, and requests
  // accumulate until the simulator is sent "clear".
  int count(const std::string& method) {
    int n = 0;
    for (const auto& m : methods()) n += m == method;
    return n;
  }

  // Value-initialised, so whatever SetUp leaves alone is zero. That is why the tool load request
  // is expected to hold a centre of {0, 0, 0.1} and six zero inertia values.
  ns::ToolDynamicsParam load{};
};

// Three different non-zero answers, one of them negative, show that each call returns its own
// request's result unchanged.
TEST_F(ServicePower, BrakeReleaseAndPowerPassTheAnswerThrough) {
  sim.setAction(kStartup, {{"result", 3}});
  sim.setAction(kPowerOn, {{"result", 4}});
  sim.setAction(kPowerOff, {{"result", -5}});
  EXPECT_EQ(service->robotServiceReleaseBrake(), 3);
  EXPECT_EQ(service->robotServicePowerControl(true), 4);
  EXPECT_EQ(service->robotServicePowerControl(false), -5);
  EXPECT_EQ(methods(), (Strings{kStartup, kPowerOn, kPowerOff}));

  // An error reply is handled differently from a result code: the call answers 10008, and the
  // reply's own code and message appear in the line on stderr.
  sim.setAction(kPowerOn, {{"error", {{"code", -32002}, {"message", "estop"}}}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServicePowerControl(true), 10008);
  // The line joins the last part of the method name, a dash and the code. The code is negative,
  // hence the two dashes in a row.
  EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStderr()), "poweron--32002: estop\n");
}

TEST_F(ServicePower, StartupConfiguresTheArmAfterAFailedBrakeRelease) {
  sim.setAction(kStartup, {{"result", 3}});
  sim.setAction(kPowerOn, {{"result", 6}});  // not examined
  // One way point is stored beforehand so that the empty list at the end proves the startup
  // cleared it. On a fresh service that check would pass without any reset.
  ASSERT_EQ(service->robotServiceAddGlobalWayPoint(ns::wayPoint_S{}), 0);
  ns::ROBOT_SERVICE_STATE state = kUntouched;
  testing::internal::CaptureStdout();
  EXPECT_EQ(startup(state), 10001);
  EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStdout()), "");
  EXPECT_EQ(state, ns::ServiceStateRunning);
  // No wait: the one mode read is the final report.
  EXPECT_EQ(methods(), (Strings{kPowerOn, kStartup, kInertial, kCollision, kMode}));
  // The order was checked just above, so index 2 is the tool load and index 3 the collision level.
  // Both indexes must follow if a request is added before them.
  auto reqs = sim.requests();
  EXPECT_EQ(
      reqs[2]["json"]["params"],
      json({{"m", 2.0}, {"com", {0.0, 0.0, 0.1}}, {"inertial", json(std::vector<double>(6))}}));
  EXPECT_EQ(reqs[3]["json"]["params"], json({{"level", 200}}));
  EXPECT_FALSE(d().startupFlag1);
  EXPECT_FALSE(d().startupFlag2);
  EXPECT_EQ(d().boardMaxAcc, 9);
  // The profile was reset.
  ns::JointVelcAccParam velc{};
  service->robotServiceGetGlobalMoveJointMaxVelc(velc);
  EXPECT_EQ(velc.values[5], 25.0);
  std::vector<ns::wayPoint_S> wps;
  service->robotServiceGetGlobalWayPointVector(wps);
  EXPECT_TRUE(wps.empty());
}

TEST_F(ServicePower, StartupWaitsForRunning) {
  // Scripted modes are used up first, then the default "Running" answers. That gives four reads in
  // the wait, with "Idle" not enough to end it, and a fifth read for the report after the
  // configuration.
  sim.script(kMode,
             {{{"result", "PowerOn"}}, {{"result", "BrakeReleasing"}}, {{"result", "Idle"}}});
  ns::ROBOT_SERVICE_STATE state = kUntouched;
  testing::internal::CaptureStdout();
  EXPECT_EQ(startup(state, 3), 0);
  EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStdout()), "");
  EXPECT_EQ(state, ns::ServiceStateRunning);
  EXPECT_EQ(methods(), (Strings{kPowerOn, kStartup, kMode, kMode, kMode, kMode, kInertial,
                                kCollision, kMode}));
}

TEST_F(ServicePower, StartupReportsTheFinalMode) {
  // The brake release fails, so the only mode read is the report.
  sim.setAction(kStartup, {{"result", 1}});
  const struct {
    const char* mode;
    int state;  // kUntouched: printed instead
    const char* text;
  } rows[] = {
      {"Idle", 0, ""},
      {"Booting", 1, ""},
      {"Running", 2, ""},
      {"PowerOff", 4, ""},
      {"NoController", 7, ""},
      {"NoSuchMode", 7, ""},  // an unknown name decodes as NoController
      {"Disconnected", kUntouched, "Robot mode is disconnected\n"},
      {"ConfirmSafety", kUntouched, "Robot mode is ConfirmSafety\n"},
      {"PowerOn", kUntouched, "Robot mode is PowerOn\n"},
      {"BrakeReleasing", kUntouched, "Robot mode is BrakeReleasing\n"},
      {"BackDrive", kUntouched, "Robot mode is BackDrive\n"},
      {"Maintaince", kUntouched, "Robot mode is Maintaince\n"},
      {"Error", kUntouched, "Robot mode is error\n"},
  };
  // The state goes back to the sentinel for each row, so a value left by the row before cannot
  // satisfy the check. The result is 10001 whatever the mode, because it comes from the failed
  // brake release.
  for (const auto& r : rows) {
    sim.setAction(kMode, {{"result", r.mode}});
    ns::ROBOT_SERVICE_STATE state = kUntouched;
    testing::internal::CaptureStdout();
    EXPECT_EQ(startup(state), 10001) << r.mode;
    EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStdout()), r.text) << r.mode;
    EXPECT_EQ(state, r.state) << r.mode;
  }
  // Nothing is cleared between rows, so this total is one mode read for each of the 13 rows; a
  // startup that waited would raise it.
  EXPECT_EQ(count(kMode), 13);
}

TEST_F(ServicePower, StartupAfterALostConnection) {
  // The brake release's transport failure is mapped inside it (r 10001);
  // the configuration still runs and fails alike; the final read ends it.
  sim.setAction(kStartup, {{"after", "close"}});
  ns::ROBOT_SERVICE_STATE state = kUntouched;
  testing::internal::CaptureStderr();
  EXPECT_EQ(startup(state), 10004);
  // Power-on was answered before the connection closed, so it reports nothing. The four lines
  // belong to the brake release, the tool load, the collision level and the final mode read.
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 4);
  EXPECT_EQ(state, kUntouched);
  // The later steps fail on the closed connection and never reach the simulator, so the brake
  // release is the last request it records.
  EXPECT_EQ(methods(), (Strings{kPowerOn, kStartup}));
  EXPECT_FALSE(d().startupFlag1);
  // The arguments are stored in the service even though the requests that follow the brake release
  // fail.
  EXPECT_EQ(d().boardMaxAcc, 9);
  EXPECT_EQ(d().collisionClass, 200);
}

TEST_F(ServicePower, ShutdownWaitsOnlyWhenAsked) {
  // The non-zero results 5 and 6 would show if the shutdown passed them on; it answers 0 all the
  // same.
  sim.setAction(kProgramStop, {{"result", 5}});
  sim.setAction(kPowerOff, {{"result", 6}});
  EXPECT_EQ(service->robotServiceRobotShutdown(false), 0);
  EXPECT_EQ(methods(), (Strings{kProgramStop, kPowerOff}));

  // Empties the record of requests so that the second shutdown is compared on its own. The answers
  // set earlier stay in force.
  sim.command({{"cmd", "clear"}});
  // Three scripted modes and then "PowerOff" make four reads: the wait goes on until the robot
  // reports that it is off.
  sim.script(kMode, {{{"result", "Running"}}, {{"result", "PowerOn"}}, {{"result", "PowerOn"}}});
  sim.setAction(kMode, {{"result", "PowerOff"}});
  EXPECT_EQ(service->robotServiceRobotShutdown(true), 0);
  EXPECT_EQ(methods(), (Strings{kProgramStop, kPowerOff, kMode, kMode, kMode, kMode}));

  // Unlike the result code 5 above, an error reply to the program stop does become the shutdown's
  // answer.
  sim.setAction(kProgramStop, {{"error", {{"code", -32003}, {"message", "x"}}}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceRobotShutdown(false), 10008);
  EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStderr()), "stop--32003: x\n");
}

TEST_F(ServicePower, HandshakeWithReportAtIdle) {
  sim.setAction(kMode, {{"result", "Idle"}});
  // A monotonic clock, so a change of the system time cannot disturb the measured span.
  const auto start = std::chrono::steady_clock::now();
  testing::internal::CaptureStdout();
  EXPECT_EQ(service->robotServiceRobotHandShake(true), 0);
  EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStdout()),
            "power on success!\nRobot start up success!\n");
  // No pause between attempts was taken (one would be a whole second).
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_EQ(methods(), (Strings{kPowerOn, kMode, kStartup}));
}

TEST_F(ServicePower, HandshakeWithoutReportIgnoresTheStartupAnswer) {
  sim.setAction(kMode, {{"result", "Idle"}});
  // The 8 would show if the handshake returned the startup's result. Passing false also keeps both
  // success messages off stdout.
  sim.setAction(kStartup, {{"result", 8}});
  testing::internal::CaptureStdout();
  EXPECT_EQ(service->robotServiceRobotHandShake(false), 0);
  EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStdout()), "");
  EXPECT_EQ(methods(), (Strings{kPowerOn, kMode, kStartup}));
}

TEST_F(ServicePower, HandshakeRetriesUntilIdle) {
  // Idle on the second attempt, after one pause.
  sim.script(kMode, {{{"result", "PowerOn"}}});
  sim.setAction(kMode, {{"result", "Idle"}});
  testing::internal::CaptureStdout();
  EXPECT_EQ(service->robotServiceRobotHandShake(true), 0);
  EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStdout()),
            "Robot power on failed!\npower on success!\nRobot start up success!\n");
  // Power-on appears once although two attempts were made: a retry reads the mode again without
  // sending the power-on again.
  EXPECT_EQ(methods(), (Strings{kPowerOn, kMode, kMode, kStartup}));
}

TEST_F(ServicePower, ControlCommands) {
  // Each answer is non-zero, while the rows that send these requests expect 0: a command does not
  // hand on the result code of its request.
  sim.setAction(kStartup, {{"result", 3}});
  sim.setAction(kPowerOff, {{"result", 5}});
  sim.setAction(kFcDisable, {{"result", 6}});
  sim.setAction(kFcEnable, {{"result", 7}});
  // Numbers outside 0 to 15 answer -1 and send nothing. Several numbers inside the range are
  // accepted with 0 and send nothing either, which is why each row also lists its requests.
  const struct {
    int command;
    int answer;
    Strings requests;
  } rows[] = {
      {16, -1, {}},       {-1, -1, {}},        {INT_MIN, -1, {}},    {INT_MAX, -1, {}},
      {2, 0, {}},         {3, 0, {}},          {6, 0, {}},           {7, 0, {}},
      {10, 0, {}},        {11, 0, {}},         {14, 0, {}},          {15, 0, {}},
      {0, 0, {kStartup}}, {1, 0, {kPowerOff}}, {4, 0, {kFcDisable}}, {5, 0, {kFcEnable}},
  };
  for (const auto& r : rows) {
    // Without this, a row would also see the requests of the rows before it.
    sim.command({{"cmd", "clear"}});
    EXPECT_EQ(service->rootServiceRobotControl(static_cast<ns::RobotControlCommand>(r.command)),
              r.answer)
        << r.command;
    EXPECT_EQ(methods(), r.requests) << r.command;
  }
}

TEST_F(ServicePower, ControlSwitchesTheStartupFlags) {
  auto control = [&](ns::RobotControlCommand c) { return service->rootServiceRobotControl(c); };
  EXPECT_EQ(control(ns::ControlStartupFlag1On), 0);
  EXPECT_EQ(control(ns::ControlStartupFlag1Off), 0);
  EXPECT_FALSE(d().startupFlag1);
  // No command has touched the second flag yet, so this shows that it starts out true and that
  // switching the first leaves it alone.
  EXPECT_TRUE(d().startupFlag2);
  EXPECT_EQ(control(ns::ControlStartupFlag2Off), 0);
  EXPECT_FALSE(d().startupFlag2);
  EXPECT_EQ(control(ns::ControlStartupFlag1On), 0);
  EXPECT_EQ(control(ns::ControlStartupFlag2On), 0);
  EXPECT_TRUE(d().startupFlag1);
  EXPECT_TRUE(d().startupFlag2);
  // The flags live in the service alone; switching them sends nothing to the robot.
  EXPECT_TRUE(sim.requests().empty());
}

TEST_F(ServicePower, ControlFailures) {
  // The brake release maps its own failure: command 0 still answers 0.
  sim.setAction(kStartup, {{"error", {{"code", -32004}, {"message", "y"}}}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->rootServiceRobotControl(ns::ControlReleaseBrake), 0);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 1);
  // The power-off is called directly: its failure is the command's.
  sim.setAction(kPowerOff, {{"after", "close"}});
  testing::internal::CaptureStderr();
  // The connection closes during this very call, which gives 10007. The same command on a service
  // that never logged in gives 10004, as the offline test below expects.
  EXPECT_EQ(service->rootServiceRobotControl(ns::ControlPowerOff), 10007);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 1);
}

// Uses a bare service without the fixture, so there is no connection at all. Calls that need the
// robot answer 10004 with one line on stderr, except command 0, which hides the brake release's
// failure, and the startup, which reports every step.
TEST(ServicePowerOffline, NeverLoggedIn) {
  ServiceInterface s;
  ns::ToolDynamicsParam load{};
  ns::ROBOT_SERVICE_STATE state = kUntouched;
  const struct {
    const char* what;
    // Wrapping the calls lets one table hold functions with different arguments. The lambdas
    // capture by reference, so all rows work on the same service and the same state.
    std::function<int()> call;
    int answer;
    int errLines;
  } rows[] = {
      {"brake", [&] { return s.robotServiceReleaseBrake(); }, 10004, 1},
      {"power on", [&] { return s.robotServicePowerControl(true); }, 10004, 1},
      {"power off", [&] { return s.robotServicePowerControl(false); }, 10004, 1},
      {"shutdown", [&] { return s.robotServiceRobotShutdown(false); }, 10004, 1},
      {"handshake", [&] { return s.robotServiceRobotHandShake(true); }, 10004, 1},
      {"control 0", [&] { return s.rootServiceRobotControl(ns::ControlReleaseBrake); }, 0, 1},
      {"control 1", [&] { return s.rootServiceRobotControl(ns::ControlPowerOff); }, 10004, 1},
      {"control 4", [&] { return s.rootServiceRobotControl(ns::ControlForceControlDisable); },
       10004, 1},
      {"control 5", [&] { return s.rootServiceRobotControl(ns::ControlForceControlEnable); }, 10004,
       1},
      {"control 9", [&] { return s.rootServiceRobotControl(ns::ControlStartupFlag1Off); }, 0, 0},
      // Power, brake, tool load, collision class and the final read each
      // report their failure.
      {"startup", [&] { return s.rootServiceRobotStartup(load, 3, false, false, 4, state, false); },
       10004, 5},
  };
  for (const auto& r : rows) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(r.call(), r.answer) << r.what;
    EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), r.errLines) << r.what;
  }
  // The startup row's mode read failed, so its output argument was never written.
  EXPECT_EQ(state, kUntouched);
  EXPECT_FALSE(ServiceInterface::Impl::of(s).startupFlag1);
  EXPECT_FALSE(ServiceInterface::Impl::of(s).startupFlag2);
  // The 4 comes from the startup row: it is kept although each of that row's requests failed.
  EXPECT_EQ(ServiceInterface::Impl::of(s).boardMaxAcc, 4);
}

}  // namespace

}  // namespace test_service_power
