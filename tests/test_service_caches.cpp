// The robot service's parameter caches, the operations it accepts without
// effect and the ones it does not support: no controller involved.

#include <climits>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot_service/service_impl.h"
#include "robot_service/service_interface.h"
#include "tests/support/service_support.h"

namespace test_service_caches {

namespace ns = vorn_robot_namespace;

namespace {

using zudiro_test::allBytes;

// A record filled with a byte pattern that depends on `seed`.
template <typename T>
T patterned(unsigned seed) {
  // Each byte of T is written through an unsigned char pointer, so T has to be trivially copyable.
  // Byte i gets (seed + 7 * i) modulo 256: seed 1 gives 1, 8, 15 and so on. Records of one type
  // made from different seeds below 256 differ in every byte.
  T record;
  auto* p = reinterpret_cast<unsigned char*>(&record);
  for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<unsigned char>(seed + i * 7u);
  return record;
}

template <typename T>
T filled(unsigned char byte) {
  // T must be trivially copyable here too. The tests prefill their outputs with 0x5A, so a getter
  // that answers 0 without writing leaves bytes that match neither a zeroed cache nor a patterned
  // record.
  T record;
  std::memset(&record, byte, sizeof record);
  return record;
}

template <typename T>
bool sameBytes(const T& a, const T& b) {
  // Comparing storage instead of fields lets a patterned double that happens to be a NaN still
  // equal its own copy, which == would deny. Padding counts as well, so a cache has to keep the
  // whole record and not just its named fields.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Gives each joint its own limits so that a mixed-up index shows: index 0 gets -1 and 1, index 4
// gets -5 and 5. The loop also fills index 5, which the arguments then replace. The enable field
// starts false because the record is value-initialized.
ns::JointRangeOfMotion rangeWithJoint6(double min6, double max6) {
  ns::JointRangeOfMotion r{};
  for (int j = 0; j < 6; ++j) r.rangeValues[j] = {-1.0 - j, 1.0 + j};
  r.rangeValues[5] = {min6, max6};
  return r;
}

// All four setters run before the first getter, and each record has its own seed. A setter that
// wrote into a neighbour's cache would therefore spoil one of the comparisons below.
TEST(ServiceCaches, RecordsRoundTripByteForByte) {
  ServiceInterface s;
  const auto joints = patterned<ns::RobotJointsParameter>(1);
  const auto seam = patterned<ns::SeamTracking>(2);
  const auto recognition = patterned<ns::RobotRecongnitionParam>(3);
  const auto regulate = patterned<ns::RegulateSpeedModeParamConfig_t>(4);
  EXPECT_EQ(s.robotServiceSetRobotJointsParameter(joints), 0);
  EXPECT_EQ(s.robotServiceSetSeamTrackingParameters(seam), 0);
  EXPECT_EQ(s.robotServiceSetRobotRecognitionParam(recognition), 0);
  EXPECT_EQ(s.robotServiceSetRegulateSpeedModeParam(regulate), 0);

  auto jointsBack = filled<ns::RobotJointsParameter>(0x5A);
  auto seamBack = filled<ns::SeamTracking>(0x5A);
  auto regulateBack = filled<ns::RegulateSpeedModeParamConfig_t>(0x5A);
  EXPECT_EQ(s.robotServiceGetRobotJointsParameter(jointsBack), 0);
  EXPECT_EQ(s.robotServiceGetSeamTrackingParameters(seamBack), 0);
  EXPECT_EQ(s.robotServiceGetRegulateSpeedModeParam(regulateBack), 0);
  EXPECT_TRUE(sameBytes(jointsBack, joints));
  EXPECT_TRUE(sameBytes(seamBack, seam));
  EXPECT_TRUE(sameBytes(regulateBack, regulate));
  // The index of the recognition getter is not read.
  for (int index : {INT_MIN, -1, 0, 1, 7, INT_MAX}) {
    // Refilled on each pass, so every index has to produce the whole record again and cannot pass
    // on the bytes of the pass before.
    auto back = filled<ns::RobotRecongnitionParam>(0x5A);
    EXPECT_EQ(s.robotServiceGetRobotRecognitionParam(index, back), 0) << index;
    EXPECT_TRUE(sameBytes(back, recognition)) << index;
  }

  // The base parameters are kept although the setter answers 30000.
  const auto base = patterned<ns::RobotBaseParameters>(5);
  EXPECT_EQ(s.robotServiceSetRobotBaseParameters(base), 30000);
  // The answer 30000 normally marks an operation as unsupported, so storage can be proved only by
  // reading the record back over the sentinel.
  auto baseBack = filled<ns::RobotBaseParameters>(0x5A);
  EXPECT_EQ(s.robotServiceGetRobotBaseParameters(baseBack), 0);
  EXPECT_TRUE(sameBytes(baseBack, base));
}

// A getter called before its setter succeeds and hands out a zeroed record. Since every output
// starts as 0x5A, the zeros must come from the getter, not from the caller's variable.
TEST(ServiceCaches, FreshCachesAreZero) {
  ServiceInterface s;
  auto tool = filled<ns::ToolInEndDesc>(0x5A);
  auto load = filled<ns::ToolDynamicsParam>(0x5A);
  auto joints = filled<ns::RobotJointsParameter>(0x5A);
  auto base = filled<ns::RobotBaseParameters>(0x5A);
  auto seam = filled<ns::SeamTracking>(0x5A);
  auto recognition = filled<ns::RobotRecongnitionParam>(0x5A);
  auto regulate = filled<ns::RegulateSpeedModeParamConfig_t>(0x5A);
  EXPECT_EQ(s.robotServiceGetToolKinematicsParam(tool), 0);
  EXPECT_EQ(s.robotServiceGetToolDynamicsParam(load), 0);
  EXPECT_EQ(s.robotServiceGetRobotJointsParameter(joints), 0);
  EXPECT_EQ(s.robotServiceGetRobotBaseParameters(base), 0);
  EXPECT_EQ(s.robotServiceGetSeamTrackingParameters(seam), 0);
  EXPECT_EQ(s.robotServiceGetRobotRecognitionParam(0, recognition), 0);
  EXPECT_EQ(s.robotServiceGetRegulateSpeedModeParam(regulate), 0);
  EXPECT_TRUE(allBytes(tool, 0));
  EXPECT_TRUE(allBytes(load, 0));
  EXPECT_TRUE(allBytes(joints, 0));
  EXPECT_TRUE(allBytes(base, 0));
  EXPECT_TRUE(allBytes(seam, 0));
  EXPECT_TRUE(allBytes(recognition, 0));
  EXPECT_TRUE(allBytes(regulate, 0));

  // The range starts with nonzero limits for each joint and with enable set. The getter has to
  // overwrite all limits with 0.0 yet leave enable as the caller had it.
  ns::JointRangeOfMotion range = rangeWithJoint6(5.0, 6.0);
  range.enable = true;
  EXPECT_EQ(s.robotServiceGetJointRangeOfMotion(range), 0);
  EXPECT_TRUE(range.enable);
  for (const auto& v : range.rangeValues) {
    EXPECT_EQ(v.minValue, 0.0);
    EXPECT_EQ(v.maxValue, 0.0);
  }
  // Starts true because the expected answer is false: the fresh limits 0.0 and 0.0 are no full
  // turn, and the getter has to write that result.
  bool flag = true;
  EXPECT_EQ(s.robotServiceGetJoint6Rotate360EnableFlag(flag), 0);
  EXPECT_FALSE(flag);
}

// The setter's 10001 says nothing about the cache: the limits are stored anyway. A caller that
// takes the code as a rejection would be surprised by what the getter returns next.
TEST(ServiceCaches, JointRangeIsKeptAlthoughTheSetterAnswersFailed) {
  ServiceInterface s;
  ns::JointRangeOfMotion range = rangeWithJoint6(-2.5, 2.75);
  range.enable = true;
  EXPECT_EQ(s.robotServiceSetJointRangeOfMotion(range), 10001);

  // Index 5 starts at 9.0 and 9.0, so -2.5 and 2.75 there must come from the cache. The enable
  // field is set opposite to the stored record's, which shows that the getter does not carry it
  // over.
  ns::JointRangeOfMotion back = rangeWithJoint6(9.0, 9.0);
  back.enable = false;
  EXPECT_EQ(s.robotServiceGetJointRangeOfMotion(back), 0);
  EXPECT_FALSE(back.enable);  // neither stored nor written
  for (int j = 0; j < 6; ++j) {
    EXPECT_EQ(back.rangeValues[j].minValue, range.rangeValues[j].minValue) << j;
    EXPECT_EQ(back.rangeValues[j].maxValue, range.rangeValues[j].maxValue) << j;
  }
}

// The flag has no setter of its own here: it follows from the cached limits of index 5, which must
// be exactly -180.0 and 180.0. A near miss such as 179.999, the same turn in radians, swapped
// limits and a wider range all give false.
TEST(ServiceCaches, Joint6FullTurnFlagNeedsExactDegrees) {
  const struct {
    double min6;
    double max6;
    bool flag;
  } rows[] = {
      {-180.0, 180.0, true},      {-180.0, 179.999, false}, {-179.999, 180.0, false},
      {-3.14159, 3.14159, false}, {180.0, -180.0, false},   {-360.0, 360.0, false},
  };
  // One service serves all rows, so each result has to follow the latest limits. The first row
  // turns the flag on and the second has to turn it off again.
  ServiceInterface s;
  for (const auto& r : rows) {
    EXPECT_EQ(s.robotServiceSetJointRangeOfMotion(rangeWithJoint6(r.min6, r.max6)), 10001);
    // Starting from the opposite of the expected value makes the getter write in the true case and
    // in the false one.
    bool flag = !r.flag;
    EXPECT_EQ(s.robotServiceGetJoint6Rotate360EnableFlag(flag), 0);
    EXPECT_EQ(flag, r.flag) << r.min6 << " " << r.max6;
  }
  // Another joint's full turn does not count.
  ns::JointRangeOfMotion fifth = rangeWithJoint6(0.0, 1.0);
  // Index 4 is the fifth joint. Index 5 keeps 0.0 and 1.0, so a check that looked at the wrong
  // index or accepted any joint would answer true.
  fifth.rangeValues[4] = {-180.0, 180.0};
  s.robotServiceSetJointRangeOfMotion(fifth);
  bool flag = true;
  s.robotServiceGetJoint6Rotate360EnableFlag(flag);
  EXPECT_FALSE(flag);
}

// The outputs the inert operations get: every one sentinel-filled, so a
// write shows.
struct InertOutputs {
  // One object is shared by all rows of a run, and its sentinels are not restored between calls.
  // After a stray write the later rows fail as well, so the first failing row names the culprit.
  ns::ToolInEndDesc tool = filled<ns::ToolInEndDesc>(0x5A);
  ns::wayPoint_S waypoint = filled<ns::wayPoint_S>(0x5A);
  // Holds one element instead of none, so clearing, appending and overwriting can all be told
  // apart from doing nothing.
  std::vector<ns::wayPoint_S> waypoints{filled<ns::wayPoint_S>(0x5A)};
  double values[6] = {7.5, 7.5, 7.5, 7.5, 7.5, 7.5};
  double force = 7.5;
  double distance = 7.5;
  ns::AdmittancePatam_t admittance = filled<ns::AdmittancePatam_t>(0x5A);
  ns::RobotGravityComponent gravity = filled<ns::RobotGravityComponent>(0x5A);
  ns::RobotJointOffset offset = filled<ns::RobotJointOffset>(0x5A);
  int encoder = 4242;
  ns::PelkSafetyStatus pelk = filled<ns::PelkSafetyStatus>(0x5A);
  ns::RobotSafetyConfig safety = filled<ns::RobotSafetyConfig>(0x5A);
  std::string ethernet = "eth-keep";
  // Left out of untouched() because one operation is expected to set it. It starts false so that
  // this write can be seen.
  bool mac = false;
  unsigned char pelkError[4] = {0x5A, 0x5A, 0x5A, 0x5A};

  // Exact comparison of doubles is fine here: 7.5 has an exact binary form and nothing computes
  // with it. The vector's size is tested before waypoints[0] is read, so an emptied vector gives
  // false instead of an invalid access.
  bool untouched() const {
    bool ok = allBytes(tool, 0x5A) && allBytes(waypoint, 0x5A) && waypoints.size() == 1 &&
              allBytes(waypoints[0], 0x5A) && allBytes(admittance, 0x5A) &&
              allBytes(gravity, 0x5A) && allBytes(offset, 0x5A) && allBytes(pelk, 0x5A) &&
              allBytes(safety, 0x5A) && allBytes(pelkError, 0x5A) && force == 7.5 &&
              distance == 7.5 && encoder == 4242 && ethernet == "eth-keep";
    for (double v : values) ok = ok && v == 7.5;
    return ok;
  }
};

// The operations have different signatures, so each is wrapped in a callable with one common
// shape. The caller supplies the service and the outputs, which lets the same table run on a
// service that is logged in or not.
struct InertRow {
  const char* name;
  std::function<int(ServiceInterface&, InertOutputs&)> call;
  int answer;
};

// The call is pasted after "s." and also turned into text, so a failure prints the exact call with
// its arguments. The lambda captures nothing: arguments such as o.tool are evaluated when the row
// is called, against the outputs passed then. The cast to void keeps rows that use no output free
// of an unused parameter warning.
#define INERT(answer, ...)                                                                        \
  InertRow {                                                                                      \
#__VA_ARGS__, [](ServiceInterface& s, InertOutputs& o) { (void)o; return s.__VA_ARGS__; }, answer \
  }

// Several rows pass null pointers, and one passes null with a length of 99; the fixed answer has
// to come without reading them. The values 77 for the acceleration and 0x21 for the tool are there
// to be noticed in the snapshot if they were stored. A row added with the answer 30000 also
// changes the count that runInertTable expects.
std::vector<InertRow> inertRows() {
  return {
      // accepted without effect
      INERT(0, robotServiceExitRobotReduceMode()),
      INERT(0, robotServiceEnterRobotReduceMode()),
      INERT(0, robotServiceRobotSafetyguardResetSucc(1)),
      INERT(0, robotServiceClearReducedModeError(1)),
      INERT(0, robotServiceClearSystemEmergencyStop(1)),
      INERT(0, robotServiceSetRobotPelkError(o.pelkError, 4)),
      INERT(0, robotServiceSetRobotPelkError(nullptr, 99)),
      INERT(0, robotServiceSetRobotProjectStop()),
      INERT(0, robotServiceSetRobotProjectStartup()),
      INERT(0, robotServiceSetRobotMaxACC(77)),
      INERT(0, robotServiceGetRobotEthernetDeviceName(o.ethernet)),
      INERT(0, robotServiceGetMacCommunicationStatus(o.mac)),
      // unsupported: motion and track files
      INERT(30000, robotServiceSetRobotAtOriginPose()),
      INERT(30000, robotServiceJointPosRecover(true)),
      INERT(30000, moveZorvelTrack()),
      INERT(30000, zorvelRoadPointHandle(nullptr, nullptr, o.tool, o.waypoint)),
      INERT(30000, HandlePosesFromFile("/nonexistent", o.values, o.tool, o.waypoints)),
      INERT(30000, moveCacheTrack()),
      INERT(30000, parseRoadPointFileAndCacheResult(nullptr, nullptr, o.tool, o.waypoint)),
      INERT(30000, parsePoseListeAsRoadpointCollection(nullptr, ns::ToolInEndDesc{},
                                                       {ns::PositionAndQuaternion{}}, o.waypoints)),
      INERT(30000, parseFileAsRoadpointCollection(nullptr, ns::POSITION_ORIENTATION_TYPE_0, nullptr,
                                                  ns::ToolInEndDesc{}, o.waypoints)),
      INERT(30000, robotServiceSetWeaveMoveParameters(ns::WeaveMove{})),
      INERT(30000, robotServiceSetRobotTool(filled<ns::ToolInEndDesc>(0x21))),
      // force control
      INERT(30000, robotServiceSetEnableForceTeachWhenProjectIsRunning(true)),
      INERT(30000, robotServiceForceControlCalibrationZero()),
      INERT(30000, robotServiceSetForceControlMass(nullptr)),
      INERT(30000, robotServiceSetForceControlDamp(o.values)),
      INERT(30000, robotServiceSetForceControlStiffness(nullptr)),
      INERT(30000, robotServiceSetForceMaxValue(o.values)),
      INERT(30000, robotServiceSetForceDeviation(nullptr)),
      INERT(30000, robotServiceGetRealtimeForceData(o.values)),
      INERT(30000, robotServiceEnableForceControlPlan(true)),
      INERT(30000, robotServicEnableForceControlModeService(true)),
      INERT(30000, robotServiceSetForceControlModeExploreForceParam(1.0, 2.0)),
      INERT(30000, robotServiceGetForceControlModeExploreForceParam(o.force, o.distance)),
      INERT(30000, robotServiceSetForceControlModeAdmittancePatam(ns::AdmittancePatam_t{})),
      INERT(30000, robotServiceGetForceControlModeAdmittancePatam(o.admittance)),
      // arm and joint parameters
      INERT(30000, robotServiceGetRobotGravityComponent(o.gravity)),
      INERT(30000, robotServiceRefreshRobotArmParamter()),
      INERT(30000, robotServiceJointSaveDataFlash(3)),
      INERT(30000, robotServiceSetRobotJointOffset(o.offset)),
      INERT(30000, robotServiceSetJointParam_PosDS(1, 100)),
      INERT(30000, robotServiceSetJointParam_PosD(1, 100)),
      INERT(30000, robotServiceSetJointParam_PosI(1, 100)),
      INERT(30000, robotServiceSetJointParam_PosP(1, 100)),
      INERT(30000, robotServiceSetJointParam_SpeedDS(1, 100)),
      INERT(30000, robotServiceSetJointParam_SpeedD(1, 100)),
      INERT(30000, robotServiceSetJointParam_SpeedI(1, 100)),
      INERT(30000, robotServiceSetJointParam_SpeedP(1, 100)),
      INERT(30000, robotServiceSetJointParam_CurrentID(1, 100)),
      INERT(30000, robotServiceSetJointParam_CurrentII(1, 100)),
      INERT(30000, robotServiceSetJointParam_CurrentIP(1, 100)),
      // conveyor tracking
      INERT(30000, robotServiceSetRobotConveyorSystemDelay(0.1)),
      INERT(30000, robotServiceSetRobotConveyorTrackMaxAcc(0.1)),
      INERT(30000, robotServiceSetRobotConveyorTrackMaxVelc(0.1)),
      INERT(30000, robotServiceGetConveyorEncoderVal(o.encoder)),
      INERT(30000, robotServiceEnableConveyorTrack()),
      INERT(30000, robotServiceAppendObject2ConveyorTrackQueue(ns::Pos{}, ns::Ori{}, 5u)),
      INERT(30000, robotServiceSetConveyorTrackDownstream(0.1)),
      INERT(30000, robotServiceSetStartWindowDownstream(0.1)),
      INERT(30000, robotServiceSetStartWindowUpstream(0.1)),
      INERT(30000, robotServiceSetEncoderValPerMeter(1000u)),
      INERT(30000, robotServiceSetConveyorVelc(0.1)),
      INERT(30000, robotServiceSetRobotCameraCalib(ns::ToolInEndDesc{})),
      INERT(30000, robotServiceSetConveyorDir(1)),
      INERT(30000, robotServiceSetConveyorStop()),
      INERT(30000, robotServiceSetConveyorStartup()),
      INERT(30000, robotServiceSetConveyorEncoderReset()),
      // safety
      INERT(30000, robotServiceGetPelkSafetyStatus(o.pelk)),
      INERT(30000, robotServiceGetRobotSafetyConfig(o.safety)),
  };
}

#undef INERT

// The private state the inert operations must leave alone.
struct StateSnapshot {
  int boardMaxAcc;
  bool startupFlag1, startupFlag2;
  ns::ToolInEndDesc tool;
  // Copies of the values, not of the pointers. A snapshot that shared the vectors with the service
  // would change along with it and compare equal whatever happened.
  std::vector<double> rangeMin, rangeMax;
  // Both range pointers are dereferenced, so they must be set when the snapshot is taken.
  explicit StateSnapshot(const ServiceInterface::Impl& d)
      : boardMaxAcc(d.boardMaxAcc),
        startupFlag1(d.startupFlag1),
        startupFlag2(d.startupFlag2),
        tool(d.toolKinematicsCache),
        rangeMin(*d.jointRangeMin),
        rangeMax(*d.jointRangeMax) {}
  bool operator==(const StateSnapshot& o) const {
    return boardMaxAcc == o.boardMaxAcc && startupFlag1 == o.startupFlag1 &&
           startupFlag2 == o.startupFlag2 && sameBytes(tool, o.tool) && rangeMin == o.rangeMin &&
           rangeMax == o.rangeMax;
  }
};

// Reaches the private implementation by treating the service's address as that of its unique_ptr.
// This holds only while that pointer is the first thing in the object: a virtual function or a
// member placed ahead of it would make the cast read something else. The first star yields the
// unique_ptr, the second the Impl, and the result is valid as long as `s` lives.
const ServiceInterface::Impl& state(const ServiceInterface& s) {
  return **reinterpret_cast<const std::unique_ptr<ServiceInterface::Impl>*>(&s);
}

// Runs every inert operation on `s`: the expected answer, nothing printed,
// no output written (the Mac status becomes true), no state changed.
void runInertTable(ServiceInterface& s) {
  const std::vector<InertRow> rows = inertRows();
  int unsupported = 0;
  for (const auto& r : rows) unsupported += r.answer == 30000;
  // Catches a row that was lost, added or given another answer: of the 70 rows, 12 answer 0 and 58
  // answer 30000.
  EXPECT_EQ(unsupported, 58);

  // Stores limits that differ from the zeroed ones, so an operation that reset them would be
  // noticed. It has to come before the snapshot, because this setter does change the state.
  s.robotServiceSetJointRangeOfMotion(rangeWithJoint6(-180.0, 180.0));
  const StateSnapshot before(state(s));
  InertOutputs o;
  for (const auto& r : rows) {
    // The capture is opened and closed for each row, since GoogleTest allows one capture per
    // stream at a time and the output has to be tied to one call.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(r.call(s, o), r.answer) << r.name;
    EXPECT_EQ(zudiro_test::serviceLines(testing::internal::GetCapturedStderr()), 0) << r.name;
    EXPECT_EQ(zudiro_test::serviceLines(testing::internal::GetCapturedStdout()), 0) << r.name;
    EXPECT_TRUE(o.untouched()) << r.name;
  }
  EXPECT_TRUE(o.mac);
  // Compared once after the whole table, so a failure here says that some row changed the state
  // but not which one.
  EXPECT_TRUE(StateSnapshot(state(s)) == before);
}

TEST(ServiceCachesInert, NeverLoggedIn) {
  ServiceInterface s;
  runInertTable(s);
}

// After login they still make no request.
class ServiceCachesInertSim : public zudiro_test::LoggedInService {};

// Runs the same table on a service with a live connection, where an operation could really send
// something. The answers must be the same as without a login.
TEST_F(ServiceCachesInertSim, LoggedInMakesNoRequest) {
  runInertTable(*service);
  // The caches too.
  ns::JointRangeOfMotion range{};
  bool flag = false;
  ns::ToolInEndDesc tool{};
  ns::ToolDynamicsParam load{};
  // Reused as the output below, since this part cares about requests and answer codes, not about
  // the returned content.
  auto base = patterned<ns::RobotBaseParameters>(9);
  EXPECT_EQ(service->robotServiceSetJointRangeOfMotion(range), 10001);
  EXPECT_EQ(service->robotServiceGetJointRangeOfMotion(range), 0);
  EXPECT_EQ(service->robotServiceGetJoint6Rotate360EnableFlag(flag), 0);
  EXPECT_EQ(service->robotServiceGetToolKinematicsParam(tool), 0);
  EXPECT_EQ(service->robotServiceGetToolDynamicsParam(load), 0);
  EXPECT_EQ(service->robotServiceSetRobotBaseParameters(base), 30000);
  EXPECT_EQ(service->robotServiceGetRobotBaseParameters(base), 0);
  // Checked at the very end, so one request from the table or from the cache calls is enough to
  // fail. The request log is printed to show which call it was.
  EXPECT_TRUE(sim.requests().empty()) << sim.requests().dump();
}

}  // namespace

#undef INERT

}  // namespace test_service_caches
