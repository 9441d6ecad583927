// The robot service's teach moves, stops and program control, against the
// simulator.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot_service/service_impl.h"
#include "robot_service/service_interface.h"
#include "tests/support/rpc_support.h"
#include "tests/support/service_support.h"

namespace test_service_teach {

namespace ns = vorn_robot_namespace;
using nlohmann::json;

namespace {

using zudiro_test::requestText;
using zudiro_test::serviceLines;
using zudiro_test::serviceOutput;
using zudiro_test::withoutId;
using Strings = std::vector<std::string>;

// These names serve twice: as keys for the simulator's answers and as the method in the expected
// requests, so a changed controller name has to be edited in one place.
const char* const kSpeedJoint = "rob1.MotionControl.speedJoint";
const char* const kSpeedLine = "rob1.MotionControl.speedLine";
const char* const kStopJoint = "rob1.MotionControl.stopJoint";
const char* const kStopLine = "rob1.MotionControl.stopLine";
const char* const kFk = "rob1.RobotAlgorithm.forwardKinematics";

// A logged-in service with a profile whose values are all distinct, and the
// motion commands answering their own numbers.
class ServiceTeach : public zudiro_test::LoggedInService {
 protected:
  // The base set-up must run first, because it provides the logged-in service and the simulator
  // used below. A fatal failure here keeps the test body from running.
  void SetUp() override {
    LoggedInService::SetUp();
    // Joint n gets n times 10, so an expected 30.0 can come from joint 3 and no other.
    ASSERT_EQ(service->robotServiceSetGlobalMoveJointMaxVelc({{10, 20, 30, 40, 50, 60}}), 0);
    ASSERT_EQ(service->robotServiceSetGlobalMoveEndMaxLineVelc(0.25), 0);
    ASSERT_EQ(service->robotServiceSetGlobalMoveEndMaxLineAcc(0.5), 0);
    ASSERT_EQ(service->robotServiceSetGlobalMoveEndMaxAngleVelc(0.75), 0);
    // Joint commands are expected to carry this angular acceleration: 1.25 comes back as "a" in
    // speedJoint and as "acc" in stopJoint. The line commands carry the 0.5 set above.
    ASSERT_EQ(service->robotServiceSetGlobalMoveEndMaxAngleAcc(1.25), 0);
    // The service hands these numbers back unchanged, so the return value alone shows which of the
    // four commands was answered.
    sim.setAction(kSpeedJoint, {{"result", 11}});
    sim.setAction(kSpeedLine, {{"result", 12}});
    sim.setAction(kStopJoint, {{"result", 13}});
    sim.setAction(kStopLine, {{"result", 14}});
  }

  // The exact texts of the recorded requests (ids masked), in order.
  Strings texts() {
    // Whole texts are compared, so key order and number format (100.0, not 100) count as well as
    // the values. The list covers the requests recorded since the last "clear".
    Strings out;
    for (auto& r : sim.requests()) out.push_back(withoutId(r["text"]));
    return out;
  }

  // The initialiser fills the whole structure before two fields are replaced. Callers count
  // requests afterwards without clearing, which relies on setting the frame sending nothing. A
  // failed assertion in here leaves this helper but does not end the calling test.
  void setTeachFrame(int coordType, int method = 0) {
    ns::CoordCalibrateByJointAngleAndTool frame{};
    ServiceInterface::initCoordCalibrateByJointAngleAndToolDataType(frame);
    frame.coordType = coordType;
    frame.calibrationMethod = method;
    ASSERT_EQ(service->robotServiceSetTeachCoordinateSystem(frame), 0);
  }

