// ServiceInterface: safety configuration and the regulate-speed mode.

#include <cmath>
#include <cstring>

#include "common_interface/motion_control.h"
#include "common_interface/robot_config.h"
#include "common_interface/robot_manage.h"
#include "common_interface/robot_state.h"
#include "common_interface/safety_parameters.h"
#include "robot_service/service_impl.h"

namespace ns = vorn_robot_namespace;
namespace ci = kesh::common_interface;
using kesh::robot_service::requireValues;
using kesh::robot_service::underConvention;

namespace {

// The controller's safety parameters for a service safety configuration:
// the limits fill the first parameter set, everything else stays zero.
ci::RobotSafetyParameterRange safetyParameters(const ns::RobotSafetyConfig& config) {
  // The empty braces value-initialise the struct, and that is what gives the fields not written
  // below their zero.
  ci::RobotSafetyParameterRange parameters{};
  auto& limits = parameters.params[0];
  // The limits are only cast to float: no unit is converted and no range is checked, so a
  // powerLimit of 300 goes out as 300.0f.
  limits.power = static_cast<float>(config.powerLimit);
  limits.momentum = static_cast<float>(config.momentumLimit);
  limits.tcp_speed = static_cast<float>(config.tcpSpeedLimit);
  limits.tcp_force = static_cast<float>(config.tcpForceLimit);
  // The list starts empty, so pushing gives one entry per configured joint limit, in joint order.
  // The reserve only saves reallocations.
  limits.qdmax.reserve(6);
  for (std::uint16_t limit : config.jointSpeedLimit)
    limits.qdmax.push_back(static_cast<float>(limit));
  return parameters;
}

ci::OperationalModeType operationalMode(std::uint8_t mode) {
  switch (mode) {
    case 0:
      return ci::OperationalModeType::Disabled;
    case 2:
      return ci::OperationalModeType::Manual;
    default:  // 1 and every value without a meaning
      return ci::OperationalModeType::Automatic;
  }
}

}  // namespace

// Both answers are dropped, so success means the two requests were made in this order, not that
// the controller accepted them.
int ServiceInterface::robotServiceSetRobotSafetyConfig(const ns::RobotSafetyConfig& config) {
  return underConvention([&]() -> int {
    auto& robot = impl_->robot();
    (void)robot.getRobotConfig()->confirmSafetyParameters(safetyParameters(config));
    (void)robot.getRobotManage()->setOperationalMode(operationalMode(config.operationalMode));
    return ns::ErrCode_Success;
  });
}

// Nothing is sent here. The values stay in the service until robotServiceEnableRegulateSpeedMode
// reads the reference speed, so this has to be called before enabling.
int ServiceInterface::robotServiceSetRegulateSpeedModeParam(
    const ns::RegulateSpeedModeParamConfig_t& param) {
  std::memcpy(&impl_->regulateSpeedParam, &param, sizeof param);
  return ns::ErrCode_Success;
}

// Gives back what was last stored, without asking the controller.
int ServiceInterface::robotServiceGetRegulateSpeedModeParam(
    ns::RegulateSpeedModeParamConfig_t& param) {
  std::memcpy(&param, &impl_->regulateSpeedParam, sizeof param);
  return ns::ErrCode_Success;
}

// Turns the first joint's present speed into a fraction of the stored reference: 0.5 against a
// reference of 2.0 sets 0.25.
int ServiceInterface::robotServiceEnableRegulateSpeedMode(bool enable) {
  if (!enable) return ns::ErrCode_Success;
  return underConvention([&]() -> int {
    auto& robot = impl_->robot();
    const auto speeds = robot.getRobotState()->getJointSpeeds();
    requireValues(speeds, 1, "getJointSpeeds");
    const double speed = speeds[0];
    const double reference = impl_->regulateSpeedParam.referenceSpeed;
    // Above the reference the fraction would exceed 1: a speed of 3.0 against 2.0 is refused
    // before the division.
    if (speed > reference) return ns::ErrCode_ParamError;
    // A zero reference (the value before the first set) gives an infinite or
    // undefined fraction, which would travel as null.
    const double fraction = speed / reference;
    // A joint at rest with a zero reference passes the comparison above, since 0 > 0 is false, and
    // yields NaN here. A positive speed was already refused there.
    if (!std::isfinite(fraction)) return ns::ErrCode_ParamError;
    (void)robot.getMotionControl()->setSpeedFraction(fraction);
    return ns::ErrCode_Success;
  });
}
