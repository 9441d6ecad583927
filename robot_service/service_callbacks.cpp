// ServiceInterface: callback registration, push switches, the two real-time
// topic handlers and the log forwarding.

#include <climits>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "common_interface/error_code_texts.h"
#include "robot_service/service_frames.h"
#include "robot_service/service_handlers.h"

namespace ns = vorn_robot_namespace;

namespace kesh {
namespace robot_service {

namespace {

// Keeps registered callbacks in the slots of a CallbackBlock and calls them from two real-time
// topics. Registration fills a slot, switching a push off empties it, and the topic handlers
// decode a packet and pass it on through deliver. Slots are touched only under callbackMutex,
// which the handlers hold while a callback runs; the mutex is not recursive, so a callback must
// not register or switch pushes on its own thread. The closed flag, set by the destructor, stops
// further deliveries. The log callback bypasses the block and goes to the RPC client.
template <typename Fn>
int fillSlot(CallbackBlock& block, Slot<Fn>& slot, Fn fn, void* arg) {
  // Null does not unregister: an earlier callback stays until its push is switched off.
  if (fn == nullptr) return ns::ErrCode_Success;
  // Function and argument change under one lock, so a handler cannot pair a new function with an
  // old argument.
  std::lock_guard<std::mutex> lk(block.callbackMutex);
  slot.fn = fn;
  slot.arg = arg;
  return ns::ErrCode_Success;
}

// Switching off forgets the callback, and switching on does not bring it back: after off and on,
// the caller must register again.
template <typename Fn>
int push(CallbackBlock& block, Slot<Fn>& slot, bool enable) {
  if (enable) return ns::ErrCode_Success;
  std::lock_guard<std::mutex> lk(block.callbackMutex);
  slot = Slot<Fn>{};
  return ns::ErrCode_Success;
}

// Calls a registered callback unless the service is gone (a callback
// before it may have destroyed it on this very thread).
template <typename Fn, typename... Args>
void deliver(const CallbackBlock& block, const Slot<Fn>& slot, Args... args) {
  // The closed flag is read anew for each call, and the registered argument always goes last.
  if (slot.fn != nullptr && !block.closed.load()) slot.fn(args..., slot.arg);
}

// Both ends belong to the range.
struct EventRange {
  int first, last, type;  // type < 0: code + type
};

// First matching row wins; a negative type is an offset added to the code.
const EventRange kEventTypes[] = {
    {10001, 10022, -7899}, {20001, 20007, -17800}, {20008, 20014, -17707}, {20015, 20018, -17610},
    {30001, 30001, 18},    {30010, 30010, 18},     {30002, 30009, 2402},   {30011, 30016, 2402},
    {30018, 30018, 2402},  {30044, 30044, 2402},   {30020, 30021, 1101},   {30033, 30034, 1101},
    {30040, 30041, 1101},  {30022, 30022, 16},     {30023, 30025, 1004},   {30047, 30048, 1102},
    {30050, 30050, 1006},  {30082, 30082, 1104},   {30084, 30085, 1104},
};

}  // namespace

int eventTypeOf(int code) noexcept {
  for (const EventRange& r : kEventTypes) {
    // Code 10001 has the offset -7899 and gives 2102; code 30003 has the fixed type 2402.
    if (code >= r.first && code <= r.last) return r.type < 0 ? code + r.type : r.type;
  }
  // For codes in no row, such as 30017, which falls between two ranges.
  return 10000;
}

std::string fillMessageText(int code, const std::vector<std::string>& args) {
  std::string text = common_interface::errorCode2Str(code);
  for (const std::string& arg : args) {
    // Fills the leftmost "{}" left: "Joint {} at {}" with 3 and 5 becomes "Joint 3 at 5". Surplus
    // arguments are dropped and surplus placeholders stay in the text.
    const auto at = text.find("{}");
    if (at == std::string::npos) break;
    text.replace(at, 2, arg);
  }
  return text;
}

// Converting NaN or an out-of-range double to int is undefined in C++, so those cases are settled
// before the cast.
int truncateToInt(double v) noexcept {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0) return INT_MAX;
  // One below INT_MIN, because -2147483648.5 still truncates to INT_MIN and can be cast.
  if (v <= -2147483649.0) return INT_MIN;
  return static_cast<int>(v);
}

void onRealtimeStateTopic(CallbackBlock& block, vorn_sdk::InputParser& in) {
  std::lock_guard<std::mutex> lk(block.callbackMutex);
  std::vector<double> lists[9];
  // The lists carry no names, only their order, so all nine are taken in sequence and must match
  // the indices used below.
  for (auto& list : lists) list = in.popVectorDouble();
  for (const auto& list : lists) {
    // Checked before any callback, since the loops below read indices 0 to 5. Longer lists pass
    // and their extra values are ignored.
    if (list.size() < 6) return;  // a short list: the packet is dropped
  }
  const auto& actualQ = lists[0];
  const auto& actualCurrent = lists[1];
  const auto& targetQ = lists[2];
  const auto& targetQd = lists[3];
  const auto& temperature = lists[4];
  const auto& tcpPose = lists[5];
  const auto& actualQd = lists[6];
  const auto& voltage = lists[7];
  const auto& targetCurrent = lists[8];

  ns::JointStatus status[6];
  for (int i = 0; i < 6; ++i) {
    ns::JointStatus& s = status[i];
    s.actualCurrent = truncateToInt(actualCurrent[i] * 1000);
    // Radians to degrees, cut toward zero: 1.0 becomes 57. The target speed below keeps its
    // fraction, and the positions stay unconverted.
    s.actualSpeed = truncateToInt(actualQd[i] / kPi * 180);
    s.actualPosition = static_cast<float>(actualQ[i]);
    s.voltage = static_cast<float>(voltage[i]);
    s.temperature = static_cast<float>(temperature[i]);
    s.targetCurrent = truncateToInt(targetCurrent[i] * 1000);
    s.targetSpeed = static_cast<float>(targetQd[i] / kPi * 180);
    s.targetPosition = static_cast<float>(targetQ[i]);
    s.spare = 0;
  }
  // The array is on this stack frame, so the callback must copy what it wants to keep.
  deliver(block, block.jointStatusSlot, status, 6);

  ns::wayPoint_S wp{};
  writePose(tcpPose, wp.position, wp.orientation);
  // The waypoint takes the measured joint angles, not the targets.
  for (int i = 0; i < 6; ++i) wp.jointAngles[i] = actualQ[i];
  deliver(block, block.roadPointSlot, &wp);
  // Called with 0 for each accepted packet, after the other two callbacks.
  deliver(block, block.movepStepSlot, 0);
}

void onRobotMessageTopic(CallbackBlock& block, vorn_sdk::InputParser& in) {
  std::lock_guard<std::mutex> lk(block.callbackMutex);
  const auto messages = in.popRobotMsgVector();
  for (const auto& msg : messages) {
    // An earlier callback may have destroyed the service, so the remaining messages are given up
    // before anything else is done for them.
    if (block.closed.load()) return;
    // Set for each message, even when no event callback is registered.
    block.eventFlag.store(-1);
    // Lives for one round of the loop; the pointer given to the callback is invalid afterwards.
    ns::RobotEventInfo info{eventTypeOf(msg.code), msg.code, fillMessageText(msg.code, msg.args)};
    deliver(block, block.robotEventSlot, &info);
  }
}

}  // namespace robot_service
}  // namespace kesh

