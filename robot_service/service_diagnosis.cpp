// ServiceInterface: diagnosis, tool force sensor and device information.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common_interface/robot_config.h"
#include "common_interface/robot_state.h"
#include "robot_service/service_impl.h"

namespace ns = vorn_robot_namespace;
namespace ci = kesh::common_interface;
using kesh::robot_service::copyText;
using kesh::robot_service::fieldInteger;
using kesh::robot_service::requireValues;
using kesh::robot_service::underConvention;

namespace {

// Up to N versions; unused entries 0.
template <std::size_t N>
void copyVersions(std::int32_t (&field)[N], const std::vector<int>& versions) {
  // Limits the copy to the field: with N = 6, eight versions give the first six.
  const std::size_t n = std::min(versions.size(), N);
  // Clears first, so that a shorter list leaves no old versions behind: four versions in a field
  // of six end with two zeros.
  std::fill(field, field + N, 0);
  std::copy(versions.begin(), versions.begin() + static_cast<std::ptrdiff_t>(n), field);
}

}  // namespace

// Each value is its own request and is stored as it arrives. The record is therefore no snapshot
// of one moment, and a failure midway leaves the earlier fields new and the later ones as they
// were.
int ServiceInterface::robotServiceGetRobotDiagnosisInfo(ns::RobotDiagnosis& diagnosis) {
  return underConvention([&]() -> int {
    auto& robot = impl_->robot();
    diagnosis.robotCurrent = static_cast<float>(robot.getRobotState()->getRobotCurrent());
    diagnosis.robotVoltage = static_cast<float>(robot.getRobotState()->getRobotVoltage());
    // The field has only eight bits, so the value goes through fieldInteger instead of a plain
    // cast.
    diagnosis.controlBoxTemperature = fieldInteger<std::uint8_t>(
        robot.getRobotState()->getControlBoxTemperature(), "getControlBoxTemperature");
    // Asked once for both flags, so at most one of them can be 1; any other safety mode clears
    // both.
    const ci::SafetyModeType safety = robot.getRobotState()->getSafetyModeType();
    diagnosis.robotEmergencyStop = safety == ci::SafetyModeType::RobotEmergencyStop ? 1 : 0;
    diagnosis.systemEmergencyStop = safety == ci::SafetyModeType::SystemEmergencyStop ? 1 : 0;
    diagnosis.armPowerStatus = robot.getRobotState()->isPowerOn() ? 1 : 0;
    const ci::RobotModeType mode = robot.getRobotState()->getRobotModeType();
    // Power alone is not enough: a powered arm in another mode has armPowerStatus 1 and armActive
    // 0.
    diagnosis.armActive =
        (mode == ci::RobotModeType::BackDrive || mode == ci::RobotModeType::Running) ? 1 : 0;
    return ns::ErrCode_Success;
  });
}

int ServiceInterface::robotServerGetToolForceSensorData(ns::ForceSensorData& data) {
  return underConvention([&]() -> int {
    const auto values = impl_->robot().getRobotState()->getTcpForceSensors();
    // Must come before the copy, which reads six values whatever the length of the vector.
    requireValues(values, 6, "getTcpForceSensors");
    std::copy(values.begin(), values.begin() + 6, data.sensorData);
    return ns::ErrCode_Success;
  });
}

int ServiceInterface::robotServiceGetRobotDevInfoService(ns::RobotDevInfo& info) {
  // Set before the first request, so it is 0 even when the rest fails.
  info.deviceType = 0;
  return underConvention([&]() -> int {
    auto& robot = impl_->robot();
    // All six answers are collected before the first of these fields is written, so an exception
    // on the way leaves them unchanged, unlike in the diagnosis record.
    const std::string type = robot.getRobotConfig()->getRobotType();
    const std::string subType = robot.getRobotConfig()->getRobotSubType();
    const std::vector<int> jointFirmware = robot.getRobotState()->getJointFirmwareVersions();
    const std::vector<int> jointHardware = robot.getRobotState()->getJointHardwareVersions();
    const int toolFirmware = robot.getRobotState()->getToolFirmwareVersion();
    const int toolHardware = robot.getRobotState()->getToolHardwareVersion();
    copyText(info.robotType, type);
    copyText(info.robotSubType, subType);
    copyVersions(info.jointFirmwareVersion, jointFirmware);
    copyVersions(info.jointHardwareVersion, jointHardware);
    // The tool versions are stored as decimal text, while the joint versions stay integers.
    copyText(info.toolFirmwareVersion, std::to_string(toolFirmware));
    copyText(info.toolHardwareVersion, std::to_string(toolHardware));
    return ns::ErrCode_Success;
  });
}
