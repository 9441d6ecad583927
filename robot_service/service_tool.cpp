// ServiceInterface: tool kinematics and dynamics parameters, tool IO and tool
// supply, online modes and the board firmware operations.

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "common_interface/io_control.h"
#include "common_interface/robot_config.h"
#include "common_interface/runtime_machine.h"
#include "robot_service/service_impl.h"

namespace ns = vorn_robot_namespace;
using kesh::robot_service::copyText;
using kesh::robot_service::kUnsupported;
using kesh::robot_service::underConvention;

namespace {

// The controller confirms a new tool offset through its execution status.
constexpr int kTcpOffsetPolls = 7;
// With seven polls the pauses add up to about 35 ms, plus the time of the status calls themselves.
constexpr std::chrono::milliseconds kTcpOffsetPollPause{5};

// Points are numbered from 0, so the valid ones are 0 to 3, and 0 and 1 for the analog inputs.
constexpr int kToolDigitalPoints = 4;
constexpr int kToolAnalogInputs = 2;
// Names of the tool digital points are this prefix and the point's number.
constexpr const char* kToolDigitalPrefix = "T_DI/O_0";
constexpr const char* kToolAnalogPrefix = "T_AI_0";
// The digital prefix has eight characters and the number adds one: "T_DI/O_03" has nine. Reading
// from index 7 takes "03", which parses as 3. A change to the prefix has to be carried over to
// both constants.
constexpr std::size_t kToolReadNameLength = 9;
constexpr std::size_t kToolReadNumberAt = 7;

// The 0 covers OUT_0V as well as values outside the enumeration, so an unknown type asks for no
// voltage.
int supplyVolts(ns::ToolPowerType type) {
  switch (type) {
    case ns::OUT_12V:
      return 12;
    case ns::OUT_24V:
      return 24;
    default:
      return 0;
  }
}

// The online-mode flags are board inputs, read by name; a failed read or a
// point that reads nothing gives false.
bool boardFlag(ServiceInterface& service, const char* name) {
  double value = 0.0;
  (void)service.robotServiceGetBoardIOStatus(ns::RobotBoardConfigurableDI, std::string(name),
                                             value);
  // The point is digital but arrives as a double, so the middle between 0.0 and 1.0 decides.
  return value > 0.5;
}

}  // namespace

// ---- tool parameters ---------------------------------------------------------------

int ServiceInterface::robotServiceSetToolKinematicsParam(const ns::ToolInEndDesc& tool) {
  // The tool holds its orientation as a quaternion while the controller's offset wants roll, pitch
  // and yaw, hence the conversion before the request.
  ns::Rpy rpy{};
  (void)quaternionToRPY(tool.orientation, rpy);
  return underConvention([&]() -> int {
    (void)impl_->robot().getRobotConfig()->setTcpOffset(
        {tool.position.x, tool.position.y, tool.position.z, rpy.rx, rpy.ry, rpy.rz});
    // Stored once the request has returned without an exception. The cache therefore holds the new
    // tool even when the confirmation below does not come in time.
    impl_->toolKinematicsCache = tool;
    auto runtime = impl_->rpcClient->getRuntimeMachine();
    // Success needs both the name setTcpOffset and the state FINISHED in one reading; another
    // command's status or an unfinished offset costs one poll. After seven misses the result is
    // -1, which does not prove that the offset was refused.
    for (int poll = 0; poll < kTcpOffsetPolls; ++poll) {
      const auto status = runtime->getExecutionStatus();
      if (std::get<0>(status) == "setTcpOffset" && std::get<1>(status) == "FINISHED") {
        return ns::ErrCode_Success;
      }
      // The controller's pace: it applies the offset asynchronously and
      // offers no event to wait on.
      std::this_thread::sleep_for(kTcpOffsetPollPause);
    }
    return -1;
  });
}

// Six zeros make the tool centre point coincide with the flange. The controller's answer is
// returned at once, without the polling of the setter above.
int ServiceInterface::robotServiceSetNoneToolKinematicsParam() {
  return underConvention([&]() -> int {
    return impl_->robot().getRobotConfig()->setTcpOffset(std::vector<double>(6, 0.0));
  });
}

