// The robot service's track moves over the global waypoints against the
// simulator (kinds and counts, the start check, the commands of each kind,
// refused commands, the waits and the waypoint lock), and the circle's fourth
// point and the vector helpers.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot_service/service_impl.h"
#include "robot_service/service_interface.h"
#include "tests/support/service_support.h"

namespace test_service_track {

namespace ns = vorn_robot_namespace;
using nlohmann::json;
using Doubles = std::vector<double>;

using namespace zudiro_test::method;

namespace {

const std::string kRpy = "Math.quaternionToRpy";
const std::string kSpline = "rob1.MotionControl.moveSpline";
const std::string kCircle = "rob1.MotionControl.moveCircle";

// Three waypoints on the unit circle about z; the controller's angles of
// each orientation are kAngles (its own answer, not computed here).
const Doubles kPositions[3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
const Doubles kQuats[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0.5, 0.5, 0.5, 0.5}};
const Doubles kAngles[3] = {{0.1, 0.2, 0.3}, {-0.4, 0.5, -0.6}, {0.7, -0.8, 0.9}};
// The inverse-kinematics solution of the first pose, and the robot's joints.
const Doubles kStart = {0.0, -0.5, 1.0, 0.0, 0.5, 0.0};

Doubles jointsOf(int i) {
  Doubles q(6);
  for (int j = 0; j < 6; ++j) q[j] = 0.1 * (i + 1) + 0.01 * j;
  return q;
}

Doubles poseOf(int i) {
  Doubles p = kPositions[i];
  p.insert(p.end(), kAngles[i].begin(), kAngles[i].end());
  return p;
}

ns::wayPoint_S waypoint(const Doubles& position, int i) {
  ns::wayPoint_S wp{};
  wp.position = {position[0], position[1], position[2]};
  wp.orientation = {kQuats[i][0], kQuats[i][1], kQuats[i][2], kQuats[i][3]};
  const Doubles q = jointsOf(i);
  std::copy(q.begin(), q.end(), wp.jointAngles);
  return wp;
}

Doubles toDoubles(const json& j) { return j.get<Doubles>(); }

json ikAnswer(const Doubles& q, int code) { return {{"result", json::array({q, code})}}; }

// Three getExecId answers that end one waitarrive at once: a motion seen,
// its reference, then none running.
json quickWait() { return json::array({{{"result", 7}}, {{"result", 7}}, {{"result", -1}}}); }

class ServiceTrack : public zudiro_test::LoggedInService {
 protected:
  void SetUp() override {
    LoggedInService::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(service->robotServiceSetGlobalMoveEndMaxLineAcc(0.5), 0);
    ASSERT_EQ(service->robotServiceSetGlobalMoveEndMaxLineVelc(0.25), 0);
    ASSERT_EQ(service->robotServiceSetGlobalBlendRadius(0.02f), 0);
    json cases = json::array();
    for (int i = 0; i < 3; ++i) cases.push_back({kQuats[i], {{"result", kAngles[i]}}});
    sim.setByParam(kRpy, "quant", cases, {{"error", {{"code", -3}, {"message", "no quant"}}}});
    sim.setAction(kIk, ikAnswer(kStart, 0));
    for (const auto& m : {kMoveLine, kSpline, kCircle}) sim.setAction(m, {{"result", 0}});
    sim.setAction(kExecId, {{"result", -1}});
    sim.command({{"cmd", "motion"}, {"q", kStart}, {"mode", "arrive"}});
  }

  // The global waypoints: the first n of kPositions (wrapping around).
  void useWaypoints(int n) {
    service->robotServiceClearGlobalWayPointVector();
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(service->robotServiceAddGlobalWayPoint(waypoint(kPositions[i % 3], i % 3)), 0);
    }
  }

  // The recorded methods without the pose conversions, whose interleaving
  // with the rest is free.
  std::vector<std::string> commands() {
    std::vector<std::string> out = methods();
    out.erase(std::remove(out.begin(), out.end(), kRpy), out.end());
    return out;
  }

  // Runs the track with standard output captured.
  int track(int kind, bool wait, std::string* out = nullptr) {
    testing::internal::CaptureStdout();
    const int rc = service->robotServiceTrackMove(static_cast<ns::move_track>(kind), wait);
    const std::string text = zudiro_test::serviceOutput(testing::internal::GetCapturedStdout());
    if (out != nullptr) *out = text;
    return rc;
  }

