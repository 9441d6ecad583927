// The robot service's joint angles, current waypoint, joint limits, joint
// status and joint common data, against the simulator.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot_service/service_interface.h"
#include "tests/support/service_support.h"

namespace test_service_joints {

namespace ns = vorn_robot_namespace;
using nlohmann::json;

namespace {

using zudiro_test::allBytes;
using zudiro_test::serviceLines;
using zudiro_test::serviceOutput;
using Strings = std::vector<std::string>;

// The full method name serves twice: as the key under which the simulator's answer is set and as
// the text compared with the recorded requests.
const char* const kPositions = "rob1.RobotState.getJointPositions";
const char* const kMinPositions = "rob1.RobotConfig.getJointMinPositions";
const char* const kMaxPositions = "rob1.RobotConfig.getJointMaxPositions";

// A reference, not a copy: a change to the shared list would reach its other users.
// StatusNullCountZeroAndOrder therefore copies it before appending.
const Strings& kStatusMethods = zudiro_test::kJointStatusMethods;

// The ten common-data queries of one joint in their order.
const Strings kCommonMethods = {
    "rob1.RobotState.getJointCurrents",      "rob1.RobotState.getJointTemperatures",
    "rob1.RobotState.getJointServoMode",     "rob1.RobotState.getJointTargetCurrents",
    "rob1.RobotState.getJointTargetSpeeds",  "rob1.RobotState.getJointTargetPositions",
    "rob1.RobotConfig.getJointMaxSpeeds",    "rob1.RobotConfig.getJointMaxAccelerations",
    "rob1.RobotConfig.getJointMinPositions", "rob1.RobotConfig.getJointMaxPositions"};

// Each test sets canned answers, calls the service and then compares the return code, the written
// records and the requests that methods() reports. The simulator, the service and the login come
// from the base fixture.
class ServiceJoints : public zudiro_test::LoggedInService {
 protected:
  void answer(const std::string& method, const json& result) {
    // Wraps the value as a successful reply. Setting a method again replaces its earlier answer,
    // which lets a test call answerAll() first and then spoil single methods.
    sim.setAction(method, {{"result", result}});
  }
  // Answers every status and common-data query with six values.
  void answerAll() {
    // The currents cover both truncation directions (2.7 and -2.7) and a value too wide for 16
    // bits (70000.9). Changing them breaks the numbers expected further down.
    answer("rob1.RobotState.getJointCurrents", {2.7, -2.7, 3.2, 0.0, 70000.9, -1.5});
    answer("rob1.RobotState.getJointSpeeds", {0.5, -1.9, 2.0, 3.0, 4.0, 5.0});
    answer(kPositions, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6});
    answer("rob1.RobotState.getJointVoltages", {48.5, 48.25, 48, 47, 46, 45});
    answer("rob1.RobotState.getJointTemperatures", {30.9, 31, 32, 33, 34, -35.5});
    answer("rob1.RobotState.getJointTargetCurrents", {1.9, 2, 3, 4, 5, -6.9});
    answer("rob1.RobotState.getJointTargetSpeeds", {0.25, 1, 2, 3, 4, 5});
    answer("rob1.RobotState.getJointTargetPositions", {1.5, 2.5, 3.5, 4.5, 5.5, 6.5});
    // The mode names are listed so that index i becomes servoMode i - 1: "Unknown" gives -1,
    // "Open" gives 0 and "Torque" gives 4.
    answer("rob1.RobotState.getJointServoMode",
           {"Unknown", "Open", "Current", "Velocity", "Position", "Torque"});
    answer("rob1.RobotConfig.getJointMaxSpeeds", {3.1, 3.2, 3.3, 3.4, 3.5, 3.6});
    answer("rob1.RobotConfig.getJointMaxAccelerations", {10.7, 11, 12, 13, 14, 15});
    answer(kMinPositions, {-6.2, -5, -4, -3, -2, -1});
    answer(kMaxPositions, {6.2, 5, 4, 3, 2, 1});
  }
};

TEST_F(ServiceJoints, AnglesAndLimits) {
  // Seven values for six joints: a surplus value is accepted and ignored, while too few are an
  // error (see ShortAnswersAndHugeValues).
  answer(kPositions, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7});
  answer(kMinPositions, {-1, -2, -3, -4, -5, -6});
  answer(kMaxPositions, {1, 2, 3, 4, 5, 6});
  ns::JointParam q{};
  EXPECT_EQ(service->robotServiceGetJointAngleInfo(q), 0);
  const double expected[6] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
  // Compared exactly, so the angles must pass through JSON as doubles without any rounding or
  // narrowing.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(q.jointPos[i], expected[i]) << i;

