// ServiceInterface: joint and line moves, the relative offset, the arrival
// waits and the follow-mode joint move; the shared steps live on Impl so the
// other moves of the service reuse them.

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "common_interface/motion_control.h"
#include "common_interface/robot_algorithm.h"
#include "common_interface/robot_state.h"
#include "robot_math/robot_math.h"
#include "robot_service/service_frames.h"
#include "robot_service/service_impl.h"

namespace ns = vorn_robot_namespace;
using kesh::robot_service::requireValues;
using kesh::robot_service::underConvention;

namespace {

using Clock = std::chrono::steady_clock;

// Together with kExecIdStartPolls this gives a motion 4 x 50 = 200 ms to show its id before
// waitArrival stops expecting one.
constexpr auto kExecIdPoll = std::chrono::milliseconds(50);
constexpr auto kJointPoll = std::chrono::milliseconds(1);
constexpr int kExecIdStartPolls = 4;
constexpr int kInverseKinematicsAttempts = 12;
// Compared with the vectorDistance of whole joint vectors, not with the error of a single joint.
constexpr double kJointsReached = 0.0001;
// Measured between two successive polls, so it belongs to kJointPoll: with another polling
// interval the same joint speed gives another distance per step.
constexpr double kJointsStill = 1e-6;

// std::this_thread::sleep_for resumes after a signal until the full time
// has passed.
void pause(std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }

// Position followed by the roll, pitch and yaw of the orientation.
std::vector<double> offsetPose(const double (&position)[3], const ns::Ori& orientation) {
  return kesh::robot_service::poseOf(ns::Pos{position[0], position[1], position[2]}, orientation);
}

// Reads six doubles through q without a check, so the callers must pass a pointer to at least that
// many.
std::vector<double> sixJoints(const double* q) { return std::vector<double>(q, q + 6); }

// The waypoint of the joint-angle forms: only its joints are read.
ns::wayPoint_S wayPointOf(const double* q) {
  ns::wayPoint_S wp{};
  for (int i = 0; i < 6; ++i) wp.jointAngles[i] = q[i];
  return wp;
}

void widen(const float (&in)[3], double (&out)[3]) {
  for (int i = 0; i < 3; ++i) out[i] = static_cast<double>(in[i]);
}

// userOffsetToBaseOffset of a profile's relative offset and frame.
std::vector<double> profileOffset(ServiceInterface::Impl& d, const ns::MoveProfile_t& profile) {
  // The profile holds its offset in single precision, while the pose functions here work on
  // doubles.
  double position[3];
  widen(profile.relativeMove.offsetPosition, position);
  return d.userOffsetToBaseOffset(position, profile.relativeMove.offsetOrientation,
                                  profile.relativeFrame.calibrationMethod,
                                  profile.relativeFrame.pointJointAngles);
}

}  // namespace

// Atomic and shared by all instances. waitUntilJointsReached loads it anew while it checks for
// standstill, so a new limit also reaches a wait that is already running.
std::atomic<long long> ServiceInterface::Impl::jointStallLimitMs{
    ServiceInterface::Impl::kJointStallLimitMs};

// ---- shared steps -------------------------------------------------------------------

bool ServiceInterface::Impl::forwardPose(const std::vector<double>& q, std::vector<double>& pose) {
  // The status is tested before pose is assigned, so on a false answer the caller's vector keeps
  // what it had.
  auto fk = robot().getRobotAlgorithm()->forwardKinematics(q);
  if (std::get<1>(fk) != 0) return false;
  requireValues(std::get<0>(fk), 6, "forwardKinematics");
  pose = std::move(std::get<0>(fk));
  return true;
}

// Hands back the answer of moveLine as it is; sendLineMove reduces it to success or
// ErrCode_Failed. The limits and the blend radius come from the stored profile, so they must be
// set before the call.
int ServiceInterface::Impl::lineMoveAnswer(const std::vector<double>& pose) {
  return robot().getMotionControl()->moveLine(pose, profileEndMaxLineAcc, profileEndMaxLineVelc,
                                              static_cast<double>(profileBlendRadius), 0.0);
}

int ServiceInterface::Impl::sendLineMove(const std::vector<double>& pose) {
  return lineMoveAnswer(pose) == 0 ? ns::ErrCode_Success : ns::ErrCode_Failed;
}

int ServiceInterface::Impl::sendJointMove(const std::vector<double>& q) {
  // Element 0 of the stored joint limits serves for the whole move; the other five elements are
  // not read here.
  const int rc =
      robot().getMotionControl()->moveJoint(q, profileJointMaxVelc[0], profileJointMaxAcc[0],
                                            static_cast<double>(profileBlendRadius), 0.0);
  return rc == 0 ? ns::ErrCode_Success : ns::ErrCode_Failed;
}

