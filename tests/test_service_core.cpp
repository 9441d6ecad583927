// The robot service without a controller: record layout and initialisers,
// construction values, result texts, the error convention and the move
// profile.

#include <cmath>
#include <cstddef>
#include <cstring>
#include <iostream>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common_interface/vorn_exception.h"
#include "robot_service/service_impl.h"
#include "robot_service/service_interface.h"
#include "tests/support/sim_process.h"

namespace test_service_core {

namespace ns = vorn_robot_namespace;
using kesh::common_interface::VornException;

namespace {

// ---- layout ---------------------------------------------------------------------

static_assert(sizeof(ns::JointStatus) == 34, "JointStatus is packed");
// Eight four-byte fields and two spare bytes make 34, and 6 * 34 = 204. Ordinary alignment would
// round each record up to 36 and shift all but the first.
static_assert(sizeof(ns::JointStatus[6]) == 204, "six JointStatus without gaps");
// 24 + 32 + 6 * 8 = 104.
static_assert(sizeof(ns::wayPoint_S) == 104, "Pos, Ori, six doubles");
static_assert(sizeof(ns::Pos) == 24 && sizeof(ns::Ori) == 32 && sizeof(ns::Rpy) == 24, "");
// A position of 24 bytes followed by an orientation of 32, with no tail padding.
static_assert(sizeof(ns::ToolInEndDesc) == 56, "");
// The bool takes one byte and three of padding, the floats fill bytes 4 to 15, and the 32-byte
// orientation starts at 16, which gives 48.
static_assert(sizeof(ns::MoveRelative) == 48, "bool, three floats, Ori");
// Two four-byte selectors, three points of six doubles (144 bytes) and the 56-byte tool: 8 + 144 +
// 56 = 208.
static_assert(sizeof(ns::CoordCalibrateByJointAngleAndTool) == 208, "");
// Five arrays of six doubles: 5 * 48 = 240.
static_assert(sizeof(ns::RobotDhPara) == 240, "");

// Sizes alone would not notice two fields of equal size being swapped, so the offsets are pinned
// too. Callers that share these records in memory depend on them.
TEST(ServiceRecords, FieldOffsets) {
  EXPECT_EQ(offsetof(ns::JointStatus, actualCurrent), 0u);
  EXPECT_EQ(offsetof(ns::JointStatus, actualSpeed), 4u);
  EXPECT_EQ(offsetof(ns::JointStatus, actualPosition), 8u);
  EXPECT_EQ(offsetof(ns::JointStatus, voltage), 12u);
  EXPECT_EQ(offsetof(ns::JointStatus, temperature), 16u);
  EXPECT_EQ(offsetof(ns::JointStatus, targetCurrent), 20u);
  EXPECT_EQ(offsetof(ns::JointStatus, targetSpeed), 24u);
  EXPECT_EQ(offsetof(ns::JointStatus, targetPosition), 28u);
  EXPECT_EQ(offsetof(ns::JointStatus, spare), 32u);

  EXPECT_EQ(offsetof(ns::wayPoint_S, orientation), 24u);
  EXPECT_EQ(offsetof(ns::wayPoint_S, jointAngles), 56u);
  EXPECT_EQ(offsetof(ns::Ori, w), 0u);
  EXPECT_EQ(offsetof(ns::MoveRelative, offsetPosition), 4u);
  EXPECT_EQ(offsetof(ns::MoveRelative, offsetOrientation), 16u);
  EXPECT_EQ(offsetof(ns::CoordCalibrateByJointAngleAndTool, calibrationMethod), 4u);
  EXPECT_EQ(offsetof(ns::CoordCalibrateByJointAngleAndTool, pointJointAngles), 8u);
  EXPECT_EQ(offsetof(ns::CoordCalibrateByJointAngleAndTool, tool), 152u);

  // The offsets follow from the sizes asserted above: relativeMove at 112 plus 48 gives 160, and
  // relativeFrame at 160 plus 208 gives 368. The tool starts at the next multiple of eight after
  // blendRadius, at 376.
  EXPECT_EQ(offsetof(ns::MoveProfile_t, jointMaxVelc), 48u);
  EXPECT_EQ(offsetof(ns::MoveProfile_t, endMaxLineAcc), 96u);
  EXPECT_EQ(offsetof(ns::MoveProfile_t, endMaxLineVelc), 104u);
  EXPECT_EQ(offsetof(ns::MoveProfile_t, relativeMove), 112u);
  EXPECT_EQ(offsetof(ns::MoveProfile_t, relativeFrame), 160u);
  EXPECT_EQ(offsetof(ns::MoveProfile_t, blendRadius), 368u);
  EXPECT_EQ(offsetof(ns::MoveProfile_t, tool), 376u);

  EXPECT_EQ(offsetof(ns::RobotDhPara, alpha), 48u);
  EXPECT_EQ(offsetof(ns::RobotDhPara, a), 96u);
  EXPECT_EQ(offsetof(ns::RobotDhPara, d), 144u);
  EXPECT_EQ(offsetof(ns::RobotDhPara, theta), 192u);
}

// ---- initialisers ---------------------------------------------------------------

template <typename T>
T sentinel() {
  // Fills the record with a nonzero pattern, so a field that an initialiser skips does not pass
  // for zero by luck. It suits plain records that may be written bytewise.
  T v;
  std::memset(&v, 0x5A, sizeof v);
  return v;
}

template <typename T>
bool allZero(const T& v) {
  // Compares every byte, padding included. Records with an orientation cannot use this, because
  // the neutral orientation has w = 1.
  T z;
  std::memset(&z, 0, sizeof z);
  return std::memcmp(&v, &z, sizeof v) == 0;
}

// The neutral orientation is w = 1 with the rest zero. An all-zero record would fail here.
bool isIdentity(const ns::Ori& o) { return o.w == 1.0 && o.x == 0.0 && o.y == 0.0 && o.z == 0.0; }
bool isZero(const ns::Pos& p) { return p.x == 0.0 && p.y == 0.0 && p.z == 0.0; }

TEST(ServiceRecords, Initialisers) {
  auto pos = sentinel<ns::Pos>();
  ServiceInterface::initPosDataType(pos);
  EXPECT_TRUE(allZero(pos));

  auto ori = sentinel<ns::Ori>();
  ServiceInterface::initOriDataType(ori);
  EXPECT_TRUE(isIdentity(ori));

  // This initialiser clears the joint angles and leaves the pose alone, so the test starts from
  // known values instead of the fill pattern and checks that position and orientation survive.
  ns::wayPoint_S wp{{1, 2, 3}, {0.5, 0.5, 0.5, 0.5}, {1, 2, 3, 4, 5, 6}};
  ServiceInterface::initWayPointDataType(wp);
  for (double q : wp.jointAngles) EXPECT_EQ(q, 0.0);
  EXPECT_EQ(wp.position.x, 1);
  EXPECT_EQ(wp.position.y, 2);
  EXPECT_EQ(wp.position.z, 3);
  EXPECT_EQ(wp.orientation.w, 0.5);
  EXPECT_EQ(wp.orientation.z, 0.5);

  auto tool = sentinel<ns::ToolInEndDesc>();
  ServiceInterface::initToolInEndDescDataType(tool);
  EXPECT_TRUE(isZero(tool.position));
  EXPECT_TRUE(isIdentity(tool.orientation));

  auto inertia = sentinel<ns::ToolInertia>();
  ServiceInterface::initToolInertiaDataType(inertia);
  EXPECT_TRUE(allZero(inertia));

  auto dyn = sentinel<ns::ToolDynamicsParam>();
  ServiceInterface::initToolDynamicsParamDataType(dyn);
  EXPECT_TRUE(allZero(dyn));

  // Checked field by field, since the orientation must be the identity and the record has padding
  // after the bool.
  auto rel = sentinel<ns::MoveRelative>();
  ServiceInterface::initMoveRelativeDataType(rel);
  EXPECT_FALSE(rel.enable);
  for (float v : rel.offsetPosition) EXPECT_EQ(v, 0.0f);
  EXPECT_TRUE(isIdentity(rel.offsetOrientation));

  auto coord = sentinel<ns::CoordCalibrateByJointAngleAndTool>();
  ServiceInterface::initCoordCalibrateByJointAngleAndToolDataType(coord);
  EXPECT_EQ(coord.coordType, 0);
  EXPECT_EQ(coord.calibrationMethod, 0);
  for (auto& point : coord.pointJointAngles)
    for (double q : point) EXPECT_EQ(q, 0.0);
  EXPECT_TRUE(isZero(coord.tool.position));
  EXPECT_TRUE(isIdentity(coord.tool.orientation));
}

// ---- construction ---------------------------------------------------------------

TEST(ServiceObject, ConstructionValues) {
  // A fresh service has end limits of 1.0 but joint limits of 0.0. The working joint limits come
  // from robotServiceInitGlobalMoveProfile, tested further down.
  ServiceInterface s;
  double v = -1;
  s.robotServiceGetGlobalMoveEndMaxLineAcc(v);
  EXPECT_EQ(v, 1.0);
  s.robotServiceGetGlobalMoveEndMaxLineVelc(v);
  EXPECT_EQ(v, 1.0);
  s.robotServiceGetGlobalMoveEndMaxAngleAcc(v);
  EXPECT_EQ(v, 1.0);
  s.robotServiceGetGlobalMoveEndMaxAngleVelc(v);
  EXPECT_EQ(v, 1.0);
  s.robotServiceGetJerkAccRatio(v);
  EXPECT_EQ(v, 0.0);
  // Filled with nines so that the zeros read back must have been written by the getter.
  ns::JointVelcAccParam p{{9, 9, 9, 9, 9, 9}};
  s.robotServiceGetGlobalMoveJointMaxAcc(p);
  for (double x : p.values) EXPECT_EQ(x, 0.0);
  p = {{9, 9, 9, 9, 9, 9}};
  s.robotServiceGetGlobalMoveJointMaxVelc(p);
  for (double x : p.values) EXPECT_EQ(x, 0.0);
  EXPECT_EQ(s.robotServiceGetGlobalBlendRadius(), 0.0f);
  EXPECT_EQ(s.robotServiceGetGlobalCircularLoopTimes(), 0);
  EXPECT_EQ(s.robotServiceGetTrackPlaybackCycle(), 0.0);
  // Starts with three entries to show that the getter replaces the caller's list rather than
  // adding to it.
  std::vector<ns::wayPoint_S> wps(3);
  s.robotServiceGetGlobalWayPointVector(wps);
  EXPECT_TRUE(wps.empty());
}

// The simulator runs but no service logs in, so any connection or request it records would come
// from construction or destruction.
TEST(ServiceObject, ManyServicesMakeNoConnection) {
  zudiro_test::SimProcess sim;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) {
    // The service lives for one pass of the loop, so each pass covers a full construction and
    // destruction.
    ServiceInterface s;
  }
  // Each destruction joins the real-time thread; twenty in a row stay quick.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 20.0);
  // The event list covers connections as well as requests, so both records have to stay empty.
  EXPECT_TRUE(sim.command({{"cmd", "events"}})["events"].empty());
  EXPECT_TRUE(sim.requests().empty());
}

// ---- result texts ---------------------------------------------------------------

TEST(ServiceObject, ResultTexts) {
  // The codes are not contiguous: 10024 is followed by 11025. The rows with an empty text probe
  // the edges of both ranges, the codes 1001 to 1003 that have no text here, and unrelated
  // numbers.
  const std::pair<int, const char*> table[] = {
      {0, "Success."},
      {10000, "Error number base value."},
      {10001, "Failed."},
      {10002, "Parameter error."},
      {10003, "Socket connect failed."},
      {10004, "Socket disconnect."},
      {10005, "Create request failed."},
      {10006, "Internal variable error."},
      {10007, "Request timeout."},
      {10008, "Send request error."},
      {10009, "Response is NULL."},
      {10010, "Resolve response failed."},
      {10011, "forward kin failed."},
      {10012, "inverse kin failed."},
      {10013, "Tool calibration error."},
      {10014, "Tool calibration parameter error."},
      {10015, "Coordinate system calibration error."},
      {10016, "Base coordinate to user coordinate error."},
      {10017, "User coordinate to base coordinate error."},
      {10018, "Motion-related variable error."},
      {10019, "Motion-related request error."},
      {10020, "Motion-related create request error."},
      {10021, "The movement was interrupted by the event."},
      {10022, "Waypoint vector length issue."},
      {10023, "There is an error message in the response."},
      {10024, "Real robotic arm does not exist."},
      {11025, "call slowStop return error."},
      {11026, "call fastStop return error."},
      {11027, "call pause return error."},
      {11028, "call continue return error."},
      {10025, ""},
      {11024, ""},
      {11029, ""},
      {30000, ""},
      {1001, ""},
      {1002, ""},
      {1003, ""},
      {-1, ""},
      {1, ""},
  };
  ServiceInterface s;
  for (const auto& row : table) {
    // The cast lets values outside the listed codes reach the lookup, which must answer them with
    // an empty text.
    EXPECT_EQ(s.getErrDescByCode(static_cast<ns::RobotErrorCode>(row.first)), row.second)
        << row.first;
  }
}

TEST(ServiceObject, ResultTextsStableAcrossThreads) {
  // Fresh threads racing on the lookup all get the same stored text.
  std::vector<const char*> seen(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    // The index is captured by value because the loop variable changes while the threads run.
    threads.emplace_back([&, i] { seen[i] = kesh::robot_service::errorDescription(10011); });
  }
  for (auto& t : threads) t.join();
  for (const char* p : seen) {
    // Compares addresses, not characters: all threads must receive the one stored text, so the
    // pointer cannot refer to a per-call buffer.
    EXPECT_EQ(p, seen[0]);
    EXPECT_STREQ(p, "forward kin failed.");
  }
}

// ---- error convention -----------------------------------------------------------

TEST(ServiceObject, ErrorMapping) {
  // Negative codes from -1 to -7 have their own results, for example -6 gives 10007 (timeout) and
  // -3 gives 10003 (connect failed). Anything else, including 0 and a positive code, falls to
  // 10008.
  const std::pair<int, int> table[] = {
      {-1, 10004}, {-2, 10004}, {-3, 10003},     {-4, 10008}, {-5, 10008},
      {-6, 10007}, {-7, 10010}, {-32601, 10008}, {5, 10008},  {0, 10008},
  };
  for (const auto& row : table) {
    const VornException e(row.first, "getRobotModeType", "failure " + std::to_string(row.first));
    std::cout.flush();
    testing::internal::CaptureStderr();
    // The lambda states its return type because it has no return statement to deduce an int from.
    const int code = kesh::robot_service::underConvention([&]() -> int { throw e; });
    // The exception's text is printed once with a newline, in addition to the code being returned.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(e.what()) + "\n");
    EXPECT_EQ(code, row.second) << row.first;
    // A remote method's transport failure: code -1, the transport's code kept.
    if (row.first >= -7 && row.first <= -1) {
      // With code -1 alone the result would be 10004. The fourth argument takes precedence, so a
      // remote failure carrying -6 still gives 10007.
      const VornException remote(-1, "getRobotModeType", "transport", row.first);
      testing::internal::CaptureStderr();
      EXPECT_EQ(kesh::robot_service::underConvention([&]() -> int { throw remote; }), row.second)
          << "transport " << row.first;
      // Here the text has the method and the message but no number, unlike the refused request in
      // the tool IO tests, which prints its code.
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "getRobotModeType-transport\n");
    }
  }
}