  ns::JointRangeOfMotion range{};
  // Set beforehand because the limit query must leave the flag as the caller had it. A call that
  // cleared the whole structure would fail here.
  range.enable = true;
  EXPECT_EQ(service->robotServiceGetJointPositionLimit(range), 0);
  EXPECT_TRUE(range.enable);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(range.rangeValues[i].minValue, -(i + 1));
    EXPECT_EQ(range.rangeValues[i].maxValue, i + 1);
  }
  // One request per angle call and two per limit call, with the minimum asked before the maximum.
  EXPECT_EQ(methods(), (Strings{kPositions, kMinPositions, kMaxPositions}));
}

TEST_F(ServiceJoints, StatusNullCountZeroAndOrder) {
  answerAll();
  // The null check comes before any traffic, so the request log is still empty afterwards.
  EXPECT_EQ(service->robotServiceGetRobotJointStatus(nullptr, 6), -1);
  EXPECT_TRUE(sim.requests().empty());

  ns::JointStatus status[6];
  std::memset(status, 0xAB, sizeof status);
  // A count of zero or below is not an early exit for the status: every query still goes out and
  // the call succeeds, but no record is written. The common data behaves differently (see
  // CommonDataNullAndEmpty).
  EXPECT_EQ(service->robotServiceGetRobotJointStatus(status, 0), 0);
  EXPECT_EQ(service->robotServiceGetRobotJointStatus(status, -4), 0);
  for (const auto& s : status) EXPECT_TRUE(allBytes(s, 0xAB));
  // Two calls, so the complete list is expected twice in a row. The null call before them added
  // nothing.
  Strings twice = kStatusMethods;
  twice.insert(twice.end(), kStatusMethods.begin(), kStatusMethods.end());
  EXPECT_EQ(methods(), twice);
}

TEST_F(ServiceJoints, StatusValuesUnscaledAndTruncated) {
  answerAll();
  ns::JointStatus status[7];  // the seventh is a sentinel
  // The 0xAB fill makes untouched memory recognisable. Bytes that still hold it afterwards were
  // not written by the service.
  std::memset(status, 0xAB, sizeof status);
  EXPECT_EQ(service->robotServiceGetRobotJointStatus(status, 6), 0);
  EXPECT_EQ(methods(), kStatusMethods);
  EXPECT_EQ(status[0].actualCurrent, 2);  // 2.7: truncated, not × 1000
  // Truncation goes toward zero, not down: -2.7 becomes -2, where flooring would give -3.
  EXPECT_EQ(status[1].actualCurrent, -2);
  EXPECT_EQ(status[4].actualCurrent, 70000);
  EXPECT_EQ(status[0].actualSpeed, 0);  // 0.5 rad/s, not degrees
  EXPECT_EQ(status[1].actualSpeed, -1);
  // The float fields keep their fractions, so the expected values are float literals. 0.3 as a
  // double would not equal the stored float.
  EXPECT_EQ(status[2].actualPosition, 0.3f);
  EXPECT_EQ(status[1].voltage, 48.25f);
  EXPECT_EQ(status[5].temperature, -35.5f);
  EXPECT_EQ(status[0].targetCurrent, 1);
  EXPECT_EQ(status[5].targetCurrent, -6);
  EXPECT_EQ(status[0].targetSpeed, 0.25f);
  EXPECT_EQ(status[3].targetPosition, 4.5f);
  // The service skips this field, so it still shows the fill pattern in both bytes.
  for (int j = 0; j < 6; ++j) EXPECT_EQ(status[j].spare, 0xABAB) << j;
  EXPECT_TRUE(allBytes(status[6], 0xAB));
}