  // Reads the service's internal state directly: 0 after a joint teach, 1 after a Cartesian one.
  // The stop command and modes outside 1-12 depend on it.
  int teachKind() { return ServiceInterface::Impl::of(*service).teachKind; }
};

const char* const kZeros = "[0.0,0.0,0.0,0.0,0.0,0.0]";

// The keys stand in alphabetical order, which is also the default order of nlohmann::json objects.
// Another order would fail the text comparison even with equal values.
std::string jointCommand(const std::string& qd) {
  return requestText(kSpeedJoint, R"({"a":1.25,"qd":)" + qd + R"(,"t":100.0})");
}
// Takes six speeds: three linear ones followed by three angular ones.
std::string lineCommand(const std::string& xd) {
  return requestText(kSpeedLine, R"({"a":0.5,"t":100.0,"xd":)" + xd + "}");
}

// The mode picks the element and the direction its sign. Modes 1-6 fill element mode-1 with that
// joint's limit; 7-12 fill element mode-7, with 0.25 for the three moves and 0.75 for the three
// turns. Mode 8 backwards is therefore element 1 at -0.25.
TEST_F(ServiceTeach, StartSendsOneSpeedCommandByModeAndKind) {
  const struct {
    int before;  // a teach start made first (0: none) to set the kind
    int mode;
    bool direction;
    std::string request;
    int answer;
  } rows[] = {
      {0, 3, true, jointCommand("[0.0,0.0,30.0,0.0,0.0,0.0]"), 11},
      {0, 1, false, jointCommand("[-10.0,0.0,0.0,0.0,0.0,0.0]"), 11},
      {0, 6, false, jointCommand("[0.0,0.0,0.0,0.0,0.0,-60.0]"), 11},
      {0, 8, false, lineCommand("[0.0,-0.25,0.0,0.0,0.0,0.0]"), 12},
      {0, 9, true, lineCommand("[0.0,0.0,0.25,0.0,0.0,0.0]"), 12},
      {0, 11, true, lineCommand("[0.0,0.0,0.0,0.0,0.75,0.0]"), 12},
      {0, 12, false, lineCommand("[0.0,0.0,0.0,0.0,0.0,-0.75]"), 12},
      // Modes outside 1-12 send zero speeds by the kind of the last teach.
      {2, 0, true, jointCommand(kZeros), 11},
      {2, 13, false, jointCommand(kZeros), 11},
      {7, 0, true, lineCommand(kZeros), 12},
      {7, 13, true, lineCommand(kZeros), 12},
      {10, -1, false, lineCommand(kZeros), 12},
  };
  for (const auto& r : rows) {
    // This start goes through the real command, so the kind is set as in use. Rows with 0 here
    // inherit the kind of the row before, which does not matter because their modes lie in 1-12
    // and choose their own.
    if (r.before != 0) {
      ASSERT_NE(service->robotServiceTeachStart(static_cast<ns::teach_mode>(r.before), true), 0);
    }
    // Drops the preparing request from the record, so that exactly one request remains to compare.
    // The answers configured in the set-up stay in force.
    sim.command({{"cmd", "clear"}});
    EXPECT_EQ(service->robotServiceTeachStart(static_cast<ns::teach_mode>(r.mode), r.direction),
              r.answer)
        << r.mode;
    EXPECT_EQ(texts(), Strings{r.request}) << "mode " << r.mode << " after " << r.before;
  }
}

// The stop command takes no mode, so the service has to remember whether joints or the tool were
// moving. The test alternates the two kinds to show that the last start decides.
TEST_F(ServiceTeach, StopFollowsTheKindOfTheLastTeach) {
  const std::string stopJoint = requestText(kStopJoint, R"({"acc":1.25})");
  const std::string stopLine = requestText(kStopLine, R"({"acc":0.5,"acc_rot":0.0})");
  // A service that has not taught yet counts as joint, hence stopJoint's 13.
  EXPECT_EQ(service->robotServiceTeachStop(), 13);  // before any teach
  ASSERT_EQ(service->robotServiceTeachStart(ns::TeachMoveZ, true), 12);
  EXPECT_EQ(service->robotServiceTeachStop(), 14);
  ASSERT_EQ(service->robotServiceTeachStart(ns::TeachJoint4, true), 11);
  EXPECT_EQ(service->robotServiceTeachStop(), 13);
  // A mode outside 1-12 keeps the kind.
  ASSERT_EQ(service->robotServiceTeachStart(ns::TeachRotateX, true), 12);
  // The answer 12 shows that speedLine was used again, as after the rotation before it.
  ASSERT_EQ(service->robotServiceTeachStart(static_cast<ns::teach_mode>(99), true), 12);
  EXPECT_EQ(service->robotServiceTeachStop(), 14);
  // Four starts and four stops make eight requests. The stops sit at 0, 2, 4 and 7, because two
  // starts precede the last one.
  const Strings all = texts();
  ASSERT_EQ(all.size(), 8u);
  EXPECT_EQ(all[0], stopJoint);
  EXPECT_EQ(all[2], stopLine);
  EXPECT_EQ(all[4], stopJoint);
  EXPECT_EQ(all[7], stopLine);
}

TEST_F(ServiceTeach, KindStaysWrittenWhenTheCommandFails) {
  // The scripted error replaces the configured answer for the next speedLine. The service turns
  // the controller's error into 10008.
  sim.script(kSpeedLine, {{{"error", {{"code", -32000}, {"message", "not ready"}}}}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceTeachStart(ns::TeachMoveY, true), 10008);
  // The first dash separates the method from the code, and the second is the minus sign of -32000.
  EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStderr()), "speedLine--32000: not ready\n");
  EXPECT_EQ(teachKind(), 1);
  // Although the start was refused, the stop still goes to stopLine, because the kind was written
  // before the request was sent.
  EXPECT_EQ(service->robotServiceTeachStop(), 14);
  EXPECT_EQ(sim.requests().back()["method"], kStopLine);