// Values pass through unchanged and just VornException is converted. A caller must still expect
// other exceptions to leave underConvention.
TEST(ServiceObject, ConventionPassesOtherExceptionsAndValues) {
  EXPECT_EQ(kesh::robot_service::underConvention([] { return 7; }), 7);
  EXPECT_THROW(kesh::robot_service::underConvention([]() -> int { throw std::runtime_error("x"); }),
               std::runtime_error);
}

// ---- move profile ---------------------------------------------------------------

// The result and the standard output of one call.
template <typename F>
std::pair<int, std::string> printed(F&& f) {
  // Text already buffered in std::cout would otherwise end up in the capture. The second flush
  // makes sure the call's own output is in it before it is read.
  std::cout.flush();
  testing::internal::CaptureStdout();
  const int rc = f();
  std::cout.flush();
  return {rc, testing::internal::GetCapturedStdout()};
}

// NaN compares false with both bounds, so a check written as "refuse if too large or too small"
// would accept it. The setters must test for being inside the range.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Runs the same rows through the acceleration and the velocity setter. Both accept -180 to 180
// inclusive and leave the old values in place when they refuse.
TEST(ServiceProfile, JointLimitSetters) {
  struct Row {
    double first;
    bool accepted;
  };
  const Row rows[] = {{180, true},  {-180, true},       {0, true},
                      {200, false}, {-180.0001, false}, {kNaN, false}};
  for (bool acc : {true, false}) {
    ServiceInterface s;
    const ns::JointVelcAccParam old{{1, 2, 3, 4, 5, 6}};
    // Six different values, so a refused call that changed or mixed up any joint would be seen.
    ASSERT_EQ(acc ? s.robotServiceSetGlobalMoveJointMaxAcc(old)
                  : s.robotServiceSetGlobalMoveJointMaxVelc(old),
              0);
    for (const Row& r : rows) {
      // Five joints are valid and the last one varies, which shows that the check reaches the
      // sixth joint. It also shows that a refusal does not store the five valid tens.
      const ns::JointVelcAccParam p{{10, 10, 10, 10, 10, r.first}};
      auto out = printed([&] {
        return acc ? s.robotServiceSetGlobalMoveJointMaxAcc(p)
                   : s.robotServiceSetGlobalMoveJointMaxVelc(p);
      });
      ns::JointVelcAccParam back{};
      acc ? s.robotServiceGetGlobalMoveJointMaxAcc(back)
          : s.robotServiceGetGlobalMoveJointMaxVelc(back);
      // An accepted call must read back as given, a refused one as the earlier limits.
      const ns::JointVelcAccParam& expect = r.accepted ? p : old;
      if (r.accepted) {
        EXPECT_EQ(out, std::make_pair(0, std::string()));
      } else {
        EXPECT_EQ(out.first, 10018);
        // The bytes C2 B0 are the degree sign in UTF-8. The same text is printed for values below
        // -180 and for NaN.
        EXPECT_EQ(out.second, acc ? "moveMaxAcc is greater than 180\xC2\xB0/s2!\n"
                                  : "moveMaxVelc is greater than 180\xC2\xB0/s!\n");
      }
      for (int i = 0; i < 6; ++i) EXPECT_EQ(back.values[i], expect.values[i]) << r.first;
      // Restores the starting limits, so the next row does not depend on whether this one was
      // accepted.
      ASSERT_EQ(acc ? s.robotServiceSetGlobalMoveJointMaxAcc(old)
                    : s.robotServiceSetGlobalMoveJointMaxVelc(old),
                0);
    }
  }
}