TEST_F(ServiceJoints, CommonDataFullSuccess) {
  answerAll();
  ns::JointCommonData data[6];
  std::memset(data, 0xAB, sizeof data);
  // Success is 30000 here, not 0 as in the other joint calls. Callers that test for zero would
  // take it for a failure.
  EXPECT_EQ(service->robotServiceGetJointCommonData(data, 6), 30000);
  Strings expected;
  // The queries run joint by joint, not once for all six: 6 joints times 10 methods make 60
  // requests, although each answer already carries six values.
  for (int i = 0; i < 6; ++i)
    expected.insert(expected.end(), kCommonMethods.begin(), kCommonMethods.end());
  EXPECT_EQ(methods(), expected);

  EXPECT_EQ(data[0].current, 2);
  // The value is first truncated to 70000 and then narrowed, which leaves 70000 - 65536 = 4464.
  // The status record keeps the full 70000 for the same answer.
  EXPECT_EQ(data[4].current, 70000 - 65536);  // low 16 bits
  EXPECT_EQ(data[5].temperature, -35);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(data[i].servoMode, i - 1);
  EXPECT_EQ(data[0].targetCurrent, 1);
  // These fields are integers, unlike their float counterparts in the status record: a speed of
  // 0.25 ends as 0 and a position of 2.5 as 2.
  EXPECT_EQ(data[0].targetSpeed, 0);
  EXPECT_EQ(data[1].targetPosition, 2);
  EXPECT_EQ(data[0].maxSpeed, 3);
  EXPECT_EQ(data[0].maxAcceleration, 10);
  EXPECT_EQ(data[0].minPosition, -6);
  EXPECT_EQ(data[0].maxPosition, 6);
  // The gaps between the named fields belong to the caller and must keep their old bytes.
  for (const auto& d : data) {
    EXPECT_TRUE(allBytes(d.reserved0, 0xAB));
    EXPECT_TRUE(allBytes(d.reserved1, 0xAB));
    EXPECT_TRUE(allBytes(d.reserved2, 0xAB));
  }
}

TEST_F(ServiceJoints, CommonDataKeepsWhatItWroteBeforeAFailure) {
  answerAll();
  // The fourth query of joint 2 fails.
  const json targets = {1.9, 2, 3, 4, 5, -6.9};
  // The scripted replies are used up one per request. As the method is asked once per joint,
  // joints 0 and 1 get values and joint 2 gets the error.
  sim.script("rob1.RobotState.getJointTargetCurrents",
             json::array({{{"result", targets}},
                          {{"result", targets}},
                          {{"error", {{"code", -32004}, {"message", "joint busy"}}}}}));
  ns::JointCommonData data[6];
  std::memset(data, 0xAB, sizeof data);
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceGetJointCommonData(data, 6), 10008);
  // The first dash separates the method from the code and the second is the minus sign of -32004.
  EXPECT_EQ(zudiro_test::serviceOutput(testing::internal::GetCapturedStderr()),
            "getJointTargetCurrents--32004: joint busy\n");
  // Two complete joints at 10 queries each plus 4 for joint 2 make 24, so nothing is asked after
  // the failing query.
  EXPECT_EQ(sim.requests().size(), 24u);
  EXPECT_EQ(data[1].maxPosition, 5);  // records 0 and 1 complete
  // Fields are stored as their answers arrive, not at the end of a record. The three queries
  // answered before the failure have therefore already changed joint 2.
  EXPECT_EQ(data[2].current, 3);
  EXPECT_EQ(data[2].temperature, 32);
  EXPECT_EQ(data[2].servoMode, 1);
  // A record filled with the same pattern supplies the expected value of each field, whatever its
  // width or signedness.
  ns::JointCommonData untouched;
  std::memset(&untouched, 0xAB, sizeof untouched);
  EXPECT_EQ(data[2].targetCurrent, untouched.targetCurrent);
  EXPECT_EQ(data[2].maxPosition, untouched.maxPosition);
  EXPECT_TRUE(allBytes(data[2].reserved0, 0xAB));
  EXPECT_TRUE(allBytes(data[3], 0xAB));
}

TEST_F(ServiceJoints, CommonDataNullAndEmpty) {
  EXPECT_EQ(service->robotServiceGetJointCommonData(nullptr, 6), -1);
  ns::JointCommonData data[1];
  // With no joints to loop over the call reports its success code without contacting the
  // controller. A negative count is treated the same way.
  EXPECT_EQ(service->robotServiceGetJointCommonData(data, 0), 30000);
  EXPECT_EQ(service->robotServiceGetJointCommonData(data, -1), 30000);
  EXPECT_TRUE(sim.requests().empty());
}

