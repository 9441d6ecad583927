#pragma once

// Private state of ServiceInterface and the helpers every operation shares:
// the error convention, the robot-interface guard and the short-answer check.
// Internal to the library.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common_interface/robot_interface.h"
#include "common_interface/truncate_integer.h"
#include "common_interface/vorn_exception.h"
#include "robot_service/service_errors.h"
#include "robot_service/service_interface.h"
#include "src/connector_rtde_tcp/rtde_client.h"
#include "src/rpc/rpc.h"

namespace kesh {
namespace robot_service {

constexpr double kPi = 3.141592653589793;

// A registered callback: function and argument, always written together.
template <typename Fn>
struct Slot {
  Fn fn = nullptr;
  void* arg = nullptr;
};

// What the real-time handlers touch. Shared between the service and each
// subscribed handler, so a handler that runs while the service is destroyed
// (the last reference dropped inside a user callback, on the real-time
// thread) still unlocks a live mutex and reads live slots.
struct CallbackBlock {
  std::mutex callbackMutex;
  Slot<vorn_robot_namespace::RealtimeJointStatusCallback> jointStatusSlot;
  Slot<vorn_robot_namespace::RealtimeRoadPointCallback> roadPointSlot;
  Slot<vorn_robot_namespace::RealtimeEndSpeedCallback> endSpeedSlot;
  Slot<vorn_robot_namespace::RobotEventCallback> robotEventSlot;
  Slot<vorn_robot_namespace::MovepStepNumNotifyCallback> movepStepSlot;
  std::atomic<int> eventFlag{0};
  // Set first thing by the service's destructor. A callback that destroys
  // the service on the real-time thread ends the delivery: the rest of the
  // packet would reach callbacks whose arguments the caller has let go.
  std::atomic<bool> closed{false};
};

// A waypoint of the offline track: its six joint angles, the only part of a
// waypoint the track start sends (48 bytes instead of a whole wayPoint_S). A
// deque, so a track of millions of waypoints grows without copying itself.
using OfflineJoints = std::array<double, 6>;

// Runs `f` (returning int) under the error convention.
template <typename F>
int underConvention(F&& f) {
  try {
    return std::forward<F>(f)();
  } catch (const common_interface::VornException& e) {
    return mapVornException(e);
  }
}

// Throws VornException(-7, "<what>-answer holds N values, M expected") when
// `values` holds fewer than `needed`; under the convention that is 10010.
template <typename Container>
void requireValues(const Container& values, std::size_t needed, const char* what) {
  if (values.size() < needed) {
    throw common_interface::VornException(-7, what,
                                          "answer holds " + std::to_string(values.size()) +
                                              " values, " + std::to_string(needed) + " expected");
  }
}

// A controller double for an integer field of T: truncated toward zero into
// 64 bits, the low bits of T kept. Throws VornException(-7, "<what>-number
// ... does not fit a 64-bit integer") outside the 64-bit range; under the
// convention that is 10010.
template <typename T>
T fieldInteger(double value, const char* what) {
  try {
    return common_interface::truncateInteger<T>(value);
  } catch (const std::out_of_range& e) {
    throw common_interface::VornException(-7, what, e.what());
  }
}

// Copies text into a fixed character field: at most N - 1 characters,
// NUL-terminated, the rest of the field zeroed. Never throws.
template <std::size_t N>
void copyText(char (&field)[N], const std::string& text) noexcept {
  static_assert(N > 0, "a field holds at least the terminator");
  const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, N - n);
}

}  // namespace robot_service
}  // namespace kesh

struct ServiceInterface::Impl {
  Impl();

  // The robot interface of the login, or VornException(-1) saying the
  // service is not logged in (under the convention: 10004).
  kesh::common_interface::RobotInterface& robot() const;

  std::shared_ptr<kesh::vorn_sdk::RpcClient> rpcClient;
  std::shared_ptr<kesh::vorn_sdk::RtdeClient> rtdeClient;
  std::shared_ptr<kesh::common_interface::RobotInterface> robotInterface;
  int realtimeStateChanel = 0;
  int messageChanel = 0;

  std::shared_ptr<kesh::robot_service::CallbackBlock> callbacks =
      std::make_shared<kesh::robot_service::CallbackBlock>();

  double profileJointMaxAcc[6] = {};
  double profileJointMaxVelc[6] = {};
  double profileEndMaxLineAcc = 1.0;
  double profileEndMaxLineVelc = 1.0;
  double profileEndMaxAngleAcc = 1.0;
  double profileEndMaxAngleVelc = 1.0;
  vorn_robot_namespace::ToolInEndDesc profileTool{};
  double jerkAccRatio = 0.0;
  float profileBlendRadius = 0.0f;
  double trackPlaybackCycle = 0.0;
  int circularLoopTimes = 0;