// The four end limits share their signatures, so member pointers let one loop test them all. The
// range is -2 to 2 inclusive.
TEST(ServiceProfile, EndLimitSetters) {
  using Set = int (ServiceInterface::*)(double);
  using Get = void (ServiceInterface::*)(double&);
  struct Field {
    Set set;
    Get get;
    // The angular setters print the same text as the linear ones, units included, so two messages
    // cover the four fields.
    const char* text;
  };
  const Field fields[] = {
      {&ServiceInterface::robotServiceSetGlobalMoveEndMaxLineAcc,
       &ServiceInterface::robotServiceGetGlobalMoveEndMaxLineAcc,
       "moveMaxAcc is greater than 2m/s2!\n"},
      {&ServiceInterface::robotServiceSetGlobalMoveEndMaxLineVelc,
       &ServiceInterface::robotServiceGetGlobalMoveEndMaxLineVelc,
       "moveMaxVelc is greater than 2m/s!\n"},
      {&ServiceInterface::robotServiceSetGlobalMoveEndMaxAngleAcc,
       &ServiceInterface::robotServiceGetGlobalMoveEndMaxAngleAcc,
       "moveMaxAcc is greater than 2m/s2!\n"},
      {&ServiceInterface::robotServiceSetGlobalMoveEndMaxAngleVelc,
       &ServiceInterface::robotServiceGetGlobalMoveEndMaxAngleVelc,
       "moveMaxVelc is greater than 2m/s!\n"},
  };
  // 2.0 and -2.0 sit exactly on the bounds, and 2.0000001 shows that no tolerance is applied.
  const std::pair<double, bool> values[] = {{2.0, true},        {-2.0, true}, {0.5, true},
                                            {2.0000001, false}, {-3, false},  {kNaN, false}};
  for (const Field& f : fields) {
    ServiceInterface s;
    for (const auto& v : values) {
      // Stores 0.25 before each value. None of the test values equals it, so reading it back
      // proves that a refused call stored nothing.
      ASSERT_EQ((s.*f.set)(0.25), 0);
      auto out = printed([&] { return (s.*f.set)(v.first); });
      double back = 0;
      (s.*f.get)(back);
      if (v.second) {
        EXPECT_EQ(out, std::make_pair(0, std::string()));
        EXPECT_EQ(back, v.first);
      } else {
        EXPECT_EQ(out, std::make_pair(10018, std::string(f.text))) << v.first;
        EXPECT_EQ(back, 0.25);
      }
    }
  }
}