std::vector<double> ServiceInterface::Impl::userOffsetToBaseOffset(const double (&position)[3],
                                                                   const ns::Ori& orientation,
                                                                   int calibrationMethod,
                                                                   const double (&points)[3][6]) {
  // A frame that cannot be computed leaves F the zero pose: the offset then
  // stays as given.
  std::vector<double> frame(6, 0.0);
  kesh::robot_service::calculateFeaturePoseFromJoints(*this, calibrationMethod, points, frame);
  const std::vector<double> offset = offsetPose(position, orientation);
  namespace rm = kesh::robot_math;
  return rm::pose_trans(rm::pose_trans(frame, offset), rm::pose_inverse(frame));
}

// Replaces q by the joints of the shifted pose: forward kinematics, offset, inverse kinematics.
// With the offset disabled, or on an error answer, q stays as the caller passed it.
int ServiceInterface::Impl::applyRelativeOffset(std::vector<double>& q) {
  if (!relativeMove.enable) return ns::ErrCode_Success;
  double position[3];
  widen(relativeMove.offsetPosition, position);
  const std::vector<double> offset =
      relativeFrame.coordType == ns::UserFrame
          ? userOffsetToBaseOffset(position, relativeMove.offsetOrientation,
                                   relativeFrame.calibrationMethod, relativeFrame.pointJointAngles)
          : offsetPose(position, relativeMove.offsetOrientation);
  std::vector<double> target;
  if (!forwardPose(q, target)) return ns::ErrCode_FkFailed;
  auto& r = robot();
  namespace rm = kesh::robot_math;
  // The side of the product decides whose axes count. On the right the offset follows the tool, on
  // the left the base. For a tool turned 90 degrees about z, an x offset of 0.1 moves along base y
  // in the first case and along base x in the second.
  const std::vector<double> pose = relativeFrame.coordType == ns::EndFrame
                                       ? rm::pose_trans(target, offset)
                                       : rm::pose_trans(offset, target);
  // The solver gets the measured joints, not q, so the result can depend on where the arm stands
  // at the time of the call.
  const auto current = r.getRobotState()->getJointPositions();
  const auto ik = r.getRobotAlgorithm()->inverseKinematics(current, pose);
  if (std::get<1>(ik) != 0) return Impl::kRelativeIkFailed;
  const auto& joints = std::get<0>(ik);
  requireValues(joints, 6, "inverseKinematics");
  q.assign(joints.begin(), joints.begin() + 6);
  return ns::ErrCode_Success;
}

// Waits in two phases: first for an execution id to appear, then for that id to change or vanish.
// The length of the second phase has no limit of its own.
int ServiceInterface::Impl::waitArrival() {
  // Cleared first, so that an event from an earlier motion does not end this wait.
  callbacks->eventFlag.store(0);
  auto& motion = *robot().getMotionControl();
  for (int poll = 0; poll < kExecIdStartPolls; ++poll) {
    if (motion.getExecId() != -1) break;
    const int flag = callbacks->eventFlag.load();
    // An event during the start phase ends the wait, and its code becomes the answer. The second
    // loop does not look at the flag.
    if (flag != 0) return flag;
    pause(kExecIdPoll);
  }
  // If no id came up within the start phase, reference is -1 and the loop below answers success in
  // its first round.
  const int reference = motion.getExecId();
  for (;;) {
    const int id = motion.getExecId();
    // An id going from 7 to 8 means the next motion has taken over; -1 means that nothing is
    // executing. Both count as the end of the awaited motion.
    if (id != reference || id == -1) return ns::ErrCode_Success;
    pause(kExecIdPoll);
  }
}

// Polls the measured joints against the target and keeps the previous sample, which lets it tell a
// moving arm from one that has stopped elsewhere.
int ServiceInterface::Impl::waitUntilJointsReached(const std::vector<double>& target) {
  auto& state = *robot().getRobotState();
  std::vector<double> previous;
  auto stillSince = Clock::now();
  for (;;) {
    std::vector<double> q = state.getJointPositions();
    if (q.size() != target.size()) return ns::ErrCode_Success;
    if (q.empty()) return ns::ErrCode_Success;
    const double d = ServiceInterface::vectorDistance(q, target);
    if (d < kJointsReached) return ns::ErrCode_Success;
    // A robot that stopped short never arrives: give up once the joints have
    // stayed still long enough (or the distance is no number at all).
    if (std::isnan(d)) return ns::ErrCode_MotionInterruptedByEvent;
    const auto now = Clock::now();
    // The first round has no earlier sample and starts the clock. After that, a step of 1e-6 or
    // more restarts it, so the limit applies to one unbroken standstill, not to the total waiting
    // time.
    if (previous.empty() || !(ServiceInterface::vectorDistance(q, previous) < kJointsStill)) {
      stillSince = now;
    } else if (now - stillSince >= std::chrono::milliseconds(jointStallLimitMs.load())) {
      return ns::ErrCode_MotionInterruptedByEvent;
    }
    // q is moved from here, so it must not be used later in the round.
    previous = std::move(q);
    pause(kJointPoll);
  }
}

