// ServiceInterface: brake release, power, start-up, shutdown, the power-on
// handshake and the whole-robot control commands.

#include <chrono>
#include <iostream>
#include <thread>

#include "common_interface/force_control.h"
#include "common_interface/robot_manage.h"
#include "common_interface/robot_state.h"
#include "common_interface/runtime_machine.h"
#include "robot_service/service_impl.h"

namespace ns = vorn_robot_namespace;
namespace ci = kesh::common_interface;
using kesh::robot_service::underConvention;

namespace {

// The controller offers no notification of a mode change: the waits poll,
// bounded by a count of polls.
constexpr int kStartupPolls = 5000;
constexpr int kShutdownPolls = 10000;
constexpr auto kPollPause = std::chrono::milliseconds(1);
constexpr int kHandshakeAttempts = 10;
constexpr auto kHandshakePause = std::chrono::seconds(1);

void say(const char* text) { std::cout << text << '\n' << std::flush; }

// Polls the robot mode up to `polls` times, pausing after each other mode.
bool waitForMode(ci::RobotState& state, ci::RobotModeType wanted, int polls) {
  for (int i = 0; i < polls; ++i) {
    if (state.getRobotModeType() == wanted) return true;
    std::this_thread::sleep_for(kPollPause);
  }
  return false;
}

// Writes the start-up's report of the final mode: a state for the modes
// that have one, a line on standard output for the others.
void reportMode(ci::RobotModeType mode, ns::ROBOT_SERVICE_STATE& state) {
  switch (mode) {
    case ci::RobotModeType::Idle:
      state = ns::ServiceStateIdle;
      break;
    case ci::RobotModeType::Booting:
      state = ns::ServiceStateBooting;
      break;
    case ci::RobotModeType::Running:
      state = ns::ServiceStateRunning;
      break;
    case ci::RobotModeType::PowerOff:
      state = ns::ServiceStatePowerOff;
      break;
    case ci::RobotModeType::NoController:
      state = ns::ServiceStateNoController;
      break;
    case ci::RobotModeType::Disconnected:
      say("Robot mode is disconnected");
      break;
    case ci::RobotModeType::ConfirmSafety:
      say("Robot mode is ConfirmSafety");
      break;
    case ci::RobotModeType::PowerOn:
      say("Robot mode is PowerOn");
      break;
    case ci::RobotModeType::BrakeReleasing:
      say("Robot mode is BrakeReleasing");
      break;
    case ci::RobotModeType::BackDrive:
      say("Robot mode is BackDrive");
      break;
    case ci::RobotModeType::Maintaince:
      say("Robot mode is Maintaince");
      break;
    case ci::RobotModeType::Error:
      say("Robot mode is error");
      break;
    default:  // no such mode: nothing to report
      break;
  }
}

}  // namespace

int ServiceInterface::robotServiceReleaseBrake() {
  return underConvention([&]() -> int { return impl_->robot().getRobotManage()->startup(); });
}

int ServiceInterface::robotServicePowerControl(bool powerOn) {
  return underConvention([&]() -> int {
    auto manage = impl_->robot().getRobotManage();
    return powerOn ? manage->poweron() : manage->poweroff();
  });
}

int ServiceInterface::rootServiceRobotStartup(const ns::ToolDynamicsParam& load,
                                              unsigned char collisionClass, bool flag1, bool flag2,
                                              int boardMaxAcc, ns::ROBOT_SERVICE_STATE& state,
                                              bool /*unused*/) {
  return underConvention([&]() -> int {
    Impl& d = *impl_;
    (void)robotServicePowerControl(true);
    int r = robotServiceReleaseBrake();
    // The mode is polled only once the brake came off.
    if (r != ns::ErrCode_Success ||
        !waitForMode(*d.robot().getRobotState(), ci::RobotModeType::Running, kStartupPolls)) {
      r = ns::ErrCode_Failed;
    }
    // The arm is configured even when it did not come up.
    (void)robotServiceSetToolDynamicsParam(load);
    (void)robotServiceSetRobotCollisionClass(static_cast<int>(collisionClass));
    d.startupFlag1 = flag1;
    d.startupFlag2 = flag2;
    d.boardMaxAcc = boardMaxAcc;
    (void)robotServiceInitGlobalMoveProfile();
    reportMode(d.robot().getRobotState()->getRobotModeType(), state);
    return r;
  });
}

int ServiceInterface::robotServiceRobotShutdown(bool wait) {
  return underConvention([&]() -> int {
    Impl& d = *impl_;
    (void)d.rpcClient->getRuntimeMachine()->stop();
    (void)d.robot().getRobotManage()->poweroff();
    if (wait) {
      // Powered off or not, the shutdown has done its part.
      (void)waitForMode(*d.robot().getRobotState(), ci::RobotModeType::PowerOff, kShutdownPolls);
    }
    return ns::ErrCode_Success;
  });
}

int ServiceInterface::robotServiceRobotHandShake(bool report) {
  return underConvention([&]() -> int {
    Impl& d = *impl_;
    auto manage = d.robot().getRobotManage();
    auto robotState = d.robot().getRobotState();
    int r = manage->poweron();
    for (int attempt = 0; attempt < kHandshakeAttempts; ++attempt) {
      if (!report) {
        if (r == ns::ErrCode_Success && robotState->getRobotModeType() == ci::RobotModeType::Idle) {
          (void)manage->startup();
          return ns::ErrCode_Success;
        }
      } else if (r != ns::ErrCode_Success ||
                 robotState->getRobotModeType() != ci::RobotModeType::Idle) {
        say("Robot power on failed!");
      } else {
        say("power on success!");
        r = manage->startup();
        if (r == ns::ErrCode_Success) {
          say("Robot start up success!");
          return ns::ErrCode_Success;
        }
        say("Robot start up failed!");
      }
      std::this_thread::sleep_for(kHandshakePause);
    }
    return r;
  });
}

int ServiceInterface::rootServiceRobotControl(ns::RobotControlCommand command) {
  // Compared as unsigned: every negative command is out of range too.
  if (static_cast<unsigned>(command) > static_cast<unsigned>(ns::ControlReserved15)) return -1;
  return underConvention([&]() -> int {
    Impl& d = *impl_;
    switch (command) {
      case ns::ControlReleaseBrake:
        (void)robotServiceReleaseBrake();
        break;
      case ns::ControlPowerOff:
        (void)d.robot().getRobotManage()->poweroff();
        break;
      case ns::ControlForceControlDisable:
        (void)d.robot().getForceControl()->fcDisable();
        break;
      case ns::ControlForceControlEnable:
        (void)d.robot().getForceControl()->fcEnable();
        break;
      case ns::ControlStartupFlag1On:
        d.startupFlag1 = true;
        break;
      case ns::ControlStartupFlag1Off:
        d.startupFlag1 = false;
        break;
      case ns::ControlStartupFlag2On:
        d.startupFlag2 = true;
        break;
      case ns::ControlStartupFlag2Off:
        d.startupFlag2 = false;
        break;
      default:  // reserved commands
        break;
    }
    return ns::ErrCode_Success;
  });
}
