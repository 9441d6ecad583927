#pragma once

// The real-time topic handlers of the robot service. Internal to the library.
// Both run on the real-time thread, hold the block's callbackMutex for the
// whole packet (released on every exit) and read the whole packet before any
// user callback, so a packet that fails to read (a JSON type or missing-key
// error, which propagates to the real-time client) or a short state list
// calls nothing.

#include "robot_service/service_impl.h"

namespace kesh {
namespace robot_service {

void onRealtimeStateTopic(CallbackBlock& block, vorn_sdk::InputParser& in);
void onRobotMessageTopic(CallbackBlock& block, vorn_sdk::InputParser& in);

// The service's event type of a controller message code.
int eventTypeOf(int code) noexcept;
// The message text of a code with each argument filling the first "{}" left.
std::string fillMessageText(int code, const std::vector<std::string>& args);
// A double truncated toward zero to int: NaN gives 0, values beyond the int
// range saturate.
int truncateToInt(double v) noexcept;

}  // namespace robot_service
}  // namespace kesh