// The range is 0 to 0.05 inclusive. As a float, 0.05 is slightly larger than the double 0.05, so
// the upper bound has to be compared in float or the limit itself would be refused.
TEST(ServiceProfile, BlendRadius) {
  const std::pair<float, bool> values[] = {
      {0.0f, true},     {0.05f, true},  {static_cast<float>(0.05), true}, {0.02f, true},
      {-0.001f, false}, {0.06f, false}, {std::nanf(""), false},           {0.0500001f, false},
  };
  ServiceInterface s;
  for (const auto& v : values) {
    // Sets a known radius first, so that a refusal can be recognised by 0.01 still being there.
    ASSERT_EQ(s.robotServiceSetGlobalBlendRadius(0.01f), 0);
    auto out = printed([&] { return s.robotServiceSetGlobalBlendRadius(v.first); });
    if (v.second) {
      EXPECT_EQ(out, std::make_pair(0, std::string()));
      EXPECT_EQ(s.robotServiceGetGlobalBlendRadius(), v.first);
    } else {
      EXPECT_EQ(out, std::make_pair(10018, std::string("Blend Radius is out of range!\n")))
          << v.first;
      EXPECT_EQ(s.robotServiceGetGlobalBlendRadius(), 0.01f);
    }
  }
}

// These setters are expected to keep what they are given. The arrival modes have no getter, so
// just their result is checked here; ConstructionFlagsAndArrivalAhead looks at the stored state.
TEST(ServiceProfile, KeptValues) {
  ServiceInterface s;
  EXPECT_EQ(s.robotServiceSetJerkAccRatio(0.7), 0);
  double v = 0;
  s.robotServiceGetJerkAccRatio(v);
  EXPECT_EQ(v, 0.7);
  s.robotServiceSetGlobalCircularLoopTimes(4);
  EXPECT_EQ(s.robotServiceGetGlobalCircularLoopTimes(), 4);
  EXPECT_EQ(s.robotServiceSetTrackPlaybackCycle(0.004), 0);
  EXPECT_EQ(s.robotServiceGetTrackPlaybackCycle(), 0.004);
  EXPECT_EQ(s.robotServiceSetArrivalAheadDistanceMode(0.1), 0);
  EXPECT_EQ(s.robotServiceSetArrivalAheadTimeMode(0.2), 0);
  EXPECT_EQ(s.robotServiceSetArrivalAheadBlendDistanceMode(0.3), 0);
  EXPECT_EQ(s.robotServiceSetNoArrivalAhead(), 0);
}

