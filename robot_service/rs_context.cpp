// The rs_ context table: creation, destruction, lookup, login and the
// per-context user frame.
//
// Services are held by shared ownership and always released after the table
// lock is given up: destroying a service joins its real-time thread, and a
// callback on that thread may itself be inside an rs_ call that waits for
// the lock. A lookup hands out a shared reference, so a concurrent destroy
// never frees a service under a running call.

#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "robot_service/rs_api.h"
#include "robot_service/rs_boundary.h"

namespace ns = vorn_robot_namespace;

namespace kesh {
namespace robot_service {
namespace {

struct RsContext {
  std::uint16_t handle;
  std::shared_ptr<ServiceInterface> service;
  RsFrame userFrame;
};

struct RsContextTable {
  std::mutex tableMutex;
  std::vector<RsContext> entries;
  std::uint16_t nextHandle = 0;
  std::string account = "ZADEZ3";
};

// Created on first use and never destroyed: the services still in it at
// process end stay alive (no real-time thread is joined during static
// destruction) and stay reachable for the leak checker.
RsContextTable& table() {
  static RsContextTable* const instance = new RsContextTable();
  return *instance;
}

// The first entry with the handle, or null. Caller holds tableMutex.
RsContext* findLocked(RsContextTable& t, std::uint16_t handle) {
  for (RsContext& c : t.entries) {
    if (c.handle == handle && c.service) return &c;
  }
  return nullptr;
}

bool handleInUseLocked(const RsContextTable& t, std::uint16_t handle) {
  for (const RsContext& c : t.entries) {
    if (c.handle == handle) return true;
  }
  return false;
}

// Runs f() under the boundary's "no exception leaves" rule for the functions
// that do not go through rsCall (no handle to look up).
template <typename F>
int guarded(F&& f) noexcept {
  try {
    return f();
  } catch (const std::exception& e) {
    rsReportFailure(e.what());
  } catch (...) {
  }
  return ns::ErrCode_Failed;
}

}  // namespace

std::shared_ptr<ServiceInterface> rs_find_context(std::uint16_t handle) noexcept {
  RsContextTable& t = table();
  std::lock_guard<std::mutex> lock(t.tableMutex);
  const RsContext* c = findLocked(t, handle);
  return c == nullptr ? nullptr : c->service;
}

std::shared_ptr<ServiceInterface> rs_find_context(std::uint16_t handle, RsFrame& frame) noexcept {
  RsContextTable& t = table();
  std::lock_guard<std::mutex> lock(t.tableMutex);
  const RsContext* c = findLocked(t, handle);
  if (c == nullptr) return nullptr;
  frame = c->userFrame;
  return c->service;
}

std::string rsLoginAccount() {
  RsContextTable& t = table();
  std::lock_guard<std::mutex> lock(t.tableMutex);
  return t.account;
}

std::uint16_t rsNextHandle() noexcept {
  RsContextTable& t = table();
  std::lock_guard<std::mutex> lock(t.tableMutex);
  return t.nextHandle;
}

void rsSetNextHandle(std::uint16_t next) noexcept {
  RsContextTable& t = table();
  std::lock_guard<std::mutex> lock(t.tableMutex);
  t.nextHandle = next;
}

bool rsUserFrame(std::uint16_t handle, RsFrame& frame) noexcept {
  return rs_find_context(handle, frame) != nullptr;
}

void rsReportFailure(const char* text) noexcept {
  try {
    std::cerr << text << '\n' << std::flush;
  } catch (...) {
    // A failing stream must not turn a reported failure into a new one.
  }
}

}  // namespace robot_service
}  // namespace kesh

using kesh::robot_service::RsContext;
using kesh::robot_service::RsFrame;

