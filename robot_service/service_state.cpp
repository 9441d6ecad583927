// ServiceInterface: program-runner control and state, arm presence, work mode
// and collision class.

#include "common_interface/robot_config.h"
#include "common_interface/robot_manage.h"
#include "common_interface/robot_state.h"
#include "common_interface/runtime_machine.h"
#include "robot_service/service_impl.h"

namespace ns = vorn_robot_namespace;
namespace ci = kesh::common_interface;
using kesh::robot_service::underConvention;

// 0 starts the program and 1 stops it. Other values give -1 before the controller is contacted,
// and otherwise the runner's own answer is returned.
int ServiceInterface::robotServiceSetRobotPelkStop(unsigned char command) {
  if (command != 0 && command != 1) return -1;
  return underConvention([&]() -> int {
    auto runtime = impl_->rpcClient->getRuntimeMachine();
    return command == 0 ? runtime->start() : runtime->stop();
  });
}

// The codes differ from the stop call's: 0 is refused here, although it is a valid command there.
int ServiceInterface::robotServiceSetRobotPelkPause(unsigned char command) {
  // The C layer passes 1 to pause and 2 to continue.
  if (command != 1 && command != 2) return -1;
  return underConvention([&]() -> int {
    auto runtime = impl_->rpcClient->getRuntimeMachine();
    return command == 1 ? runtime->pause() : runtime->resume();
  });
}

// Folds the runner's states into three. If the status read throws, state keeps the caller's value.
int ServiceInterface::robotServiceGetRobotCurrentState(ns::RobotState& state) {
  return underConvention([&]() -> int {
    // States in transition are sorted one by one: Stopping already counts as paused and Aborting
    // as stopped, while Pausing still counts as running until Paused is reached.
    switch (impl_->rpcClient->getRuntimeMachine()->getStatus()) {
      case ci::RuntimeState::Paused:
      case ci::RuntimeState::Stopping:
        state = ns::RobotPaused;
        break;
      case ci::RuntimeState::Stopped:
      case ci::RuntimeState::Aborting:
        state = ns::RobotStopped;
        break;
      default:  // Running, Retracting, Pausing, Stepping
        state = ns::RobotRunning;
        break;
    }
    return ns::ErrCode_Success;
  });
}

// Every mode type except Disconnected counts as present, so true does not say that the arm is
// ready to move.
int ServiceInterface::robotServiceGetIsRealRobotExist(bool& exists) {
  return underConvention([&]() -> int {
    exists = impl_->robot().getRobotState()->getRobotModeType() != ci::RobotModeType::Disconnected;
    return ns::ErrCode_Success;
  });
}

// Passes the controller's answer through, so a refused unlock reaches the caller as its code.
int ServiceInterface::robotServiceCollisionRecover() {
  return underConvention(
      [&]() -> int { return impl_->robot().getRobotManage()->setUnlockProtectiveStop(); });
}

// The level is remembered before the request, so it stays in collisionClass even when the request
// throws. The next successful read replaces it.
int ServiceInterface::robotServiceSetRobotCollisionClass(int level) {
  impl_->collisionClass = level;
  return underConvention([&]() -> int {
    (void)impl_->robot().getRobotConfig()->setCollisionLevel(level);
    return ns::ErrCode_Success;
  });
}

// The controller's level overwrites the remembered one, so both agree afterwards. If the read
// throws, neither collisionClass nor level changes.
int ServiceInterface::robotServiceGetRobotCollisionCurrentService(int& level) {
  return underConvention([&]() -> int {
    impl_->collisionClass = impl_->robot().getRobotConfig()->getCollisionLevel();
    level = impl_->collisionClass;
    return ns::ErrCode_Success;
  });
}

// A mode other than the two known ones is ignored with success and nothing is sent. Otherwise
// simulation is switched on for the simulator and off for the real robot.
int ServiceInterface::robotServiceSetRobotWorkMode(ns::RobotWorkMode mode) {
  if (mode != ns::RobotModeSimulator && mode != ns::RobotModeReal) return ns::ErrCode_Success;
  return underConvention([&]() -> int {
    (void)impl_->robot().getRobotManage()->setSim(mode == ns::RobotModeSimulator);
    return ns::ErrCode_Success;
  });
}

// The controller knows only simulation on or off, so the result is one of the two modes that the
// setter acts on.
int ServiceInterface::robotServiceGetRobotWorkMode(ns::RobotWorkMode& mode) {
  return underConvention([&]() -> int {
    mode = impl_->robot().getRobotManage()->isSimulationEnabled() ? ns::RobotModeSimulator
                                                                  : ns::RobotModeReal;
    return ns::ErrCode_Success;
  });
}