TEST(ServiceProfile, ResetGivesWorkingValuesAndKeepsTheRest) {
  ServiceInterface s;
  // Each value set here differs from its construction value, so the checks after the reset can
  // tell kept fields from restored ones.
  ASSERT_EQ(s.robotServiceSetGlobalMoveEndMaxAngleAcc(0.5), 0);
  ASSERT_EQ(s.robotServiceSetJerkAccRatio(0.3), 0);
  ASSERT_EQ(s.robotServiceSetTrackPlaybackCycle(0.01), 0);
  ASSERT_EQ(s.robotServiceSetGlobalBlendRadius(0.02f), 0);
  s.robotServiceSetGlobalCircularLoopTimes(3);
  ns::wayPoint_S wp{};
  ASSERT_EQ(s.robotServiceAddGlobalWayPoint(wp), 0);

  // Resets the joint limits, the linear end limits, the blend radius, the loop count and the
  // waypoints. The angular limits, the jerk ratio and the playback cycle keep their values.
  EXPECT_EQ(s.robotServiceInitGlobalMoveProfile(), 0);

  ns::JointVelcAccParam p{};
  s.robotServiceGetGlobalMoveJointMaxAcc(p);
  for (double x : p.values) EXPECT_EQ(x, 25.0);
  s.robotServiceGetGlobalMoveJointMaxVelc(p);
  for (double x : p.values) EXPECT_EQ(x, 25.0);
  double v = 0;
  s.robotServiceGetGlobalMoveEndMaxLineAcc(v);
  // The reset gives 3.0, which is above the 2.0 that the setter accepts. Passing this value back
  // through the setter would therefore be refused with 10018.
  EXPECT_EQ(v, 3.0);
  s.robotServiceGetGlobalMoveEndMaxLineVelc(v);
  EXPECT_EQ(v, 3.0);
  s.robotServiceGetGlobalMoveEndMaxAngleAcc(v);
  // The 0.5 set above survives the reset, while the angular velocity below still has its
  // construction value of 1.0.
  EXPECT_EQ(v, 0.5);
  s.robotServiceGetGlobalMoveEndMaxAngleVelc(v);
  EXPECT_EQ(v, 1.0);
  s.robotServiceGetJerkAccRatio(v);
  EXPECT_EQ(v, 0.3);
  EXPECT_EQ(s.robotServiceGetTrackPlaybackCycle(), 0.01);
  EXPECT_EQ(s.robotServiceGetGlobalBlendRadius(), 0.0f);
  EXPECT_EQ(s.robotServiceGetGlobalCircularLoopTimes(), 0);
  std::vector<ns::wayPoint_S> wps;
  s.robotServiceGetGlobalWayPointVector(wps);
  EXPECT_TRUE(wps.empty());
}