// Unlike the kinematics setter, this one fills its cache before the request, so the new load stays
// there even when the request fails.
int ServiceInterface::robotServiceSetToolDynamicsParam(const ns::ToolDynamicsParam& load) {
  impl_->toolDynamicsCache = load;
  return underConvention([&]() -> int {
    // The inertia is passed as a vector built from the first six components, in their stored
    // order.
    const double* c = load.inertia.components;
    return impl_->robot().getRobotConfig()->setToolInertial(
        load.payload, {load.positionX, load.positionY, load.positionZ},
        std::vector<double>(c, c + 6));
  });
}

// Clears payload, centre of gravity and inertia together. The vectors keep the lengths 3 and 6
// that the setter above uses.
int ServiceInterface::robotServiceSetNoneToolDynamicsParam() {
  return underConvention([&]() -> int {
    return impl_->robot().getRobotConfig()->setToolInertial(0.0, std::vector<double>(3, 0.0),
                                                            std::vector<double>(6, 0.0));
  });
}

// ---- tool IO ---------------------------------------------------------------------------

int ServiceInterface::robotServiceSetToolDOStatus(ns::ToolDigitalIOAddr point,
                                                  ns::IO_STATUS status) {
  return underConvention([&]() -> int {
    return impl_->robot().getIoControl()->setToolDigitalOutput(point, status == 0);
  });
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the installed header's signature
int ServiceInterface::robotServiceSetToolDOStatus(std::string name, ns::IO_STATUS status) {
  int point = 0;  // an unknown name writes point 0
  for (int p = 0; p < kToolDigitalPoints; ++p) {
    // The whole name has to match, so "T_DI/O_02" gives point 2.
    if (name == kToolDigitalPrefix + std::to_string(p)) {
      point = p;
      break;
    }
  }
  // The cast selects the overload that takes a point, which makes the actual request.
  return robotServiceSetToolDOStatus(static_cast<ns::ToolDigitalIOAddr>(point), status);
}

int ServiceInterface::robotServiceSetToolDigitalIOType(ns::ToolDigitalIOAddr point,
                                                       ns::ToolIOType direction) {
  // A direction of 0 makes the point an input and any other value an output. The answer is
  // dropped, so a refusal is not visible in the result.
  return underConvention([&]() -> int {
    (void)impl_->robot().getIoControl()->setToolIoInput(point, direction == 0);
    return ns::ErrCode_Success;
  });
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the installed header's signature
int ServiceInterface::robotServiceGetToolIoStatus(std::string name, double& value) {
  // The exact length keeps the read position below inside the string. An empty or shorter name
  // ends here, before the controller is asked.
  if (name.size() != kToolReadNameLength) return ns::ErrCode_ParamError;
  // Two characters at most: strtol's result fits an int.
  const int point = static_cast<int>(std::strtol(name.c_str() + kToolReadNumberAt, nullptr, 10));
  return underConvention([&]() -> int {
    value = impl_->robot().getIoControl()->getToolDigitalInput(point) ? 1.0 : 0.0;
    return ns::ErrCode_Success;
  });
}

// Entries are appended and the list is not cleared, so a caller who reuses a list keeps the old
// entries in front. If a direction read throws midway, the points already added stay.
int ServiceInterface::robotServiceGetAllToolDigitalIOStatus(std::vector<ns::RobotIoDesc>& list) {
  return underConvention([&]() -> int {
    for (int p = 0; p < kToolDigitalPoints; ++p) {
      const bool input = impl_->robot().getIoControl()->isToolIoInput(p);
      ns::RobotIoDesc entry{};  // label all zero
      entry.type = input ? ns::RobotToolDI : ns::RobotToolDO;
      // Builds the very form that robotServiceGetToolIoStatus parses, so the name serves both as
      // the label and as the key for the read below.
      const std::string name = kToolDigitalPrefix + std::to_string(p);
      copyText(entry.name, name);
      entry.address = p;
      entry.value = 0.0;
      // Its answer is not looked at: a failed read prints and keeps 0.0.
      (void)robotServiceGetToolIoStatus(name, entry.value);
      list.push_back(entry);
    }
    return ns::ErrCode_Success;
  });
}

// Appends like the digital list. The value is read before the entry is added, so an input whose
// read throws leaves no entry, while the one before it remains.
int ServiceInterface::robotServiceGetAllToolAIStatus(std::vector<ns::RobotIoDesc>& list) {
  return underConvention([&]() -> int {
    for (int i = 0; i < kToolAnalogInputs; ++i) {
      ns::RobotIoDesc entry{};
      entry.type = ns::RobotToolAI;
      copyText(entry.name, kToolAnalogPrefix + std::to_string(i));
      entry.address = i;
      entry.value = impl_->robot().getIoControl()->getToolAnalogInput(i);
      list.push_back(entry);
    }
    return ns::ErrCode_Success;
  });
}

// ---- tool supply -----------------------------------------------------------------------

int ServiceInterface::robotServiceGetToolPowerVoltageStatus(double& volts) {
  // Gives the supply setting as a number, so a setting of 24 arrives as 24.0. The type getter
  // below maps the same setting to an enumerator.
  return underConvention([&]() -> int {
    volts = impl_->robot().getIoControl()->getToolVoltageOutputDomain();
    return ns::ErrCode_Success;
  });
}

// Only exactly 12 and 24 are recognised; any other setting is reported as OUT_0V.
int ServiceInterface::robotServiceGetToolPowerVoltageType(ns::ToolPowerType& type) {
  return underConvention([&]() -> int {
    switch (impl_->robot().getIoControl()->getToolVoltageOutputDomain()) {
      case 12:
        type = ns::OUT_12V;
        break;
      case 24:
        type = ns::OUT_24V;
        break;
      default:
        type = ns::OUT_0V;
        break;
    }
    return ns::ErrCode_Success;
  });
}

// supplyVolts turns the enumerator into plain volts, the reverse of the mapping in the type
// getter.
int ServiceInterface::robotServiceSetToolPowerVoltageType(ns::ToolPowerType type) {
  return underConvention([&]() -> int {
    return impl_->robot().getIoControl()->setToolVoltageOutputDomain(supplyVolts(type));
  });
}

int ServiceInterface::robotServiceSetToolPowerTypeAndDigitalIOType(ns::ToolPowerType type,
                                                                   ns::ToolIOType d0,
                                                                   ns::ToolIOType d1,
                                                                   ns::ToolIOType d2,
                                                                   ns::ToolIOType d3) {
  // Each step reports its own failure; none stops the next.
  (void)robotServiceSetToolPowerVoltageType(type);
  (void)robotServiceSetToolDigitalIOType(ns::TOOL_DIGITAL_IO_0, d0);
  (void)robotServiceSetToolDigitalIOType(ns::TOOL_DIGITAL_IO_1, d1);
  (void)robotServiceSetToolDigitalIOType(ns::TOOL_DIGITAL_IO_2, d2);
  (void)robotServiceSetToolDigitalIOType(ns::TOOL_DIGITAL_IO_3, d3);
  // The result is the same however the five requests went, so it tells nothing about them. The
  // requests have gone out all the same.
  return kUnsupported;
}

// ---- online modes and board firmware -------------------------------------------------

int ServiceInterface::robotServiceIsOnlineMode(bool& on) {
  // The result is success even when the read failed, so a caller cannot tell a failed read from a
  // flag that is off.
  on = boardFlag(*this, "CI00");
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceIsOnlineMasterMode(bool& on) {
  on = boardFlag(*this, "CI01");
  return ns::ErrCode_Success;
}

// This query sends the same empty firmware request as the update below, so it is not a purely
// local lookup. Any non-zero answer gives true.
int ServiceInterface::robotServiceGetBoardFirmwareUpdateResultService(bool& result) {
  return underConvention([&]() -> int {
    result = impl_->robot().getRobotConfig()->firmwareUpdate("") != 0;
    return ns::ErrCode_Success;
  });
}

// The parameters are unnamed because none is used: whatever the command, data or length, the same
// request goes out.
int ServiceInterface::robotServiceUpdateRobotBoardFirmware(ns::update_board_firmware_cmd,
                                                           const void*, unsigned short) {
  // The controller takes the image through its own channel: only the request
  // goes out, with an empty text.
  return underConvention(
      [&]() -> int { return impl_->robot().getRobotConfig()->firmwareUpdate(""); });
}
