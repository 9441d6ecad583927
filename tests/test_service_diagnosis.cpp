// The robot service's diagnosis, tool force sensor and device information,
// against the simulator.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot_service/service_interface.h"
#include "tests/support/service_support.h"

namespace test_service_diagnosis {

namespace ns = vorn_robot_namespace;
using nlohmann::json;

namespace {

using zudiro_test::allBytes;
using zudiro_test::serviceLines;
using zudiro_test::serviceOutput;
using Strings = std::vector<std::string>;

using zudiro_test::kDiagnosisMethods;

// Each helper sets one fixed answer per remote method. A later setAction for the same method
// replaces the earlier one, so a test can install the full set first and then override a single
// answer with an error.
class ServiceDiagnosis : public zudiro_test::LoggedInService {
 protected:
  void answer(const std::string& method, const json& result) {
    sim.setAction(method, {{"result", result}});
  }
  // Covers the six queries of one diagnosis call. 2.5 and 48.125 have exact float representations,
  // so the tests can compare those fields with EXPECT_EQ instead of a tolerance.
  void answerDiagnosis(const char* safety, const char* mode, double temperature = 41.9) {
    answer("rob1.RobotState.getRobotCurrent", 2.5);
    answer("rob1.RobotState.getRobotVoltage", 48.125);
    answer("rob1.RobotState.getControlBoxTemperature", temperature);
    answer("rob1.RobotState.getSafetyModeType", safety);
    answer("rob1.RobotState.isPowerOn", true);
    answer("rob1.RobotState.getRobotModeType", mode);
  }
  // The two joint lists have lengths other than eight on purpose: six firmware versions leave two
  // slots to be filled, and ten hardware versions must be cut.
  void answerDevice(const std::string& type) {
    answer("rob1.RobotConfig.getRobotType", type);
    answer("rob1.RobotConfig.getRobotSubType", "B");
    answer("rob1.RobotState.getJointFirmwareVersions", {101, 102, 103, 104, 105, 106});
    answer("rob1.RobotState.getJointHardwareVersions", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    answer("rob1.RobotState.getToolFirmwareVersion", 20301);
    answer("rob1.RobotState.getToolHardwareVersion", -7);
  }
};

// Running and BackDrive count as active, Idle and PowerOff do not. An unknown text is no error:
// the call still returns 0 and the flags come out as 0.
TEST_F(ServiceDiagnosis, SafetyAndRobotModeTable) {
  const struct {
    const char* safety;
    const char* mode;
    int robotStop, systemStop, active;
  } rows[] = {
      {"RobotEmergencyStop", "Running", 1, 0, 1}, {"SystemEmergencyStop", "BackDrive", 0, 1, 1},
      {"ProtectiveStop", "Idle", 0, 0, 0},        {"Normal", "PowerOff", 0, 0, 0},
      {"Nonsense", "Nonsense", 0, 0, 0},
  };
  for (const auto& r : rows) {
    answerDiagnosis(r.safety, r.mode);
    ns::RobotDiagnosis d;
    // With every byte preset to 0xAB, an expected 0 proves that the call wrote the flag; a skipped
    // flag would read 171.
    std::memset(&d, 0xAB, sizeof d);
    EXPECT_EQ(service->robotServiceGetRobotDiagnosisInfo(d), 0) << r.safety;
    EXPECT_EQ(d.robotEmergencyStop, r.robotStop) << r.safety;
    EXPECT_EQ(d.systemEmergencyStop, r.systemStop) << r.safety;
    EXPECT_EQ(d.armActive, r.active) << r.mode;
  }
}

TEST_F(ServiceDiagnosis, FieldsOrderAndUntouchedBytes) {
  for (double temperature : {41.9, -3.7}) {
    // Drops the requests recorded so far, so that methods() in the second pass lists one diagnosis
    // call and not two. The answers are set after it.
    sim.command({{"cmd", "clear"}});
    answerDiagnosis("Normal", "Running", temperature);
    ns::RobotDiagnosis d;
    std::memset(&d, 0xAB, sizeof d);
    EXPECT_EQ(service->robotServiceGetRobotDiagnosisInfo(d), 0);
    EXPECT_EQ(methods(), kDiagnosisMethods);
    EXPECT_EQ(d.robotCurrent, 2.5f);
    EXPECT_EQ(d.robotVoltage, 48.125f);
    // The value is truncated towards zero and kept in one unsigned byte: 41.9 gives 41, while -3.7
    // gives -3, which is stored as 256 - 3 = 253.
    EXPECT_EQ(d.controlBoxTemperature, temperature > 0 ? 41 : 253);
    EXPECT_EQ(d.armPowerStatus, 1);
    EXPECT_EQ(d.reserved0, 0xAB);
    EXPECT_TRUE(allBytes(d.reserved1, 0xAB));
    EXPECT_TRUE(allBytes(d.reserved2, 0xAB));
    float sentinel;
    std::memset(&sentinel, 0xAB, sizeof sentinel);
    // endSpeed starts at offset 18, which is not a multiple of four, so it is copied to an aligned
    // local before its address is taken. Comparing bytes shows that the call never wrote the
    // field.
    const float endSpeed = d.endSpeed;
    EXPECT_EQ(std::memcmp(&endSpeed, &sentinel, sizeof sentinel), 0);
  }
  // The record is packed: endSpeed at 18 plus four bytes gives 22. Natural float alignment would
  // move it to 20 and change the layout callers rely on.
  EXPECT_EQ(sizeof(ns::RobotDiagnosis), 22u);
  EXPECT_EQ(offsetof(ns::RobotDiagnosis, controlBoxTemperature), 10u);
  EXPECT_EQ(offsetof(ns::RobotDiagnosis, robotEmergencyStop), 13u);
  EXPECT_EQ(offsetof(ns::RobotDiagnosis, armActive), 17u);
  EXPECT_EQ(offsetof(ns::RobotDiagnosis, endSpeed), 18u);
}

TEST_F(ServiceDiagnosis, FailureKeepsTheFieldsWrittenBefore) {
  answerDiagnosis("SystemEmergencyStop", "Running");
  // Must follow answerDiagnosis, which would otherwise put the good isPowerOn answer back.
  sim.setAction("rob1.RobotState.isPowerOn", {{"error", {{"code", -32003}, {"message", "no"}}}});
  ns::RobotDiagnosis d;
  std::memset(&d, 0xAB, sizeof d);
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceGetRobotDiagnosisInfo(d), 10008);
  // The line holds the method name without its prefix, a dash, the code with its own minus sign,
  // and the message.
  EXPECT_EQ(zudiro_test::serviceOutput(testing::internal::GetCapturedStderr()),
            "isPowerOn--32003: no\n");
  EXPECT_EQ(d.robotCurrent, 2.5f);
  EXPECT_EQ(d.robotVoltage, 48.125f);
  EXPECT_EQ(d.controlBoxTemperature, 41);
  EXPECT_EQ(d.robotEmergencyStop, 0);
  EXPECT_EQ(d.systemEmergencyStop, 1);
  EXPECT_EQ(d.armPowerStatus, 0xAB);
  EXPECT_EQ(d.armActive, 0xAB);
  // Fields are written as the answers arrive. isPowerOn is the fifth query, so the four before it
  // have filled their fields and the robot mode is not asked for.
  EXPECT_EQ(sim.requests().size(), 5u);