// The private state, for the fields that have no getter (ServiceInterface is
// standard-layout with the state pointer as its only member).
struct ServiceCoreState : ::testing::Test {
  ServiceInterface s;
  // Reads the service object's own memory as its state pointer. Adding a member or a virtual
  // function to ServiceInterface breaks this, so change both together. The service keeps
  // ownership; the reference is valid as long as s lives.
  ServiceInterface::Impl& d() {
    return **reinterpret_cast<std::unique_ptr<ServiceInterface::Impl>*>(&s);
  }
};

// The relative offset and the teach frame are stored separately. Setting or resetting the first
// must not disturb the second.
TEST_F(ServiceCoreState, RelativeOffsetFrame) {
  ns::MoveRelative rel{};
  ServiceInterface::initMoveRelativeDataType(rel);
  rel.enable = true;
  rel.offsetPosition[2] = 0.1f;
  ns::CoordCalibrateByJointAngleAndTool user{};
  ServiceInterface::initCoordCalibrateByJointAngleAndToolDataType(user);
  user.coordType = ns::UserFrame;
  user.calibrationMethod = 2;
  // With two arguments the frame is stored next to the offset.
  ASSERT_EQ(s.robotServiceSetMoveRelativeParam(rel, user), 0);
  EXPECT_EQ(d().relativeFrame.coordType, ns::UserFrame);
  EXPECT_EQ(d().relativeFrame.calibrationMethod, 2);
  EXPECT_TRUE(d().relativeMove.enable);

  // Without a frame argument the stored user frame is replaced by the base frame, while the offset
  // stays as given.
  ASSERT_EQ(s.robotServiceSetMoveRelativeParam(rel), 0);
  EXPECT_EQ(d().relativeFrame.coordType, ns::BaseFrame);
  EXPECT_EQ(d().relativeMove.offsetPosition[2], 0.1f);

  ASSERT_EQ(s.robotServiceSetTeachCoordinateSystem(user), 0);
  EXPECT_EQ(d().teachFrame.coordType, ns::UserFrame);

  // The reset returns the offset to neutral and the frame to the base frame.
  ASSERT_EQ(s.robotServiceSetMoveRelativeParam(rel, user), 0);
  // The user frame was set again just before, so the base frame found below is the work of the
  // reset and not left over from the earlier call.
  ASSERT_EQ(s.robotServiceInitGlobalMoveProfile(), 0);
  EXPECT_FALSE(d().relativeMove.enable);
  EXPECT_EQ(d().relativeMove.offsetPosition[2], 0.0f);
  EXPECT_EQ(d().relativeMove.offsetOrientation.w, 1.0);
  EXPECT_EQ(d().relativeFrame.coordType, ns::BaseFrame);
  EXPECT_EQ(d().profileTool.orientation.w, 1.0);
  // The teach frame set earlier is not part of the move profile, so the reset leaves it as the
  // user frame.
  EXPECT_EQ(d().teachFrame.coordType, ns::UserFrame);
}