using kesh::robot_service::fillSlot;
using kesh::robot_service::push;

// Needs no login, as it only touches the callback block. The callback later runs on the thread
// that handles the topic.
int ServiceInterface::robotServiceRegisterRealTimeJointStatusCallback(
    ns::RealtimeJointStatusCallback fn, void* arg) {
  auto& b = *impl_->callbacks;
  return fillSlot(b, b.jointStatusSlot, fn, arg);
}

int ServiceInterface::robotServiceRegisterRealTimeRoadPointCallback(
    ns::RealtimeRoadPointCallback fn, void* arg) {
  auto& b = *impl_->callbacks;
  return fillSlot(b, b.roadPointSlot, fn, arg);
}

int ServiceInterface::robotServiceRegisterRealTimeEndSpeedCallback(ns::RealtimeEndSpeedCallback fn,
                                                                   void* arg) {
  auto& b = *impl_->callbacks;
  return fillSlot(b, b.endSpeedSlot, fn, arg);
}

int ServiceInterface::robotServiceRegisterRobotEventInfoCallback(ns::RobotEventCallback fn,
                                                                 void* arg) {
  auto& b = *impl_->callbacks;
  return fillSlot(b, b.robotEventSlot, fn, arg);
}

int ServiceInterface::robotServiceRegisterMovepStepNumNotifyCallback(
    ns::MovepStepNumNotifyCallback fn, void* arg) {
  auto& b = *impl_->callbacks;
  return fillSlot(b, b.movepStepSlot, fn, arg);
}

int ServiceInterface::robotServiceRegisterLogPrintCallback(ns::LogPrintCallback fn, void* arg) {
  // Unlike the slot registrations, null is an error here, since the handler below calls fn without
  // testing it.
  if (fn == nullptr) return ns::ErrCode_ParamError;
  return kesh::robot_service::underConvention([&]() -> int {
    // The handler keeps copies of fn and arg outside the block, so callbackMutex, the closed flag
    // and the push switches do not apply. What arg points to must live as long as the handler is
    // installed.
    impl_->rpcClient->setLogHandler(
        [fn, arg](int level, const char*, int, const std::string& message) {
          ns::LOG_LEVEL mapped;
          switch (level) {
            case 0:
              mapped = ns::LOG_LEVEL_CRITICAL;
              break;
            case 1:
              mapped = ns::LOG_LEVEL_ERROR;
              break;
            case 2:
              mapped = ns::LOG_LEVEL_WARNING;
              break;
            case 3:
              mapped = ns::LOG_LEVEL_INFO;
              break;
            // Takes level 4 and up, and negative levels too.
            default:
              mapped = ns::LOG_LEVEL_DEBUG;
              break;
          }
          // The text belongs to message, so the pointer is good only during the call.
          fn(mapped, message.c_str(), arg);
        });
    return ns::ErrCode_Success;
  });
}

int ServiceInterface::robotServiceSetRealTimeJointStatusPush(bool enable) {
  auto& b = *impl_->callbacks;
  return push(b, b.jointStatusSlot, enable);
}

// Slots are independent: switching this one off leaves joint status deliveries running.
int ServiceInterface::robotServiceSetRealTimeRoadPointPush(bool enable) {
  auto& b = *impl_->callbacks;
  return push(b, b.roadPointSlot, enable);
}

int ServiceInterface::robotServiceSetRealTimeEndSpeedPush(bool enable) {
  auto& b = *impl_->callbacks;
  return push(b, b.endSpeedSlot, enable);
}