  // The "a", "v", "duration" of the end line limits, the only values but
  // the poses or joints of each command.
  void expectLimits(const json& p) {
    EXPECT_EQ(p["a"], 0.5);
    EXPECT_EQ(p["v"], 0.25);
    EXPECT_TRUE(p["duration"].is_number_float());
    EXPECT_EQ(p["duration"], 0.0);
  }
};

const std::vector<std::string> kStartCheck = {kJoints, kIk, kJoints};

// ---- kinds and counts ----------------------------------------------------------------

TEST_F(ServiceTrack, KindAndCountAnswersWithoutRequests) {
  const struct {
    int kind, waypoints, expected;
  } rows[] = {
      {4, 3, 30000},  {0, 3, 30000},  {-1, 3, 30000}, {3, 0, 0},      {10, 0, 30000},
      {11, 2, 10002}, {11, 4, 10002}, {12, 2, 10002}, {12, 4, 10002},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.kind) + " with " + std::to_string(r.waypoints));
    useWaypoints(r.waypoints);
    sim.command({{"cmd", "clear"}});
    EXPECT_EQ(track(r.kind, true), r.expected);
    EXPECT_EQ(methods(), std::vector<std::string>{});
  }
  // An unknown kind does not even take the waypoint lock.
  std::unique_lock<std::mutex> held(ServiceInterface::Impl::of(*service).waypointMutex);
  auto unknown = std::async(
      std::launch::async, [&] { return service->robotServiceTrackMove(ns::move_track(4), true); });
  const bool returned = unknown.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  held.unlock();
  EXPECT_TRUE(returned);
  EXPECT_EQ(unknown.get(), 30000);
}

// ---- joint spline -------------------------------------------------------------------

TEST_F(ServiceTrack, SplineSendsEachWaypointThenCloses) {
  useWaypoints(3);
  sim.command({{"cmd", "clear"}});
  std::string out;
  EXPECT_EQ(track(10, false, &out), 0);
  EXPECT_EQ(out, "end spline \n");
  std::vector<std::string> want = kStartCheck;
  want.insert(want.end(), 4, kSpline);
  EXPECT_EQ(commands(), want);
  EXPECT_EQ(count(kRpy), 3);  // one per waypoint, the spline's too
  const auto ik = params(kIk).at(0);
  EXPECT_EQ(ik["qnear"], json(kStart));
  EXPECT_EQ(ik["pose"], json(poseOf(0)));
  const auto spline = params(kSpline);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(spline[i]["q"], i < 3 ? json(jointsOf(i)) : json::array());
    EXPECT_FALSE(spline[i].contains("blend_radius"));
    expectLimits(spline[i]);
  }

  // Waiting: after the closing command, once.
  sim.command({{"cmd", "clear"}});
  sim.script(kExecId, quickWait());
  EXPECT_EQ(track(10, true), 0);
  EXPECT_EQ(commands().back(), kExecId);
  EXPECT_EQ(count(kExecId), 3);
}

TEST_F(ServiceTrack, SplineStopsAtARefusedCommand) {
  useWaypoints(3);
  sim.command({{"cmd", "clear"}});
  sim.script(kSpline, {{{"result", 0}}, {{"result", 3}}});
  std::string out;
  EXPECT_EQ(track(10, true, &out), 3);
  EXPECT_EQ(count(kSpline), 2);
  EXPECT_EQ(count(kExecId), 0);
  EXPECT_EQ(out, "");
}

// ---- the start check ---------------------------------------------------------------

TEST_F(ServiceTrack, StartCheckToleranceByKind) {
  const struct {
    int kind;
    double away;  // joint 1 of the robot from the solution
    int expected;
  } rows[] = {
      {10, 0.00005, 0},    {10, 0.00015, 21007}, {11, 0.00015, 0},
      {11, 0.0002, 21007}, {12, 0.00015, 0},     {12, 0.0002, 21007},
  };
  useWaypoints(3);
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.kind) + " at " + std::to_string(r.away));
    Doubles robot = kStart;
    robot[0] += r.away;
    sim.command({{"cmd", "motion"}, {"q", robot}});
    sim.command({{"cmd", "clear"}});
    EXPECT_EQ(track(r.kind, r.expected != 0), r.expected);
    const int moves = count(kSpline) + count(kCircle);
    if (r.expected == 0) {
      EXPECT_GT(moves, 0);
    } else {
      EXPECT_EQ(commands(), kStartCheck);  // nothing commanded, no wait
    }
  }
}

