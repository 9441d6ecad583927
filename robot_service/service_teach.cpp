// ServiceInterface: teach (jog) moves, the stops and the control of the
// controller's program.

#include <iostream>
#include <memory>
#include <vector>

#include "common_interface/motion_control.h"
#include "common_interface/runtime_machine.h"
#include "robot_math/robot_math.h"
#include "robot_service/service_frames.h"
#include "robot_service/service_impl.h"

namespace ns = vorn_robot_namespace;
namespace ci = kesh::common_interface;
using kesh::robot_service::poseOf;
using kesh::robot_service::underConvention;

namespace {

constexpr int kJointTeach = 0;
constexpr int kCartesianTeach = 1;
// The duration of a teach speed command; the caller ends it with a stop.
constexpr double kTeachDuration = 100.0;

}  // namespace

int ServiceInterface::robotServiceTeachStart(ns::teach_mode mode, bool direction) {
  return underConvention([&]() -> int {
    Impl& d = *impl_;
    std::vector<double> v(6, 0.0);
    const double s = direction ? 1.0 : -1.0;
    const int m = static_cast<int>(mode);
    if (m >= ns::TeachJoint1 && m <= ns::TeachJoint6) {
      v[m - 1] = s * d.profileJointMaxVelc[m - 1];
      d.teachKind = kJointTeach;
    } else if (m >= ns::TeachMoveX && m <= ns::TeachMoveZ) {
      v[m - 7] = s * d.profileEndMaxLineVelc;
      d.teachKind = kCartesianTeach;
    } else if (m >= ns::TeachRotateX && m <= ns::TeachRotateZ) {
      v[m - 7] = s * d.profileEndMaxAngleVelc;
      d.teachKind = kCartesianTeach;
    }
    // Read once: the conversion and the command follow the same kind even
    // when another thread's teach start changes it meanwhile.
    const int kind = d.teachKind;

    if (kind == kCartesianTeach && d.teachFrame.coordType != ns::BaseFrame) {
      // The velocity is taken as a pose in the teach frame; its base-frame
      // image minus the image of the frame's origin is the base velocity.
      ns::Pos p{};
      ns::Ori q{};
      kesh::robot_service::writePose(v, p, q);
      ns::ToolInEndDesc tool{};
      initToolInEndDescDataType(tool);
      ns::Pos p1{};
      ns::Ori q1{};
      initOriDataType(q1);
      const int rc = userToBaseCoordinate(p, q, d.teachFrame, tool, p1, q1);
      if (rc != ns::ErrCode_Success) {
        std::cerr << "Failed to set teaching coordinate system" << '\n' << std::flush;
        return rc;
      }
      ns::Pos zero{};
      ns::Ori identity{};
      initOriDataType(identity);
      ns::Pos p0{};
      ns::Ori q0{};
      initOriDataType(q0);
      (void)userToBaseCoordinate(zero, identity, d.teachFrame, tool, p0, q0);
      v = kesh::robot_math::pose_sub(poseOf(p1, q1), poseOf(p0, q0));
    }

    auto motion = d.robot().getMotionControl();
    if (kind == kJointTeach) return motion->speedJoint(v, d.profileEndMaxAngleAcc, kTeachDuration);
    return motion->speedLine(v, d.profileEndMaxLineAcc, kTeachDuration);
  });
}

int ServiceInterface::robotServiceTeachStop() {
  return underConvention([&]() -> int {
    Impl& d = *impl_;
    auto motion = d.robot().getMotionControl();
    if (d.teachKind == kJointTeach) return motion->stopJoint(d.profileEndMaxAngleAcc);
    return motion->stopLine(d.profileEndMaxLineAcc, 0.0);
  });
}

namespace {

// A running program (an unknown state decodes as running) is stopped by the
// runner; anything else by stopping the joints.
template <typename ProgramStop>
int stopMotion(ServiceInterface::Impl& d, ProgramStop programStop) {
  return underConvention([&]() -> int {
    auto runtime = d.rpcClient->getRuntimeMachine();
    if (runtime->getStatus() == ci::RuntimeState::Running) return programStop(*runtime);
    return d.robot().getMotionControl()->stopJoint(d.profileEndMaxAngleAcc);
  });
}

}  // namespace

int ServiceInterface::robotMoveStop() {
  return stopMotion(*impl_, [](ci::RuntimeMachine& r) { return r.stop(); });
}

int ServiceInterface::robotMoveFastStop() {
  return stopMotion(*impl_, [](ci::RuntimeMachine& r) { return r.abort(); });
}

int ServiceInterface::rootServiceRobotMoveControl(ns::RobotMoveControlCommand command) {
  return underConvention([&]() -> int {
    switch (command) {
      case ns::MoveControlStop:
        return impl_->rpcClient->getRuntimeMachine()->stop();
      case ns::MoveControlPause:
        return impl_->rpcClient->getRuntimeMachine()->pause();
      case ns::MoveControlResume:
        return impl_->rpcClient->getRuntimeMachine()->resume();
      default:
        return ns::ErrCode_Success;
    }
  });
}