// Answers too short for what an operation writes, and numbers outside the
// 64-bit range, are resolve failures: 10010 with one standard-error line.
TEST_F(ServiceJoints, ShortAnswersAndHugeValues) {
  // Starts from valid answers so that the two short ones set below are the sole cause of the
  // failures.
  answerAll();
  const json five = {1, 2, 3, 4, 5};
  answer(kPositions, five);
  answer(kMaxPositions, five);

  ns::JointParam q;
  std::memset(&q, 0xAB, sizeof q);
  ns::JointRangeOfMotion range;
  std::memset(&range, 0xAB, sizeof range);
  ns::JointStatus status[6];
  std::memset(status, 0xAB, sizeof status);
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceGetJointAngleInfo(q), 10010);
  // The minimum answer is complete and the maximum is short. The range must still stay untouched,
  // so nothing may be stored until both answers have been checked.
  EXPECT_EQ(service->robotServiceGetJointPositionLimit(range), 10010);
  // The status also reads the joint positions, so the five-value answer makes it fail as well.
  EXPECT_EQ(service->robotServiceGetRobotJointStatus(status, 6), 10010);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(serviceLines(err), 3) << err;
  EXPECT_NE(err.find("getJointPositions-answer holds 5 values, 6 expected"), std::string::npos);
  EXPECT_TRUE(allBytes(q, 0xAB));
  EXPECT_TRUE(allBytes(range, 0xAB));
  for (const auto& s : status) EXPECT_TRUE(allBytes(s, 0xAB));

  // A count of 7 against six values: the status writes nothing, the common
  // data keeps records 0 to 5.
  answerAll();
  ns::JointStatus seven[7];
  std::memset(seven, 0xAB, sizeof seven);
  ns::JointCommonData data[7];
  std::memset(data, 0xAB, sizeof data);
  testing::internal::CaptureStderr();
  // The status checks its answers against the count before writing, so one missing value spoils
  // the whole call. The common data meets the gap at joint 6, after six finished records.
  EXPECT_EQ(service->robotServiceGetRobotJointStatus(seven, 7), 10010);
  EXPECT_EQ(service->robotServiceGetJointCommonData(data, 7), 10010);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 2);
  for (const auto& s : seven) EXPECT_TRUE(allBytes(s, 0xAB));
  EXPECT_EQ(data[5].maxPosition, 1);
  EXPECT_TRUE(allBytes(data[6], 0xAB));

  // A current of 1e300 fits no integer field.
  answer("rob1.RobotState.getJointCurrents", {1e300, 0, 0, 0, 0, 0});
  // The common data was partly filled by the count of 7 and needs a fresh pattern. The status
  // array still has its own, as each call on it so far has failed.
  std::memset(data, 0xAB, sizeof data);
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceGetRobotJointStatus(status, 6), 10010);
  EXPECT_EQ(service->robotServiceGetJointCommonData(data, 6), 10010);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "getJointCurrents-number 1e+300 does not fit a 64-bit integer"),
            std::string::npos);
  for (const auto& s : status) EXPECT_TRUE(allBytes(s, 0xAB));
  // The current is the first query of a record, so a failure there leaves even record 0 untouched.
  EXPECT_TRUE(allBytes(data[0], 0xAB));
}