TEST_F(ServiceTrack, StartCheckSolvingAndLengths) {
  useWaypoints(3);
  // A solution of another length than the joints passes.
  sim.command({{"cmd", "motion"}, {"q", Doubles{0.3, 0.3, 0.3, 0.3, 0.3, 0.3}}});
  sim.setAction(kIk, ikAnswer({0.1, 0.2, 0.3, 0.4, 0.5}, 0));
  sim.command({{"cmd", "clear"}});
  EXPECT_EQ(track(11, false), 0);
  EXPECT_EQ(count(kCircle), 1);

  // Failed solves are retried up to twelve times; a code of 2 counts.
  sim.command({{"cmd", "motion"}, {"q", kStart}});
  sim.setAction(kIk, ikAnswer(kStart, -1));
  sim.script(kIk, {ikAnswer(kStart, -1), ikAnswer(kStart, -2), ikAnswer(kStart, 2)});
  sim.command({{"cmd", "clear"}});
  EXPECT_EQ(track(11, false), 0);
  EXPECT_EQ(count(kIk), 3);

  sim.command({{"cmd", "clear"}});
  EXPECT_EQ(track(12, true), 10012);
  EXPECT_EQ(count(kIk), 12);
  EXPECT_EQ(count(kJoints), 12);
  EXPECT_EQ(count(kCircle) + count(kExecId), 0);
}

// ---- line segments -----------------------------------------------------------------

TEST_F(ServiceTrack, LineSegmentsWithoutBlending) {
  useWaypoints(3);
  sim.command({{"cmd", "clear"}});
  EXPECT_EQ(track(3, false), 0);
  EXPECT_EQ(commands(), std::vector<std::string>(3, kMoveLine));
  const auto lines = params(kMoveLine);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i]["pose"], json(poseOf(i)));
    EXPECT_TRUE(lines[i]["blend_radius"].is_number_float());
    EXPECT_EQ(lines[i]["blend_radius"], 0.0);  // the profile's 0.02 is not used
    expectLimits(lines[i]);
  }

  // The first refused segment ends the track with its answer.
  sim.command({{"cmd", "clear"}});
  sim.script(kMoveLine, {{{"result", 0}}, {{"result", 5}}});
  EXPECT_EQ(track(3, true), 5);
  EXPECT_EQ(count(kMoveLine), 2);
  EXPECT_EQ(count(kRpy), 2);
  EXPECT_EQ(commands().back(), kMoveLine);  // the refused one is not waited for
}

TEST_F(ServiceTrack, WaitedLineSegmentsSolveAndWaitEach) {
  useWaypoints(2);
  sim.command({{"cmd", "clear"}});
  // The first wait ends with a controller message: the track goes on.
  sim.script(kExecId, json::array({zudiro_test::afterControllerMessage({{"result", -1}})}));
  sim.script(kExecId, quickWait());
  sim.script(kIk, {ikAnswer(kStart, -1), ikAnswer(kStart, 0)});
  EXPECT_EQ(track(3, true), 0);
  EXPECT_EQ(commands(),
            (std::vector<std::string>{kMoveLine, kJoints, kIk, kJoints, kIk, kExecId, kMoveLine,
                                      kJoints, kIk, kExecId, kExecId, kExecId}));
  const auto ik = params(kIk);
  EXPECT_EQ(ik.at(1)["pose"], json(poseOf(0)));
  EXPECT_EQ(ik.at(2)["pose"], json(poseOf(1)));

  // A segment that cannot be solved ends the track.
  sim.command({{"cmd", "clear"}});
  sim.setAction(kIk, ikAnswer(kStart, -1));
  EXPECT_EQ(track(3, true), 10012);
  EXPECT_EQ(count(kMoveLine), 1);
  EXPECT_EQ(count(kIk), 12);
  EXPECT_EQ(count(kExecId), 0);
}