// Tries the inverse kinematics up to 12 times and reads the joints afresh for each try, so a
// moving arm gives the solver a new starting point. solution is written on success alone.
bool ServiceInterface::Impl::solveNearCurrent(const std::vector<double>& pose,
                                              std::vector<double>& solution) {
  auto& r = robot();
  for (int attempt = 1; attempt <= kInverseKinematicsAttempts; ++attempt) {
    const auto current = r.getRobotState()->getJointPositions();
    auto ik = r.getRobotAlgorithm()->inverseKinematics(current, pose);
    // A status of 0 or above counts as solved here, while applyRelativeOffset accepts exactly 0.
    if (std::get<1>(ik) >= 0) {
      solution = std::move(std::get<0>(ik));
      return true;
    }
    // No pause follows the last try, so twelve failures cost eleven pauses.
    if (attempt < kInverseKinematicsAttempts) pause(kJointPoll);
  }
  return false;
}

// Turns the target pose into joints so that arrival can be measured on them. The line move has
// already been sent when this runs; ErrCode_IkFailed means that the wait could not start, not that
// the move was refused.
int ServiceInterface::Impl::inverseKinematicsArrival(const std::vector<double>& pose) {
  std::vector<double> joints;
  if (!solveNearCurrent(pose, joints)) return ns::ErrCode_IkFailed;
  return waitUntilJointsReached(joints);
}

// ---- operations ---------------------------------------------------------------------

int ServiceInterface::robotServiceLineMove(const ns::wayPoint_S& wp, bool wait) {
  // The stored relative offset is applied to the joints first. The result then goes through
  // forward kinematics, because moveLine takes a pose.
  return underConvention([&]() -> int {
    Impl& d = *impl_;
    std::vector<double> q = sixJoints(wp.jointAngles);
    int rc = d.applyRelativeOffset(q);
    if (rc != ns::ErrCode_Success) return rc;
    std::vector<double> pose;
    if (!d.forwardPose(q, pose)) return ns::ErrCode_FkFailed;
    rc = d.sendLineMove(pose);
    if (rc != ns::ErrCode_Success) return rc;
    return wait ? d.waitArrival() : ns::ErrCode_Success;
  });
}

int ServiceInterface::robotServiceLineMove(const double* jointAngles, bool wait) {
  return robotServiceLineMove(wayPointOf(jointAngles), wait);
}

// Stores the profile's line limits, blend radius and tool on Impl before sending, since
// sendLineMove reads its limits there. They stay in force for later moves.
int ServiceInterface::robotServiceLineMove(const ns::MoveProfile_t& profile,
                                           const double* jointAngles, bool wait) {
  return underConvention([&]() -> int {
    Impl& d = *impl_;
    const std::vector<double> q = sixJoints(jointAngles);
    d.profileEndMaxLineAcc = profile.endMaxLineAcc;
    d.profileEndMaxLineVelc = profile.endMaxLineVelc;
    d.profileBlendRadius = static_cast<float>(profile.blendRadius);
    d.profileTool = profile.tool;
    const std::vector<double> offset = profileOffset(d, profile);
    std::vector<double> target;
    if (!d.forwardPose(q, target)) return ns::ErrCode_FkFailed;
    // The sum below indexes six elements of offset, so its length is checked first.
    requireValues(offset, 6, "userOffsetToBaseOffset");
    std::vector<double> pose(6);
    for (int i = 0; i < 6; ++i) pose[i] = target[i] + offset[i];
    const int rc = d.sendLineMove(pose);
    if (rc != ns::ErrCode_Success) return rc;
    // Waits on the joints of the target pose, not on the execution id as the waypoint form does.
    return wait ? d.inverseKinematicsArrival(pose) : ns::ErrCode_Success;
  });
}

int ServiceInterface::robotServiceJointMove(const ns::wayPoint_S& wp, bool wait) {
  return underConvention([&]() -> int {
    Impl& d = *impl_;
    std::vector<double> q = sixJoints(wp.jointAngles);
    int rc = d.applyRelativeOffset(q);
    if (rc != ns::ErrCode_Success) return rc;
    rc = d.sendJointMove(q);
    if (rc != ns::ErrCode_Success) return rc;
    return wait ? d.waitArrival() : ns::ErrCode_Success;
  });
}

