// The robot service's rotation conversions (local) and forward kinematics
// (against the simulator).

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot_service/service_interface.h"
#include "tests/support/service_support.h"

namespace test_service_kinematics {

namespace ns = vorn_robot_namespace;
using nlohmann::json;

namespace {

constexpr double kPi = 3.141592653589793;

// Roll, pitch, yaw and the quaternion (w, x, y, z; w >= 0) of
// scipy's Rotation.from_euler('ZYX', [rz, ry, rx]).
struct RpyQuat {
  // The angles come first and the quaternion second, w leading. Each test below uses one half as
  // input and the other as the expected result.
  double rx, ry, rz, w, x, y, z;
};
// The rows mix signs, angles close to half a turn and pitches close to a quarter turn. Keep pitch
// inside a quarter turn and the other angles inside half a turn either way, because the reverse
// test compares angles directly and has no wrapping.
const RpyQuat kReference[] = {
    {0.29999999999999999, -0.40000000000000002, 2.5, 0.27739256758880149, 0.23259900259702362,
     0.07704619296396964, 0.92898598029632318},
    {0, 0, 1.5707963267948966, 0.70710678118654757, 0, 0, 0.70710678118654746},
    {1.2, 0.69999999999999996, -2.8999999999999999, 0.098778267683516177, -0.34485934877290259,
     0.49244165218552766, 0.79297925735176755},
    {-3.1000000000000001, 1.5, 3.1000000000000001, 0.68102760201652501, 0.029383549522407727,
     0.73107771086701179, -0.029383549522407727},
    {0.01, -1.3999999999999999, 0.20000000000000001, 0.76069007845969006, 0.068118738808325918,
     -0.64060948721994859, 0.07956083735072414},
    {3.1400000000000001, -0.20000000000000001, -3.1400000000000001, 0.099833984307032109,
     0.0007128481517805871, -0.99500359761782187, -0.0007128481517805871},
    {-0.5, 0.5, -0.5, 0.92474981293649738, -0.17295479161025828, 0.29156656802867026,
     -0.17295479161025828},
    {0.78599799776521806, 1.2478839590304966, 1.7321842783482628, 0.65611505390290548,
     -0.20980336302932537, 0.58639309245763616, 0.42619095018728709},
    {-1.7265741463697049, -0.62779613126244993, 2.3471055195601043, 0.45554833629958247,
     -0.094599065985007447, -0.74420006294217655, 0.47926297199586304},
    {-3.1085097693055483, 1.0091688393155671, 1.8665422699470895, 0.37981009243632052,
     0.52738545553698102, 0.6985707338103595, -0.29934562772023376},
};

TEST(ServiceRotation, RpyToQuaternionMatchesReference) {
  for (const auto& r : kReference) {
    ns::Ori q{};
    EXPECT_EQ(ServiceInterface::RPYToQuaternion(ns::Rpy{r.rx, r.ry, r.rz}, q), 0);
    const double sign = q.w < 0 ? -1 : 1;  // a quaternion and its negation are one rotation
    EXPECT_NEAR(sign * q.w, r.w, 1e-15) << r.rx;
    EXPECT_NEAR(sign * q.x, r.x, 1e-15) << r.rx;
    EXPECT_NEAR(sign * q.y, r.y, 1e-15) << r.rx;
    EXPECT_NEAR(sign * q.z, r.z, 1e-15) << r.rx;
  }
  ns::Ori q{};
  ServiceInterface::RPYToQuaternion(ns::Rpy{0, 0, 0}, q);
  // No turn must give exactly +1 for w. The sign is not normalised here as it is in the loop, so
  // the negated form -1 would fail.
  EXPECT_EQ(q.w, 1.0);
  EXPECT_EQ(q.x, 0.0);
  EXPECT_EQ(q.y, 0.0);
  EXPECT_EQ(q.z, 0.0);
}

TEST(ServiceRotation, QuaternionToRpyMatchesReference) {
  for (const auto& r : kReference) {
    // The nines lie outside every expected result, so a call that returned 0 without writing would
    // be noticed.
    ns::Rpy rpy{9, 9, 9};
    EXPECT_EQ(ServiceInterface::quaternionToRPY(ns::Ori{r.w, r.x, r.y, r.z}, rpy), 0);
    // The tolerance is far wider than in the forward direction because this conversion loses
    // digits in single precision.
    EXPECT_NEAR(rpy.rx, r.rx, 1e-6) << r.rx;
    EXPECT_NEAR(rpy.ry, r.ry, 1e-6) << r.rx;
    EXPECT_NEAR(rpy.rz, r.rz, 1e-6) << r.rx;
  }
}

// The single-precision steps and the rounding through degrees are part of
// the result: a double-precision version or a lost narrowing misses these.
TEST(ServiceRotation, QuaternionToRpyPinnedSinglePrecisionValues) {
  // Each row records what the conversion yields, not the mathematically exact angle. An input of
  // 0.3 comes back as 0.29999997, about 3e-8 off, which the tolerance of 1e-12 below tells clearly
  // from an exact 0.3.
  struct Pinned {
    double rx, ry, rz;  // input angles (through RPYToQuaternion)
    double ex, ey, ez;  // expected output
  };
  const Pinned rows[] = {
      {0.3, -0.4, 2.5, 0.29999997021232777, -0.39999997137960824, 2.5000001290505525},
      {1.2, 0.7, -2.9, 1.2000001471654203, 0.69999997488144972, -2.90000000056162},
  };
  for (const auto& p : rows) {
    ns::Ori q{};
    // The input quaternion comes from the forward conversion, so a change there can also disturb
    // these values.
    ServiceInterface::RPYToQuaternion(ns::Rpy{p.rx, p.ry, p.rz}, q);
    ns::Rpy rpy{};
    ServiceInterface::quaternionToRPY(q, rpy);
    EXPECT_NEAR(rpy.rx, p.ex, 1e-12) << p.rx;
    EXPECT_NEAR(rpy.ry, p.ey, 1e-12) << p.rx;
    EXPECT_NEAR(rpy.rz, p.ez, 1e-12) << p.rx;
  }
}

TEST(ServiceRotation, QuaternionToRpySpecialCases) {
  ns::Rpy rpy{9, 9, 9};
  ServiceInterface::quaternionToRPY(ns::Ori{1, 0, 0, 0}, rpy);
  EXPECT_EQ(rpy.rx, 0.0);
  EXPECT_EQ(rpy.ry, 0.0);  // -0.0 compares equal
  EXPECT_EQ(rpy.rz, 0.0);

  // Pitch exactly a quarter turn.
  ServiceInterface::quaternionToRPY(ns::Ori{0.7071067811865476, 0, 0.7071067811865476, 0}, rpy);
  // In doubles, twice w times y comes out slightly above 1 here, outside the domain of an arcsine.
  // The exact expected pitch also rules out a NaN.
  EXPECT_EQ(rpy.rx, 0.0);
  EXPECT_EQ(rpy.ry, 1.5707963267948966);
  EXPECT_EQ(rpy.rz, 0.0);

  // The singular branch proper: A and B both zero.
  ServiceInterface::quaternionToRPY(ns::Ori{0.5, 0.5, 0.5, -0.5}, rpy);
  // For this quaternion 2(wy - xz) = 2(0.25 + 0.25) = 1, so pitch is a quarter turn. Roll and yaw
  // then turn about the same axis and cannot be told apart; yaw is fixed at 0.
  EXPECT_NEAR(rpy.ry, kPi / 2, 1e-6);
  EXPECT_EQ(rpy.rz, 0.0);
}

// ---- forward kinematics -------------------------------------------------------------

const char* const kFk = "rob1.RobotAlgorithm.forwardKinematics";
const char* const kTcp = "rob1.RobotConfig.getTcpOffset";
const char* const kRpyToQuat = "Math.rpyToQuaternion";

class ServiceFk : public zudiro_test::LoggedInService {
 protected:
  // Six different values with alternating signs, so swapped or dropped joints show up in the
  // request and in the waypoint.
  const double q[6] = {0.1, -0.2, 0.3, -0.4, 0.5, -0.6};
};

// Fills the position, the orientation and a joint angle with values that no answer in these tests
// contains, for expectUntouched() to look for after a failure.
ns::wayPoint_S untouched() {
  ns::wayPoint_S wp{};
  wp.position = {7, 8, 9};
  wp.orientation = {0.5, 0.5, 0.5, 0.5};
  wp.jointAngles[0] = 42;
  return wp;
}

void expectUntouched(const ns::wayPoint_S& wp) {
  EXPECT_EQ(wp.position.x, 7);
  EXPECT_EQ(wp.orientation.w, 0.5);
  EXPECT_EQ(wp.jointAngles[0], 42);
}

TEST_F(ServiceFk, WrongCountSendsNothing) {
  auto wp = untouched();
  EXPECT_EQ(service->robotServiceRobotFk(q, 5, wp), 10002);
  // A null pointer gets the same code as a wrong count, even with the right count of 6.
  EXPECT_EQ(service->robotServiceRobotFk(nullptr, 6, wp), 10002);
  expectUntouched(wp);
  EXPECT_TRUE(sim.requests().empty());
}

TEST_F(ServiceFk, ControllerFailureAfterTwoRequests) {
  sim.setAction(kFk, {{"result", json::array({json::array(), 3})}});
  sim.setAction(kTcp, {{"result", {0, 0, 0, 0, 0, 0}}});
  auto wp = untouched();
  // The controller's code 3 is turned into 10011 only after the tool offset has been fetched too,
  // hence two requests. The empty pose is no resolve failure, and the quaternion is not asked for.
  EXPECT_EQ(service->robotServiceRobotFk(q, 6, wp), 10011);
  expectUntouched(wp);
  EXPECT_EQ(methods(), (std::vector<std::string>{kFk, kTcp}));
}

TEST_F(ServiceFk, ZeroOffsetGivesTheControllerPosition) {
  sim.setAction(kFk, {{"result", json::array({{0.4, -0.1, 0.6, 0.1, 0.2, 0.3}, 0})}});
  sim.setAction(kTcp, {{"result", {0, 0, 0, 0, 0, 0}}});
  sim.setAction(kRpyToQuat, {{"result", {0.9, 0.1, 0.2, 0.3}}});
  auto wp = untouched();
  EXPECT_EQ(service->robotServiceRobotFk(q, 6, wp), 0);
  EXPECT_NEAR(wp.position.x, 0.4, 1e-15);
  EXPECT_NEAR(wp.position.y, -0.1, 1e-15);
  EXPECT_NEAR(wp.position.z, 0.6, 1e-15);
  EXPECT_EQ(wp.orientation.w, 0.9);  // the controller's quaternion as it came
  EXPECT_EQ(wp.orientation.x, 0.1);
  EXPECT_EQ(wp.orientation.y, 0.2);
  EXPECT_EQ(wp.orientation.z, 0.3);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(wp.jointAngles[i], q[i]);

  auto reqs = sim.requests();
  // An assertion that ends the test, since the indexing below needs all three requests to exist.
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[0]["method"], kFk);
  EXPECT_EQ(reqs[0]["json"]["params"], json({{"q", {0.1, -0.2, 0.3, -0.4, 0.5, -0.6}}}));
  EXPECT_EQ(reqs[1]["method"], kTcp);
  EXPECT_EQ(reqs[2]["method"], kRpyToQuat);
  // The angles sent for conversion are those left after removing the tool offset. With a zero
  // offset they equal the controller's 0.1, 0.2, 0.3 up to rounding.
  auto rpy = reqs[2]["json"]["params"]["rpy"];
  ASSERT_EQ(rpy.size(), 3u);
  EXPECT_NEAR(rpy[0].get<double>(), 0.1, 1e-12);
  EXPECT_NEAR(rpy[1].get<double>(), 0.2, 1e-12);
  EXPECT_NEAR(rpy[2].get<double>(), 0.3, 1e-12);
}

TEST_F(ServiceFk, OffsetIsRemovedFromTheToolPose) {
  // numpy: T(pose) · inv(T(offset)) with T = [Rz·Ry·Rx | p].
  sim.setAction(kFk, {{"result", json::array({{0.4, -0.1, 0.6, 0.1, 0.2, 0.3}, 0})}});
  // Both a shift and a turn about z, so a mistake in the order of the transforms or a missing
  // inverse changes the expected numbers.
  sim.setAction(kTcp, {{"result", {0.01, 0.02, 0.15, 0.0, 0.0, 0.5}}});
  sim.setAction(kRpyToQuat, {{"result", {1, 0, 0, 0}}});
  auto wp = untouched();
  EXPECT_EQ(service->robotServiceRobotFk(q, 6, wp), 0);
  // The position moves from (0.4, -0.1, 0.6) by about 0.1517, which is the length of the offset
  // (0.01, 0.02, 0.15). Its direction depends on the tool's rotation, so plain subtraction would
  // be wrong.
  EXPECT_NEAR(wp.position.x, 0.35356250085995583, 1e-12);
  EXPECT_NEAR(wp.position.y, -0.11197679454990467, 1e-12);
  EXPECT_NEAR(wp.position.z, 0.4561246544194323, 1e-12);
  // The turn is checked in the request, because the simulator's quaternion is fixed and says
  // nothing about the angles it was given. Yaw is not simply 0.3 - 0.5 = -0.2, as the tool axis is
  // tilted.
  auto rpy = sim.requests()[2]["json"]["params"]["rpy"];
  EXPECT_NEAR(rpy[0].get<double>(), -0.009620067384075361, 1e-12);
  EXPECT_NEAR(rpy[1].get<double>(), 0.2231036001287153, 1e-12);
  EXPECT_NEAR(rpy[2].get<double>(), -0.21111937002440817, 1e-12);
}

TEST_F(ServiceFk, ShortAnswersAreResolveFailures) {
  struct Row {
    json fk, tcp, quat;
    // The number of requests sent by the time the failure is reported. A short pose still gives 2,
    // because the offset is fetched before either answer is judged; a short quaternion gives 3.
    size_t requests;
  };
  const json goodFk = json::array({{0.4, -0.1, 0.6, 0.1, 0.2, 0.3}, 0});
  const json zero = {0, 0, 0, 0, 0, 0};
  const Row rows[] = {
      {json::array({{0.4, -0.1, 0.6}, 0}), zero, {1, 0, 0, 0}, 2},
      {goodFk, {0, 0, 0}, {1, 0, 0, 0}, 2},
      {goodFk, zero, {1, 0, 0}, 3},
  };
  for (const Row& r : rows) {
    // Empties the request log between rows, so that each count starts from zero. The answers are
    // set again afterwards.
    sim.command({{"cmd", "clear"}});
    sim.setAction(kFk, {{"result", r.fk}});
    sim.setAction(kTcp, {{"result", r.tcp}});
    sim.setAction(kRpyToQuat, {{"result", r.quat}});
    auto wp = untouched();
    testing::internal::CaptureStderr();
    EXPECT_EQ(service->robotServiceRobotFk(q, 6, wp), 10010);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(zudiro_test::serviceLines(err), 1) << err;
    // Even a failure in the last answer must leave the waypoint alone, so nothing is stored until
    // the quaternion has been read.
    expectUntouched(wp);
    EXPECT_EQ(sim.requests().size(), r.requests);
  }
}

TEST_F(ServiceFk, RemoteErrorIsMapped) {
  sim.setAction(kTcp, {{"error", {{"code", -32601}, {"message", "Method not found"}}}});
  // A valid pose, so the offset query is the one thing that can fail in this test.
  sim.setAction(kFk, {{"result", json::array({{0.4, -0.1, 0.6, 0.1, 0.2, 0.3}, 0})}});
  auto wp = untouched();
  testing::internal::CaptureStderr();
  // An error reply from the controller becomes 10008, while its own code and message survive on
  // standard error.
  EXPECT_EQ(service->robotServiceRobotFk(q, 6, wp), 10008);
  EXPECT_EQ(zudiro_test::serviceOutput(testing::internal::GetCapturedStderr()),
            "getTcpOffset--32601: Method not found\n");
  expectUntouched(wp);
}

}  // namespace

}  // namespace test_service_kinematics