  // A connection lost during the request: its time-out (10007); the kind is
  // already joint again.
  sim.setAction(kSpeedJoint, {{"after", "close"}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceTeachStart(ns::TeachJoint2, true), 10007);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 1);
  EXPECT_EQ(teachKind(), 0);
}

// Joint speeds need no frame conversion. The single expected request shows that no forward
// kinematics was asked for, even with a user frame set.
TEST_F(ServiceTeach, JointTeachIgnoresTheTeachFrame) {
  setTeachFrame(ns::UserFrame);
  EXPECT_EQ(service->robotServiceTeachStart(ns::TeachJoint5, true), 11);
  EXPECT_EQ(texts(), Strings{jointCommand("[0.0,0.0,0.0,0.0,50.0,0.0]")});
}

// The conversion fails before anything is sent, so the controller sees no request, yet the kind
// has already become Cartesian.
TEST_F(ServiceTeach, EndFrameTeachFails) {
  setTeachFrame(ns::EndFrame);
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceTeachStart(ns::TeachMoveX, true), 10002);
  EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStderr()),
            "Failed to set teaching coordinate system\n");
  EXPECT_TRUE(sim.requests().empty());
  // The second half needs this value: mode 0 takes the Cartesian path only because the kind is 1.
  EXPECT_EQ(teachKind(), 1);

  // A mode outside 1-12 after a Cartesian teach converts as well.
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceTeachStart(static_cast<ns::teach_mode>(0), true), 10002);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 1);
  EXPECT_TRUE(sim.requests().empty());
}

