#include "src/client_threads.h"

#include <condition_variable>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace kesh {
namespace vorn_sdk {
namespace client_threads {
namespace {

struct Registry {
  std::mutex mutex;
  std::condition_variable left;
  std::unordered_map<const void*, std::function<void()>> threads;
};

// Never destroyed: a thread may leave while the process exits.
Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

}  // namespace

void enter(const void* key, std::function<void()> stop) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.threads[key] = std::move(stop);
}

void leave(const void* key) noexcept {
  Registry& r = registry();
  std::function<void()> stop;  // released unlocked
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.threads.find(key);
    if (it == r.threads.end()) return;
    stop = std::move(it->second);
    r.threads.erase(it);
  }
  r.left.notify_all();
}

bool stopAll(std::chrono::milliseconds limit) noexcept {
  Registry& r = registry();
  std::unique_lock<std::mutex> lock(r.mutex);
  for (auto& thread : r.threads) thread.second();
  return r.left.wait_for(lock, limit, [&r] { return r.threads.empty(); });
}

}  // namespace client_threads
}  // namespace vorn_sdk
}  // namespace kesh