TEST_F(ServiceJoints, CurrentWaypoint) {
  answer(kPositions, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6});
  // The answer is a pair of pose and return code. The code 0 at the end marks success.
  sim.setAction("rob1.RobotAlgorithm.forwardKinematics",
                {{"result", json::array({{0.4, -0.1, 0.6, 0.1, 0.2, 0.3}, 0})}});
  sim.setAction("rob1.RobotConfig.getTcpOffset", {{"result", {0, 0, 0, 0, 0, 0}}});
  sim.setAction("Math.rpyToQuaternion", {{"result", {0.9, 0.1, 0.2, 0.3}}});
  ns::wayPoint_S wp{};
  EXPECT_EQ(service->robotServiceGetCurrentWaypointInfo(wp), 0);
  // The position has a tolerance because it goes through the tool offset arithmetic. The
  // quaternion and the joint angles are copied and must match exactly.
  EXPECT_NEAR(wp.position.z, 0.6, 1e-15);
  EXPECT_EQ(wp.orientation.w, 0.9);
  EXPECT_EQ(wp.jointAngles[5], 0.6);
  auto reqs = sim.requests();
  ASSERT_EQ(reqs.size(), 4u);
  EXPECT_EQ(reqs[0]["method"], kPositions);
  // The angles just read from the controller are passed on as the input of the forward kinematics.
  EXPECT_EQ(reqs[1]["json"]["params"], json({{"q", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}}}));

  // The forward kinematics keeps its own code.
  sim.setAction("rob1.RobotAlgorithm.forwardKinematics",
                {{"result", json::array({json::array(), 2})}});
  // The controller's own code 2 is reported as 10011, not as the 10006 used for a failed angle
  // query.
  EXPECT_EQ(service->robotServiceGetCurrentWaypointInfo(wp), 10011);

  // A short angle answer becomes 10006.
  answer(kPositions, {0.1, 0.2});
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // The angle call alone would return 10010 here. The waypoint call replaces that with 10006 and
  // adds a message on standard output, while the detail stays on standard error.
  EXPECT_EQ(service->robotServiceGetCurrentWaypointInfo(wp), 10006);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "get joint angle error!\n");

  // A transport failure of the angle query, too.
  sim.setAction(kPositions, {{"after", "close"}});
  // A marker that shows the waypoint is left alone when the angle query fails.
  wp.position.x = 42;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceGetCurrentWaypointInfo(wp), 10006);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "get joint angle error!\n");
  EXPECT_EQ(serviceLines(err), 1) << err;
  // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
  // wording of the transport error open.
  EXPECT_EQ(serviceOutput(err).rfind("getJointPositions-", 0), 0u) << err;
  EXPECT_EQ(wp.position.x, 42);
}

TEST(ServiceJointsOffline, NeverLoggedIn) {
  ServiceInterface s;
  ns::JointParam q{};
  ns::JointRangeOfMotion range{};
  ns::JointStatus status[6] = {};
  ns::JointCommonData data[6] = {};
  ns::wayPoint_S wp{};
  testing::internal::CaptureStderr();
  EXPECT_EQ(s.robotServiceGetJointAngleInfo(q), 10004);
  EXPECT_EQ(s.robotServiceGetJointPositionLimit(range), 10004);
  EXPECT_EQ(s.robotServiceGetRobotJointStatus(status, 6), 10004);
  // A count of zero fails too, since the status sends its queries whatever the count.
  EXPECT_EQ(s.robotServiceGetRobotJointStatus(status, 0), 10004);
  EXPECT_EQ(s.robotServiceGetJointCommonData(data, 6), 10004);
  // One line for each of the five failed calls. The capture has to be read here, because a stream
  // can have only one open capture at a time.
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 5);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_EQ(s.robotServiceGetCurrentWaypointInfo(wp), 10006);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "get joint angle error!\n");
  // Argument checks come before the connection check, so null gives -1 and a zero count gives
  // 30000 even without a login. The single error line counted below comes from the waypoint call.
  EXPECT_EQ(s.robotServiceGetRobotJointStatus(nullptr, 6), -1);
  EXPECT_EQ(s.robotServiceGetJointCommonData(nullptr, 6), -1);
  EXPECT_EQ(s.robotServiceGetJointCommonData(data, 0), 30000);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 1);
}

// Callers and the service share these records as raw memory, so a reordered member, a changed type
// or different packing shows up as a moved offset.
TEST(ServiceJointRecords, PackedLayouts) {
  EXPECT_EQ(sizeof(ns::JointCommonData), 60u);
  EXPECT_EQ(offsetof(ns::JointCommonData, servoMode), 4u);
  EXPECT_EQ(offsetof(ns::JointCommonData, targetCurrent), 10u);
  EXPECT_EQ(offsetof(ns::JointCommonData, targetPosition), 18u);
  EXPECT_EQ(offsetof(ns::JointCommonData, maxSpeed), 24u);
  EXPECT_EQ(offsetof(ns::JointCommonData, minPosition), 28u);
  EXPECT_EQ(offsetof(ns::JointCommonData, maxPosition), 32u);
  // After the 8 bytes in front of rangeValues, 96 remain: 16 for each of the six minimum and
  // maximum pairs.
  EXPECT_EQ(sizeof(ns::JointRangeOfMotion), 104u);
  EXPECT_EQ(offsetof(ns::JointRangeOfMotion, rangeValues), 8u);
}

}  // namespace

}  // namespace test_service_joints