  // A temperature beyond the 64-bit range is a resolve failure.
  answerDiagnosis("Normal", "Running", 1e300);
  // Refilled so that leftovers of the first call cannot pass for new values. The voltage is read
  // before the temperature and is therefore written, while the temperature byte keeps its filler.
  std::memset(&d, 0xAB, sizeof d);
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceGetRobotDiagnosisInfo(d), 10010);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 1);
  EXPECT_EQ(d.robotVoltage, 48.125f);
  EXPECT_EQ(d.controlBoxTemperature, 0xAB);
}

TEST_F(ServiceDiagnosis, TransportFailureAtTheFirstQueryLeavesTheRecord) {
  sim.setAction("rob1.RobotState.getRobotCurrent", {{"after", "close"}});
  ns::RobotDiagnosis d;
  std::memset(&d, 0xAB, sizeof d);
  testing::internal::CaptureStderr();
  // A lost connection gives 10007, distinct from 10008 for an error answer and 10010 for an answer
  // that cannot be resolved.
  EXPECT_EQ(service->robotServiceGetRobotDiagnosisInfo(d), 10007);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 1);
  EXPECT_TRUE(allBytes(d, 0xAB));
}

TEST_F(ServiceDiagnosis, ForceSensor) {
  answer("rob1.RobotState.getTcpForceSensors", {1.5, -2, 3, 4, 5, 6, 7});
  ns::ForceSensorData f{};
  EXPECT_EQ(service->robotServerGetToolForceSensorData(f), 0);
  EXPECT_EQ(f.sensorData[0], 1.5);
  // Seven values are answered and the first six are used; the extra one is ignored.
  EXPECT_EQ(f.sensorData[5], 6);
  EXPECT_EQ(methods(), Strings{"rob1.RobotState.getTcpForceSensors"});

  answer("rob1.RobotState.getTcpForceSensors", {1, 2, 3, 4, 5});
  std::memset(&f, 0xAB, sizeof f);
  testing::internal::CaptureStderr();
  // Five values are too few. The first elements are not stored either, so the length has to be
  // known before anything is written.
  EXPECT_EQ(service->robotServerGetToolForceSensorData(f), 10010);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 1);
  EXPECT_TRUE(allBytes(f, 0xAB));
}

