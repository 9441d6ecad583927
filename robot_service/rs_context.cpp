// The rs_ context table: creation, destruction, lookup, login and the
// per-context user frame.
//
// Services are held by shared ownership and always released after every
// table lock is given up: destroying a service joins its real-time thread,
// and a callback on that thread may itself be inside an rs_ call that waits
// for a lock. A lookup hands out a shared reference, so a concurrent destroy
// never frees a service under a running call.

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "robot_service/rs_boundary.h"
#include "robot_service/rs_context_api.h"

namespace ns = vorn_robot_namespace;

namespace kesh {
namespace robot_service {
namespace {

// One context. Its own lock guards its service and user frame, so calls on
// different contexts never wait for one another.
struct alignas(64) RsSlot {
  std::mutex mutex;
  std::shared_ptr<ServiceInterface> service;
  RsFrame userFrame;
};

// A slot's key: kTaken | handle while it holds a context, 0 when free.
constexpr std::uint32_t kTaken = 0x10000;

struct RsContextTable {
  // Taken by creation, destruction and the settings below; a lookup reads
  // only the keys and then locks the one slot it found.
  std::mutex tableMutex;
  // Written under tableMutex and the slot's lock; read without either.
  std::array<std::atomic<std::uint32_t>, kRsMaxContexts> keys{};
  std::array<RsSlot, kRsMaxContexts> slots;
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

// Runs f(slot) with the lock of the slot holding the handle, and answers
// true; false when no slot holds it. A context destroyed while it is being
// looked up is not found. Thread-safe.
template <typename F>
bool withContext(RsContextTable& t, std::uint16_t handle, F&& f) {
  const std::uint32_t key = kTaken | handle;
  for (std::size_t i = 0; i < kRsMaxContexts; ++i) {
    if (t.keys[i].load(std::memory_order_acquire) != key) continue;
    RsSlot& slot = t.slots[i];
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (t.keys[i].load(std::memory_order_relaxed) != key || !slot.service) return false;
    f(slot);
    return true;
  }
  return false;
}

bool handleInUse(const RsContextTable& t, std::uint16_t handle) {
  for (const auto& key : t.keys) {
    if (key.load(std::memory_order_relaxed) == (kTaken | handle)) return true;
  }
  return false;
}

// Empties slot i and hands its service back to be released outside every
// lock. Caller holds tableMutex.
std::shared_ptr<ServiceInterface> releaseLocked(RsContextTable& t, std::size_t i) {
  std::lock_guard<std::mutex> lock(t.slots[i].mutex);
  t.keys[i].store(0, std::memory_order_relaxed);
  return std::move(t.slots[i].service);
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
  std::shared_ptr<ServiceInterface> service;
  withContext(table(), handle, [&](RsSlot& slot) { service = slot.service; });
  return service;
}

std::shared_ptr<ServiceInterface> rs_find_context(std::uint16_t handle, RsFrame& frame) noexcept {
  std::shared_ptr<ServiceInterface> service;
  withContext(table(), handle, [&](RsSlot& slot) {
    service = slot.service;
    frame = slot.userFrame;
  });
  return service;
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

using kesh::robot_service::RsFrame;

extern "C" {

int rs_initialize(void) { return 0; }

int rs_uninitialize(void) {
  return kesh::robot_service::guarded([] {
    std::vector<std::shared_ptr<ServiceInterface>> released;
    {
      auto& t = kesh::robot_service::table();
      std::lock_guard<std::mutex> lock(t.tableMutex);
      for (std::size_t i = 0; i < kesh::robot_service::kRsMaxContexts; ++i) {
        released.push_back(kesh::robot_service::releaseLocked(t, i));
      }
    }
    return 0;  // the services go with `released`, outside the lock
  });
}

int rs_create_context(uint16_t* handle) {
  return kesh::robot_service::guarded([&] {
    if (handle == nullptr) return static_cast<int>(RS_ERR_BAD_ARGUMENT);
    auto& t = kesh::robot_service::table();
    std::lock_guard<std::mutex> lock(t.tableMutex);
    std::size_t free = 0;
    while (free < t.keys.size() && t.keys[free].load(std::memory_order_relaxed) != 0) ++free;
    if (free == t.keys.size()) return static_cast<int>(RS_ERR_NO_FREE_CONTEXT);
    // At most 32 handles are taken, so a free one is at most 32 steps on: a
    // wrapped counter never hands out a handle that is still in use.
    std::uint16_t next = t.nextHandle;
    while (kesh::robot_service::handleInUse(t, next)) ++next;
    auto service = std::make_shared<ServiceInterface>();
    {
      kesh::robot_service::RsSlot& slot = t.slots[free];
      std::lock_guard<std::mutex> slotLock(slot.mutex);
      slot.service = std::move(service);
      slot.userFrame = RsFrame{};
      t.keys[free].store(kesh::robot_service::kTaken | next, std::memory_order_release);
    }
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
      std::size_t i = 0;
      while (i < t.keys.size() &&
             t.keys[i].load(std::memory_order_relaxed) != (kesh::robot_service::kTaken | handle)) {
        ++i;
      }
      if (i == t.keys.size()) return static_cast<int>(RS_ERR_UNKNOWN_HANDLE);
      released = kesh::robot_service::releaseLocked(t, i);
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
  const bool found = kesh::robot_service::withContext(
      kesh::robot_service::table(), handle, [](kesh::robot_service::RsSlot& slot) {
        slot.userFrame.coordType = vorn_robot_namespace::BaseFrame;
        slot.userFrame.calibrationMethod = 0;
        std::memset(slot.userFrame.pointJointAngles, 0, sizeof slot.userFrame.pointJointAngles);
      });
  return found ? 0 : RS_ERR_UNKNOWN_HANDLE;
}

int rs_set_user_coord(uint16_t handle,
                      const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool* frame) {
  if (frame == nullptr) return RS_ERR_UNKNOWN_HANDLE;
  const bool found = kesh::robot_service::withContext(
      kesh::robot_service::table(), handle,
      [frame](kesh::robot_service::RsSlot& slot) { slot.userFrame = *frame; });
  return found ? 0 : RS_ERR_UNKNOWN_HANDLE;
}

}  // extern "C"