  std::mutex waypointMutex;
  std::vector<vorn_robot_namespace::wayPoint_S> globalWaypoints;
  vorn_robot_namespace::MoveRelative relativeMove{};
  vorn_robot_namespace::CoordCalibrateByJointAngleAndTool relativeFrame{};
  bool arrivalAheadEnabled = false;
  double arrivalAheadDistance = 0.0;
  double arrivalAheadTime = 0.0;
  double arrivalAheadBlendDistance = 0.0;
  vorn_robot_namespace::CoordCalibrateByJointAngleAndTool teachFrame{};

  std::mutex offlineTrackMutex;
  std::deque<kesh::robot_service::OfflineJoints> offlineTrack;

  // Written by the start-up and the control commands, the kind by the teach
  // start and read by the teach stop: callers may run them on different
  // threads.
  std::atomic<int> boardMaxAcc{1};
  std::atomic<int> teachKind{0};
  std::atomic<bool> startupFlag1{true};
  std::atomic<bool> startupFlag2{true};
  vorn_robot_namespace::ToolDynamicsParam toolDynamicsCache{};
  vorn_robot_namespace::ToolInEndDesc toolKinematicsCache{};
  int collisionClass = 0;
  std::unique_ptr<std::vector<double>> jointRangeMin;
  std::unique_ptr<std::vector<double>> jointRangeMax;
  // Joint and line moves: the steps every move of the service shares. Each
  // throws the VornException of its remote calls (the operation maps it)
  // and a short answer as VornException(-7); not thread-safe (one caller).
  // Forward kinematics of joints: false when the controller answers a code
  // other than 0, else true with the pose (at least six values).
  bool forwardPose(const std::vector<double>& q, std::vector<double>& pose);
  // moveLine with the global profile's line limits: 0, or 10001 when the
  // controller answers non-zero.
  int sendLineMove(const std::vector<double>& pose);
  // moveJoint: "a" is joint 1's velocity limit and "v" its acceleration
  // limit (the controller's convention for this command). 0 or 10001.
  int sendJointMove(const std::vector<double>& q);
  // The service's relative offset applied to six target joints in place:
  // 0 (also when disabled, without a request), 10011 or 21104.
  int applyRelativeOffset(std::vector<double>& q);
  // An offset given in the user frame of three taught joint vectors, as a
  // pose in the base frame (the offset itself when they define no frame).
  std::vector<double> userOffsetToBaseOffset(const double (&position)[3],
                                             const vorn_robot_namespace::Ori& orientation,
                                             int calibrationMethod, const double (&points)[3][6]);
  // The execution-id wait of waitarrive: 0 or -1.
  int waitArrival();
  // Polls the joints every 1 ms until they are at `target` (or answer
  // another length): 0; 10021 when they stay still (jointStallLimitMs) or
  // the distance is not a number.
  int waitUntilJointsReached(const std::vector<double>& target);
  // Up to 12 inverse kinematics of `pose` near the current joints, 1 ms
  // apart; the first code >= 0 waits for its joints. 0, 10012 or 10021.
  int inverseKinematicsArrival(const std::vector<double>& pose);
  // How long the joints may stay still before waitUntilJointsReached gives
  // up; tests lower it.
  static constexpr long long kJointStallLimitMs = 3000;
  // Inverse kinematics of a relative offset failed (no text of its own).
  static constexpr int kRelativeIkFailed = 21104;
  static std::atomic<long long> jointStallLimitMs;

  // Safety, regulate-speed mode and parameter caches.
  vorn_robot_namespace::RegulateSpeedModeParamConfig_t regulateSpeedParam{};
  vorn_robot_namespace::RobotJointsParameter jointsParameter{};
  vorn_robot_namespace::RobotBaseParameters baseParameters{};
  vorn_robot_namespace::SeamTracking seamTracking{};
  vorn_robot_namespace::RobotRecongnitionParam recognitionParam{};

  // Offline track and position streaming. Atomics: a stop or a mode switch of
  // one thread meets a start or a list stream running on another.
  std::atomic<bool> offlineTrackRunning{true};
  std::atomic<bool> tcp2CanbusMode{true};

  // Teach moves, start-up and control commands.

  // Moves to a target position and rotate moves.
  // moveLine with the global profile's line limits: the controller's answer
  // as it is. Throws the VornException of the request.
  int lineMoveAnswer(const std::vector<double>& pose);

  // Track and relative moves.
  // Up to 12 inverse kinematics of `pose` near the current joints (each
  // attempt reads them), 1 ms apart: true with the first solution of code
  // >= 0, false when all fail. Throws the VornException of its requests.
  bool solveNearCurrent(const std::vector<double>& pose, std::vector<double>& solution);

  // The private state of a service, for the library's own code and tests.
  static Impl& of(ServiceInterface& service) { return *service.impl_; }
};