// A user frame taught at three flange positions (identity tool, axis order
// type 0: x towards the second point, y towards the third): each conversion
// asks for the three forward kinematics.
TEST_F(ServiceTeach, UserFrameTurnsTheVelocityIntoTheBaseFrame) {
  using P = std::vector<double>;
  // p0 is the origin, p1 lies on x and p2 gives y. In the turned rows p1-p0 is (0, 0.4, 0) and
  // p2-p0 is (-0.2, 0, 0), so the frame's x is the base's y and its y is the base's -x. A speed of
  // 0.25 along the frame's x must then arrive as (0, 0.25, 0).
  const struct {
    const char* what;
    P p0, p1, p2;
    int mode;
    bool direction;
    P expected;
    double tolerance;
  } rows[] = {
      // Axes equal the base axes: only the origin differs.
      {"base axes",
       {0.3, 0.1, 0.2},
       {0.5, 0.1, 0.2},
       {0.3, 0.4, 0.2},
       ns::TeachMoveX,
       true,
       {0.25, 0, 0, 0, 0, 0},
       1e-9},
      {"base axes, negative",
       {0.3, 0.1, 0.2},
       {0.5, 0.1, 0.2},
       {0.3, 0.4, 0.2},
       ns::TeachMoveX,
       false,
       {-0.25, 0, 0, 0, 0, 0},
       1e-9},
      // Rotated by 90 degrees about z: the frame's x is the base's y, and a
      // turn about the frame's x is a turn about the base's y.
      {"turned",
       {0.3, 0.1, 0.2},
       {0.3, 0.5, 0.2},
       {0.1, 0.1, 0.2},
       ns::TeachMoveX,
       true,
       {0, 0.25, 0, 0, 0, 0},
       1e-9},
      {"turned, rotation",
       {0.3, 0.1, 0.2},
       {0.3, 0.5, 0.2},
       {0.1, 0.1, 0.2},
       ns::TeachRotateX,
       true,
       {0, 0, 0, 0, 0.75, 0},
       1e-6},
  };
  // Set once for all rows: clearing the simulator's record does not touch the frame held by the
  // service.
  setTeachFrame(ns::UserFrame, 0);
  for (const auto& r : rows) {
    sim.command({{"cmd", "clear"}});
    json answers = json::array();
    // One start converts twice, and each conversion reads three points, so six answers are queued.
    // Each is a pose with zero angles followed by a status, where 0 means success.
    for (int conversion = 0; conversion < 2; ++conversion) {
      for (const P& p : {r.p0, r.p1, r.p2}) {
        answers.push_back({{"result", json::array({P{p[0], p[1], p[2], 0, 0, 0}, 0})}});
      }
    }
    sim.script(kFk, answers);
    EXPECT_EQ(service->robotServiceTeachStart(static_cast<ns::teach_mode>(r.mode), r.direction), 12)
        << r.what;
    auto reqs = sim.requests();
    // Must be fatal, since the lines below index up to element 6: six kinematics requests and then
    // the speed command.
    ASSERT_EQ(reqs.size(), 7u) << r.what;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(reqs[i]["method"], kFk) << r.what;
    EXPECT_EQ(reqs[6]["method"], kSpeedLine) << r.what;
    // The values went through a rotation and carry rounding errors, so they are compared with a
    // tolerance and not as text.
    const json params = reqs[6]["json"]["params"];
    EXPECT_EQ(params["a"], 0.5);
    EXPECT_EQ(params["t"], 100.0);
    ASSERT_EQ(params["xd"].size(), 6u) << r.what;
    for (int i = 0; i < 6; ++i) {
      EXPECT_NEAR(params["xd"][i].get<double>(), r.expected[i], r.tolerance)
          << r.what << " element " << i;
    }
  }
}

TEST_F(ServiceTeach, FailedUserFrameSendsNothing) {
  setTeachFrame(ns::UserFrame, 0);
  // The second forward kinematics fails: 10011 from the conversion.
  sim.script(kFk, {{{"result", json::array({{0.3, 0.1, 0.2, 0, 0, 0}, 0})}},
                   {{"result", json::array({{0.5, 0.1, 0.2, 0, 0, 0}, 1})}},
                   {{"result", json::array({{0.3, 0.4, 0.2, 0, 0, 0}, 0})}}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceTeachStart(ns::TeachMoveZ, false), 10011);
  EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStderr()),
            "Failed to set teaching coordinate system\n");
  // All three points are asked for even though the second one fails, and no speedLine follows.
  EXPECT_EQ(methods(), Strings(3, kFk));
}