extern "C" {

int rs_initialize(void) { return 0; }

int rs_uninitialize(void) {
  return kesh::robot_service::guarded([] {
    std::vector<RsContext> released;
    {
      auto& t = kesh::robot_service::table();
      std::lock_guard<std::mutex> lock(t.tableMutex);
      released.swap(t.entries);
    }
    return 0;  // the services go with `released`, outside the lock
  });
}

int rs_create_context(uint16_t* handle) {
  return kesh::robot_service::guarded([&] {
    if (handle == nullptr) return static_cast<int>(RS_ERR_BAD_ARGUMENT);
    auto& t = kesh::robot_service::table();
    std::lock_guard<std::mutex> lock(t.tableMutex);
    if (t.entries.size() >= kesh::robot_service::kRsMaxContexts) {
      return static_cast<int>(RS_ERR_NO_FREE_CONTEXT);
    }
    // At most 32 handles are taken, so a free one is at most 32 steps on: a
    // wrapped counter never hands out a handle that is still in use.
    std::uint16_t next = t.nextHandle;
    while (kesh::robot_service::handleInUseLocked(t, next)) ++next;
    RsContext entry{next, std::make_shared<ServiceInterface>(), RsFrame{}};
    t.entries.reserve(kesh::robot_service::kRsMaxContexts);
    t.entries.push_back(std::move(entry));
    t.nextHandle = static_cast<std::uint16_t>(next + 1);
    *handle = next;
    return 0;
  });
}

int rs_destory_context(uint16_t handle) {
  return kesh::robot_service::guarded([&] {
    std::shared_ptr<ServiceInterface> released;
    {
      auto& t = kesh::robot_service::table();
      std::lock_guard<std::mutex> lock(t.tableMutex);
      auto it = t.entries.begin();
      while (it != t.entries.end() && !(it->handle == handle && it->service)) ++it;
      if (it == t.entries.end()) return static_cast<int>(RS_ERR_UNKNOWN_HANDLE);
      released = std::move(it->service);
      t.entries.erase(it);
    }
    released.reset();  // outside the lock: this may join a real-time thread
    return 0;
  });
}

int rs_login(uint16_t handle, const char* host, int port) {
  return kesh::robot_service::rsCallWith(
      kesh::robot_service::kRsLoginRules, handle, [&](ServiceInterface& s) {
        const std::string account = kesh::robot_service::rsLoginAccount();
        return s.robotServiceLogin(host, port, account.c_str(), account.c_str());
      });
}

int rs_logout(uint16_t handle) {
  return kesh::robot_service::rsCall(handle,
                                     [](ServiceInterface& s) { return s.robotServiceLogout(); });
}

int rs_get_login_status(uint16_t handle, bool* status) {
  return kesh::robot_service::rsCall(
      handle, [&](ServiceInterface& s) { s.robotServiceGetConnectStatus(*status); }, status);
}

int rs_set_login_account(const char* account) {
  return kesh::robot_service::guarded([&] {
    if (account == nullptr) return static_cast<int>(RS_ERR_BAD_ARGUMENT);
    std::string copy(account);
    auto& t = kesh::robot_service::table();
    std::lock_guard<std::mutex> lock(t.tableMutex);
    t.account.swap(copy);
    return 0;
  });
}

int rs_set_base_coord(uint16_t handle) {
  auto& t = kesh::robot_service::table();
  std::lock_guard<std::mutex> lock(t.tableMutex);
  RsContext* c = kesh::robot_service::findLocked(t, handle);
  if (c == nullptr) return RS_ERR_UNKNOWN_HANDLE;
  c->userFrame.coordType = vorn_robot_namespace::BaseFrame;
  c->userFrame.calibrationMethod = 0;
  std::memset(c->userFrame.pointJointAngles, 0, sizeof c->userFrame.pointJointAngles);
  return 0;
}

int rs_set_user_coord(uint16_t handle, const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool* frame) {
  auto& t = kesh::robot_service::table();
  std::lock_guard<std::mutex> lock(t.tableMutex);
  RsContext* c = kesh::robot_service::findLocked(t, handle);
  if (c == nullptr || frame == nullptr) return RS_ERR_UNKNOWN_HANDLE;
  c->userFrame = *frame;
  return 0;
}

}  // extern "C"
