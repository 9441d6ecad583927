#pragma once

// The context table behind the rs_ functions and the one call boundary they
// all go through. Internal to the library (no export); the tests reach it
// because they link the library's objects.
//
// Writing an rs_ function: one rsCall (or rsCallWith for other results):
//
//   int rs_get_global_end_max_line_acc(uint16_t handle, double* value) {
//     return kesh::robot_service::rsCall(
//         handle, [&](ServiceInterface& s) { s.robotServiceGetGlobalMoveEndMaxLineAcc(*value); },
//         value);
//   }
//
// - The body takes the context's service; it returns the function's int
//   result, or nothing for a function that answers 0.
// - The pointers after the body are the required ones: any null one answers
//   RsRules::nullPointer (1003) after the handle lookup, before the body.
//   Pointers the function does not need (a callback's void* argument) are
//   not listed.
// - A body taking (ServiceInterface&, const CoordCalibrateByJointAngleAndTool&)
//   also gets a copy of the context's user frame, taken under the context's lock
//   with the lookup (the moves to a target position).
// - The body runs without any table lock, on a shared reference to the
//   service: a concurrent rs_destory_context cannot free it underneath.
// - Exceptions never leave: VornException -> its text on standard error and
//   the service's mapped code; any other std::exception -> its text on
//   standard error and RsRules::otherException; anything else -> 10001. RsRules::failure, when not
//   0, answers every exception instead (for functions that turn each failure into one value).
// - Per-function results: rsCallWith(kRsUnknownIsOne, ...) for the functions
//   that answer 1 for an unknown handle, rsCallWith(kRsEveryFailureIsOne, ...)
//   for those that answer 1 for every failure, or an RsRules of its own.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "common_interface/vorn_exception.h"
#include "robot_service/rs_context_api.h"
#include "robot_service/service_errors.h"
#include "robot_service/service_interface.h"

namespace kesh {
namespace robot_service {

using RsFrame = vorn_robot_namespace::CoordCalibrateByJointAngleAndTool;

// The most contexts the table holds at once.
constexpr std::size_t kRsMaxContexts = 32;

// What an rs_ function answers when it does not reach or finish its body.
struct RsRules {
  int unknownHandle;   // no context has the handle
  int nullPointer;     // a required pointer is null
  int otherException;  // an exception that is not a VornException
  int failure;         // not 0: the answer to every exception
};

constexpr RsRules kRsDefault{RS_ERR_UNKNOWN_HANDLE, RS_ERR_BAD_ARGUMENT,
                             vorn_robot_namespace::ErrCode_Failed, 0};
constexpr RsRules kRsLoginRules{RS_ERR_UNKNOWN_HANDLE, RS_ERR_BAD_ARGUMENT,
                                vorn_robot_namespace::ErrCode_SocketConnectFailed, 0};
constexpr RsRules kRsUnknownIsOne{1, RS_ERR_BAD_ARGUMENT, vorn_robot_namespace::ErrCode_Failed, 0};
constexpr RsRules kRsEveryFailureIsOne{1, 1, 1, 1};

// The service of the context with the handle, or null. Locks only that
// context, only for the copy: calls on different contexts do not wait for
// one another. Thread-safe; never throws.
std::shared_ptr<ServiceInterface> rs_find_context(std::uint16_t handle) noexcept;
// The same, and a copy of the context's user frame taken under the same lock.
std::shared_ptr<ServiceInterface> rs_find_context(std::uint16_t handle, RsFrame& frame) noexcept;

// The account that rs_login passes as user name and password. Thread-safe.
std::string rsLoginAccount();

// Test hooks: the counter that gives the next handle. Thread-safe.
std::uint16_t rsNextHandle() noexcept;
void rsSetNextHandle(std::uint16_t next) noexcept;
// A copy of the context's user frame; false when no context has the handle.
bool rsUserFrame(std::uint16_t handle, RsFrame& frame) noexcept;

// Writes text and a newline to standard error. Never throws.
void rsReportFailure(const char* text) noexcept;

// Runs the body on a looked-up service; the rest of rsCallWith.
template <typename... Args, typename F, typename... Required>
int rsRunBody(const RsRules& rules, ServiceInterface* service, F& body,
              const std::tuple<const Required*...>& required, Args&&... args) {
  if (service == nullptr) return rules.unknownHandle;
  const bool missing =
      std::apply([](const Required*... p) { return ((p == nullptr) || ... || false); }, required);
  if (missing) return rules.nullPointer;
  if constexpr (std::is_void_v<decltype(body(*service, std::forward<Args>(args)...))>) {
    body(*service, std::forward<Args>(args)...);
    return vorn_robot_namespace::ErrCode_Success;
  } else {
    return static_cast<int>(body(*service, std::forward<Args>(args)...));
  }
}

// The call boundary; see the top of this file. Thread-safe; never throws.
template <typename F, typename... Required>
int rsCallWith(const RsRules& rules, std::uint16_t handle, F&& body,
               const Required*... required) noexcept {
  try {
    const std::tuple<const Required*...> pointers(required...);
    if constexpr (std::is_invocable_v<F&, ServiceInterface&, const RsFrame&>) {
      RsFrame frame;
      const std::shared_ptr<ServiceInterface> service = rs_find_context(handle, frame);
      return rsRunBody(rules, service.get(), body, pointers, static_cast<const RsFrame&>(frame));
    } else {
      const std::shared_ptr<ServiceInterface> service = rs_find_context(handle);
      return rsRunBody(rules, service.get(), body, pointers);
    }
  } catch (const common_interface::VornException& e) {
    const int mapped = mapVornException(e);
    return rules.failure != 0 ? rules.failure : mapped;
  } catch (const std::exception& e) {
    rsReportFailure(e.what());
    return rules.failure != 0 ? rules.failure : rules.otherException;
  } catch (...) {
    return rules.failure != 0 ? rules.failure : vorn_robot_namespace::ErrCode_Failed;
  }
}

// rsCallWith(kRsDefault, ...).
template <typename F, typename... Required>
int rsCall(std::uint16_t handle, F&& body, const Required*... required) noexcept {
  return rsCallWith(kRsDefault, handle, std::forward<F>(body), required...);
}

}  // namespace robot_service
}  // namespace kesh