// Pins the state a new service starts with, for fields that other code may read before anything
// has set them.
TEST_F(ServiceCoreState, ConstructionFlagsAndArrivalAhead) {
  EXPECT_EQ(d().boardMaxAcc, 1);
  EXPECT_TRUE(d().startupFlag1);
  EXPECT_TRUE(d().startupFlag2);
  EXPECT_TRUE(d().offlineTrackRunning);
  EXPECT_TRUE(d().tcp2CanbusMode);
  EXPECT_EQ(d().teachKind, 0);
  EXPECT_EQ(d().callbacks->eventFlag.load(), 0);
  // The joint ranges exist from the start as six zeros each, so they can be indexed by joint
  // before real limits are stored.
  EXPECT_EQ(*d().jointRangeMin, std::vector<double>(6, 0.0));
  EXPECT_EQ(*d().jointRangeMax, std::vector<double>(6, 0.0));

  ASSERT_EQ(s.robotServiceSetArrivalAheadDistanceMode(0.1), 0);
  EXPECT_TRUE(d().arrivalAheadEnabled);
  EXPECT_EQ(d().arrivalAheadDistance, 0.1);
  // Switching off clears just the flag. The distance of 0.1 stays stored, so code must look at
  // arrivalAheadEnabled before using it.
  ASSERT_EQ(s.robotServiceSetNoArrivalAhead(), 0);
  EXPECT_FALSE(d().arrivalAheadEnabled);
  EXPECT_EQ(d().arrivalAheadDistance, 0.1);
}