// A running program is ended by the runtime's stop or, for the fast variant, its abort. In the
// other states listed the fast flag makes no difference, and the motion is stopped by kind:
// stopJoint here, as nothing has been taught.
TEST_F(ServiceTeach, StopsAskTheProgramStateFirst) {
  sim.setAction("RuntimeMachine.stop", {{"result", 21}});
  sim.setAction("RuntimeMachine.abort", {{"result", 22}});
  const std::string stopJoint = requestText(kStopJoint, R"({"acc":1.25})");
  const std::string status = requestText("RuntimeMachine.getStatus");
  const struct {
    const char* state;
    bool fast;
    Strings requests;
    int answer;
  } rows[] = {
      {"Running", false, {status, requestText("RuntimeMachine.stop")}, 21},
      {"Running", true, {status, requestText("RuntimeMachine.abort")}, 22},
      // An unknown state decodes as running.
      {"Exploded", false, {status, requestText("RuntimeMachine.stop")}, 21},
      {"Exploded", true, {status, requestText("RuntimeMachine.abort")}, 22},
      {"Paused", false, {status, stopJoint}, 13},
      {"Paused", true, {status, stopJoint}, 13},
      {"Stopped", false, {status, stopJoint}, 13},
      {"Pausing", true, {status, stopJoint}, 13},
  };
  for (const auto& r : rows) {
    // Clears the last row's requests before its status answer is replaced, so each row compares
    // just its own two.
    sim.command({{"cmd", "clear"}});
    sim.setAction("RuntimeMachine.getStatus", {{"result", r.state}});
    EXPECT_EQ(r.fast ? service->robotMoveFastStop() : service->robotMoveStop(), r.answer)
        << r.state << (r.fast ? " fast" : "");
    EXPECT_EQ(texts(), r.requests) << r.state << (r.fast ? " fast" : "");
  }
}

TEST_F(ServiceTeach, MoveControlDrivesTheProgram) {
  sim.setAction("RuntimeMachine.stop", {{"result", 21}});
  sim.setAction("RuntimeMachine.pause", {{"result", 23}});
  sim.setAction("RuntimeMachine.resume", {{"result", -24}});
  // Takes plain integers so that values outside the enumeration can be tried too.
  auto control = [&](int c) {
    return service->rootServiceRobotMoveControl(static_cast<ns::RobotMoveControlCommand>(c));
  };
  EXPECT_EQ(control(0), 21);
  EXPECT_EQ(control(1), 23);
  // A negative answer from the controller is passed on as it is and not mapped to a service error.
  EXPECT_EQ(control(2), -24);
  EXPECT_EQ(control(3), 0);
  EXPECT_EQ(control(-1), 0);
  // Three requests for five calls: commands 3 and -1 answered 0 without reaching the controller.
  EXPECT_EQ(methods(),
            (Strings{"RuntimeMachine.stop", "RuntimeMachine.pause", "RuntimeMachine.resume"}));

  sim.setAction("RuntimeMachine.pause", {{"error", {{"code", -32001}, {"message", "no"}}}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(control(1), 10008);
  EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStderr()), "pause--32001: no\n");
}

// Each call that needs the controller answers 10004 and prints one line. Control 5 matches no
// command, so it answers 0 and prints nothing, even without a login.
TEST(ServiceTeachOffline, NeverLoggedInAnswers10004) {
  ServiceInterface s;
  const struct {
    const char* what;
    std::function<int()> call;
    int answer;
  } rows[] = {
      {"teach joint", [&] { return s.robotServiceTeachStart(ns::TeachJoint1, true); }, 10004},
      {"teach line", [&] { return s.robotServiceTeachStart(ns::TeachMoveX, true); }, 10004},
      {"teach stop", [&] { return s.robotServiceTeachStop(); }, 10004},
      {"stop", [&] { return s.robotMoveStop(); }, 10004},
      {"fast stop", [&] { return s.robotMoveFastStop(); }, 10004},
      {"control 0", [&] { return s.rootServiceRobotMoveControl(ns::MoveControlStop); }, 10004},
      {"control 2", [&] { return s.rootServiceRobotMoveControl(ns::MoveControlResume); }, 10004},
      {"control 5",
       [&] { return s.rootServiceRobotMoveControl(static_cast<ns::RobotMoveControlCommand>(5)); },
       0},
  };
  // Row order matters: the line teach is the last start in the table and the stops leave the kind
  // alone, so the check after the loop expects 1.
  for (const auto& r : rows) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(r.call(), r.answer) << r.what;
    EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), r.answer == 0 ? 0 : 1)
        << r.what;
  }
  // The teach start chose its kind before the request failed.
  EXPECT_EQ(ServiceInterface::Impl::of(s).teachKind, 1);
}

}  // namespace

}  // namespace test_service_teach