TEST_F(ServiceTrack, WaitedLineSegmentsHoldTheWaypointLock) {
  useWaypoints(1);
  sim.command({{"cmd", "clear"}});
  sim.script(kExecId, {{{"result", -1}, {"delay_ms", 400}}});
  auto running = std::async(std::launch::async, [&] {
    return service->robotServiceTrackMove(ns::TrackLineSegments, true);
  });
  // Inside the first wait: quaternionToRpy, moveLine, joints, solve, id.
  ASSERT_TRUE(sim.waitRequests(5));
  EXPECT_EQ(methods().back(), kExecId);
  EXPECT_EQ(service->robotServiceAddGlobalWayPoint(waypoint(kPositions[1], 1)), 0);
  // The whole wait came first: four start polls, the reference, one read.
  EXPECT_EQ(count(kExecId), 6);
  EXPECT_EQ(running.get(), 0);
  std::vector<ns::wayPoint_S> list;
  service->robotServiceGetGlobalWayPointVector(list);
  EXPECT_EQ(list.size(), 2u);
}

// ---- arc and full circle ------------------------------------------------------------

TEST_F(ServiceTrack, ArcAndFullCircleCommands) {
  useWaypoints(3);
  sim.command({{"cmd", "clear"}});
  EXPECT_EQ(track(11, false), 0);
  std::vector<std::string> want = kStartCheck;
  want.push_back(kCircle);
  EXPECT_EQ(commands(), want);
  auto circles = params(kCircle);
  EXPECT_EQ(circles.at(0)["via_pose"], json(poseOf(1)));
  EXPECT_EQ(circles.at(0)["end_pose"], json(poseOf(2)));
  EXPECT_EQ(circles.at(0)["blend_radius"], static_cast<double>(0.02f));
  expectLimits(circles.at(0));

  sim.command({{"cmd", "clear"}});
  sim.script(kExecId, quickWait());
  EXPECT_EQ(track(12, true), 0);
  want.push_back(kCircle);
  want.insert(want.end(), 3, kExecId);
  EXPECT_EQ(commands(), want);
  circles = params(kCircle);
  EXPECT_EQ(circles.at(0)["via_pose"], json(poseOf(1)));
  EXPECT_EQ(circles.at(0)["end_pose"], json(poseOf(2)));
  const Doubles fourth = toDoubles(circles.at(1)["via_pose"]);
  ASSERT_EQ(fourth.size(), 6u);
  const Doubles want4 = {0.0, -1.0, 0.0};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(fourth[i], want4[i], 1e-6) << i;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(fourth[3 + i], kAngles[2][i]) << i;  // the third's angles
  EXPECT_EQ(circles.at(1)["end_pose"], json(poseOf(0)));
  EXPECT_EQ(circles.at(1)["blend_radius"], static_cast<double>(0.02f));
  expectLimits(circles.at(1));
}

TEST_F(ServiceTrack, FullCircleFailures) {
  useWaypoints(3);
  // A refused first half: no second, no wait.
  sim.command({{"cmd", "clear"}});
  sim.script(kCircle, {{{"result", 4}}});
  EXPECT_EQ(track(12, true), 4);
  EXPECT_EQ(count(kCircle), 1);
  EXPECT_EQ(count(kExecId), 0);
  // A refused second half is the answer; no wait either.
  sim.command({{"cmd", "clear"}});
  sim.script(kCircle, {{{"result", 0}}, {{"result", 6}}});
  EXPECT_EQ(track(12, true), 6);
  EXPECT_EQ(count(kExecId), 0);

  // Waypoints on one line have no fourth point.
  service->robotServiceClearGlobalWayPointVector();
  for (int i = 0; i < 3; ++i) {
    service->robotServiceAddGlobalWayPoint(waypoint({0.1 * i, 0.2 * i, 0.0}, i));
  }
  sim.command({{"cmd", "clear"}});
  EXPECT_EQ(track(12, true), 10002);
  EXPECT_EQ(count(kCircle), 0);
  EXPECT_EQ(count(kExecId), 0);
}

// ---- failures ---------------------------------------------------------------------

TEST_F(ServiceTrack, RemoteFailuresReleaseTheLock) {
  useWaypoints(3);
  const struct {
    const char* name;
    std::string method;
    json action;
    int kind, expected;
  } rows[] = {
      {"pose conversion error", kRpy, {{"error", {{"code", -3}, {"message", "x"}}}}, 3, 10003},
      {"short angles", kRpy, {{"result", Doubles{0.1, 0.2}}}, 11, 10010},
      {"lost line", kMoveLine, {{"after", "close"}}, 3, 10007},  // the move's time-out
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    sim.script(r.method, json::array({r.action}));
    sim.command({{"cmd", "clear"}});
    testing::internal::CaptureStderr();
    EXPECT_EQ(track(r.kind, true), r.expected);
    const std::string err = zudiro_test::serviceOutput(testing::internal::GetCapturedStderr());
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(count(kCircle) + count(kExecId), 0);
    // The lock is free again.
    EXPECT_EQ(service->robotServiceAddGlobalWayPoint(waypoint(kPositions[0], 0)), 0);
    useWaypoints(3);
    if (r.expected == 10004) break;  // the connection is gone
  }
}