// Adding waypoints must be possible from several threads at once without losing or doubling an
// entry. The order between threads is left open.
TEST(ServiceProfile, WaypointsFromSeveralThreads) {
  ServiceInterface s;
  constexpr int kThreads = 4, kEach = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value, as the loop variable moves on while the thread runs.
    threads.emplace_back([&s, t] {
      for (int i = 0; i < kEach; ++i) {
        ns::wayPoint_S wp{};
        // Thread number and counter together make each waypoint unique, which the set below relies
        // on.
        wp.jointAngles[0] = t;
        wp.jointAngles[1] = i;
        s.robotServiceAddGlobalWayPoint(wp);
      }
    });
  }
  for (auto& th : threads) th.join();
  // Starts with seven entries; the getter must replace them, giving 4 * 500 = 2000 and not 2007.
  std::vector<ns::wayPoint_S> wps(7);
  s.robotServiceGetGlobalWayPointVector(wps);
  ASSERT_EQ(wps.size(), static_cast<size_t>(kThreads * kEach));
  std::set<std::pair<int, int>> seen;
  for (auto& wp : wps)
    seen.insert({static_cast<int>(wp.jointAngles[0]), static_cast<int>(wp.jointAngles[1])});
  // The right total could still hide one lost and one doubled waypoint. A set drops duplicates, so
  // equal sizes rule that out.
  EXPECT_EQ(seen.size(), wps.size());
  s.robotServiceClearGlobalWayPointVector();
  s.robotServiceGetGlobalWayPointVector(wps);
  EXPECT_TRUE(wps.empty());
}

}  // namespace

// C linkage makes this name refer to the function built as C, despite the surrounding namespace.
// It is declared outside the unnamed namespace, whose names are local to this source.
extern "C" int serviceTypesFromC(void);

namespace {
// The C side returns one sum of values it reads through the shared header. A wrong total shows
// that some term differs between the two languages, but not which one.
TEST(ServiceRecords, UsableFromC) {
  // 1 (callback) + 1 (w) + 4 (critical) + 2 (user frame) + 10011.
  EXPECT_EQ(serviceTypesFromC(), 10019);
}
}  // namespace

}  // namespace test_service_core