// Passes through the waypoint form, so the stored relative offset applies here too when it is
// enabled.
int ServiceInterface::robotServiceJointMove(const double* jointAngles, bool wait) {
  return robotServiceJointMove(wayPointOf(jointAngles), wait);
}

// For the end frame the offset is worked into the target pose. For the other frames the pose stays
// as it is and the controller adds the offset to the path, which has to be switched on before the
// move and off after it.
int ServiceInterface::robotServiceJointMove(const ns::MoveProfile_t& profile,
                                            const double* jointAngles, bool wait) {
  Impl& d = *impl_;
  const int coordType = profile.relativeFrame.coordType;
  // Only the end-frame form leaves the controller's path offset alone.
  bool pathOffsetOn = false;
  const int rc = underConvention([&]() -> int {
    const std::vector<double> q = sixJoints(jointAngles);
    for (int i = 0; i < 6; ++i) {
      d.profileJointMaxAcc[i] = profile.jointMaxAcc.values[i];
      d.profileJointMaxVelc[i] = profile.jointMaxVelc.values[i];
    }
    d.profileBlendRadius = static_cast<float>(profile.blendRadius);
    d.profileTool = profile.tool;
    const std::vector<double> userOffset = profileOffset(d, profile);
    double position[3];
    widen(profile.relativeMove.offsetPosition, position);
    const std::vector<double> offset =
        coordType == ns::UserFrame ? userOffset
                                   : offsetPose(position, profile.relativeMove.offsetOrientation);
    std::vector<double> pose;
    if (!d.forwardPose(q, pose)) return ns::ErrCode_FkFailed;
    auto& r = d.robot();
    if (coordType == ns::EndFrame) {
      pose = kesh::robot_math::pose_trans(pose, offset);
    } else {
      auto& motion = *r.getMotionControl();
      // The flag is set right after enabling and before the offset is sent, so if pathOffsetSet
      // throws, the path offset is still turned off below.
      motion.pathOffsetEnable();
      pathOffsetOn = true;
      motion.pathOffsetSet(offset, 1);
    }
    const auto current = r.getRobotState()->getJointPositions();
    const auto ik = r.getRobotAlgorithm()->inverseKinematics(current, pose);
    if (std::get<1>(ik) != 0) return Impl::kRelativeIkFailed;
    const auto& joints = std::get<0>(ik);
    requireValues(joints, 6, "inverseKinematics");
    // Sends through the joint-angle form, which adds the stored relative offset if that is
    // enabled. With wait set it returns after waitArrival, and so before the path offset is
    // disabled.
    return robotServiceJointMove(joints.data(), wait);
  });
  if (!pathOffsetOn) return rc;
  // Turned off once the move was accepted (and waited for): the controller
  // applied the offset to this motion, and later moves must not inherit it.
  const int off = underConvention([&]() -> int {
    // Runs under its own underConvention call, so a failed move does not skip it.
    d.robot().getMotionControl()->pathOffsetDisable();
    return ns::ErrCode_Success;
  });
  // An error of the move takes precedence; the result of disabling shows when the move itself
  // succeeded.
  return rc != ns::ErrCode_Success ? rc : off;
}

// Passes the six joints straight on and returns the answer of followJoint unchanged. Neither the
// stored offset nor the profile limits take part, and nothing waits.
int ServiceInterface::robotServiceFollowModeJointMove(const double* jointAngles) {
  return underConvention([&]() -> int {
    return impl_->robot().getMotionControl()->followJoint(sixJoints(jointAngles));
  });
}

// Completes the waypoint with the pose computed from the joints, then leaves the adding to the
// waypoint overload. Failed kinematics are answered with ErrCode_Failed here, not
// ErrCode_FkFailed.
int ServiceInterface::robotServiceAddGlobalWayPoint(const double* jointAngles) {
  return underConvention([&]() -> int {
    const std::vector<double> q = sixJoints(jointAngles);
    std::vector<double> pose;
    if (!impl_->forwardPose(q, pose)) return ns::ErrCode_Failed;
    ns::wayPoint_S wp{};
    kesh::robot_service::writePose(pose, wp.position, wp.orientation);
    for (int i = 0; i < 6; ++i) wp.jointAngles[i] = q[i];
    return robotServiceAddGlobalWayPoint(wp);
  });
}

// Lets a caller that started a move with wait = false wait for it afterwards. The event flag is
// cleared on entry, so an event that came before this call is not reported.
int ServiceInterface::waitarrive() {
  return underConvention([&]() -> int { return impl_->waitArrival(); });
}