TEST(ServiceTrackUnconnected, AnswersWithoutALogin) {
  ServiceInterface service;
  ASSERT_EQ(service.robotServiceAddGlobalWayPoint(waypoint(kPositions[0], 0)), 0);
  ASSERT_EQ(service.robotServiceAddGlobalWayPoint(waypoint(kPositions[1], 1)), 0);
  const struct {
    int kind, expected, errLines;
  } rows[] = {{3, 10004, 1}, {10, 10004, 1}, {11, 10002, 0}, {4, 30000, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind);
    testing::internal::CaptureStderr();
    EXPECT_EQ(service.robotServiceTrackMove(static_cast<ns::move_track>(r.kind), true), r.expected);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), r.errLines) << err;
  }
}

// ---- fourth point and vector helpers ------------------------------------------------

TEST(ServiceTrackMath, CircleFourthPoint) {
  ServiceInterface service;
  // A circle of radius 0.5 about (0.2, -0.1, 0.4) in a tilted plane, points
  // at the angles 0, 1.0 and 2.5: the fourth lies half way from 2.5 round
  // to 2*pi.
  const Doubles c = {0.2, -0.1, 0.4};
  const Doubles u = {0.6, 0.8, 0.0};
  const Doubles w = {-0.48, 0.36, 0.8};  // unit, orthogonal to u
  const auto onCircle = [&](double t) {
    Doubles p(3);
    for (int i = 0; i < 3; ++i) p[i] = c[i] + 0.5 * (std::cos(t) * u[i] + std::sin(t) * w[i]);
    return p;
  };
  const auto sixValues = [](Doubles p) {
    p.insert(p.end(), {9.0, 9.0, 9.0});  // never read
    return p;
  };
  const double kTwoPi = 6.283185307179586;
  const struct {
    const char* name;
    Doubles p1, p2, p3;
    int expected;
    Doubles point;
  } rows[] = {
      {"unit circle", {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, 1, {0, -1, 0}},
      {"tilted, six values read as three", sixValues(onCircle(0)), sixValues(onCircle(1.0)),
       sixValues(onCircle(2.5)), 1, onCircle((2.5 + kTwoPi) / 2)},
      {"collinear", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 0, {}},
      {"p2 equal to p1", {1, 2, 3}, {1, 2, 3}, {0, 1, 0}, 0, {}},
      {"p3 equal to p1", {1, 2, 3}, {0, 1, 0}, {1, 2, 3}, 0, {}},
      {"too short", {1, 0}, {0, 1, 0}, {-1, 0, 0}, 0, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Doubles out = {7.0};
    EXPECT_EQ(service.circleFourthPoint(r.p1, r.p2, r.p3, out), r.expected);
    if (r.expected == 0) {
      EXPECT_EQ(out, Doubles{7.0});
      continue;
    }
    ASSERT_EQ(out.size(), 4u);  // appended, not cleared
    EXPECT_EQ(out[0], 7.0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[1 + i], r.point[i], 1e-6) << i;
  }
}

TEST(ServiceTrackMath, VectorDistanceAndCrossProduct) {
  const struct {
    Doubles a, b;
    double expected;
  } rows[] = {
      {Doubles(6, 0.0), Doubles(5, 0.0), -1.0},
      {{}, {}, 0.0},
      {{1, 2}, {4, 6}, 5.0},
      {{0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}, 0.0},
  };
  for (const auto& r : rows) EXPECT_EQ(ServiceInterface::vectorDistance(r.a, r.b), r.expected);
  EXPECT_TRUE(std::isnan(ServiceInterface::vectorDistance({NAN}, {0.0})));

  EXPECT_EQ(ServiceInterface::crossProduct3({1, 0, 0, 5}, {0, 1, 0, 5}), (Doubles{0, 0, 1}));
  EXPECT_EQ(ServiceInterface::crossProduct3({1, 2, 3}, {4, 5, 6}), (Doubles{-3, 6, -3}));
}

}  // namespace

}  // namespace test_service_track