TEST_F(ServiceDiagnosis, DeviceInformation) {
  answerDevice("vorn_q6");
  ns::RobotDevInfo info;
  std::memset(&info, 0xAB, sizeof info);
  EXPECT_EQ(service->robotServiceGetRobotDevInfoService(info), 0);
  EXPECT_EQ(methods(), (Strings{"rob1.RobotConfig.getRobotType", "rob1.RobotConfig.getRobotSubType",
                                "rob1.RobotState.getJointFirmwareVersions",
                                "rob1.RobotState.getJointHardwareVersions",
                                "rob1.RobotState.getToolFirmwareVersion",
                                "rob1.RobotState.getToolHardwareVersion"}));
  EXPECT_EQ(info.deviceType, 0);
  EXPECT_STREQ(info.robotType, "vorn_q6");
  EXPECT_STREQ(info.robotSubType, "B");
  EXPECT_EQ(info.jointFirmwareVersion[5], 106);
  // Six versions were answered. The two remaining slots are set to 0 and do not keep the 0xAB
  // filler.
  EXPECT_EQ(info.jointFirmwareVersion[6], 0);
  EXPECT_EQ(info.jointFirmwareVersion[7], 0);
  EXPECT_EQ(info.jointHardwareVersion[7], 8);  // eight of ten
  EXPECT_STREQ(info.toolFirmwareVersion, "20301");
  EXPECT_STREQ(info.toolHardwareVersion, "-7");
  EXPECT_EQ(info.robotType[63], '\0');

  // A long text is cut to the field and terminated.
  answerDevice(std::string(200, 'x'));
  std::memset(&info, 0xAB, sizeof info);
  EXPECT_EQ(service->robotServiceGetRobotDevInfoService(info), 0);
  // The field has 64 bytes: 63 of the 200 characters fit and the last byte is the terminator.
  EXPECT_EQ(std::string(info.robotType), std::string(63, 'x'));
  EXPECT_STREQ(info.robotSubType, "B");

  // A failure leaves everything after deviceType as it was.
  sim.setAction("rob1.RobotState.getJointHardwareVersions",
                {{"error", {{"code", -32009}, {"message", "later"}}}});
  std::memset(&info, 0xAB, sizeof info);
  testing::internal::CaptureStderr();
  // The fourth query fails, yet robotType is untouched although its query succeeded. Unlike the
  // diagnosis, this call does not store fields as the answers arrive.
  EXPECT_EQ(service->robotServiceGetRobotDevInfoService(info), 10008);
  EXPECT_EQ(zudiro_test::serviceOutput(testing::internal::GetCapturedStderr()),
            "getJointHardwareVersions--32009: later\n");
  EXPECT_EQ(info.deviceType, 0);
  EXPECT_TRUE(allBytes(info.robotType, 0xAB));
  EXPECT_TRUE(allBytes(info.toolHardwareVersion, 0xAB));

  EXPECT_EQ(sizeof(ns::RobotDevInfo), 228u);
  // The two joint version arrays of eight four-byte integers fill the 64 bytes from 132 to 196.
  EXPECT_EQ(offsetof(ns::RobotDevInfo, jointFirmwareVersion), 132u);
  EXPECT_EQ(offsetof(ns::RobotDevInfo, toolFirmwareVersion), 196u);
}

TEST(ServiceDiagnosisOffline, NeverLoggedIn) {
  ServiceInterface s;
  ns::RobotDiagnosis d;
  std::memset(&d, 0xAB, sizeof d);
  ns::ForceSensorData f{};
  ns::RobotDevInfo info;
  std::memset(&info, 0xAB, sizeof info);
  testing::internal::CaptureStderr();
  EXPECT_EQ(s.robotServiceGetRobotDiagnosisInfo(d), 10004);
  EXPECT_EQ(s.robotServerGetToolForceSensorData(f), 10004);
  EXPECT_EQ(s.robotServiceGetRobotDevInfoService(info), 10004);
  // Each of the three calls reports the missing login with one line of its own.
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 3);
  EXPECT_TRUE(allBytes(d, 0xAB));
  EXPECT_EQ(info.deviceType, 0);  // set before the first query
  EXPECT_TRUE(allBytes(info.robotType, 0xAB));
}

}  // namespace

}  // namespace test_service_diagnosis
