#include "src/client_threads.h"

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kesh {
namespace vorn_sdk {
namespace client_threads {
namespace {

using Clock = std::chrono::steady_clock;

struct Entry {
  const void* key = nullptr;
  std::function<void()> stop;  // empty once the thread left
  bool left = false;
  // The thread, until a joiner takes it out (or it is detached).
  std::thread thread;
  std::thread::id id;
  bool joining = false;  // taken out by a joiner
  bool joined = false;
};
using EntryPtr = std::shared_ptr<Entry>;

struct Registry {
  std::mutex mutex;
  std::condition_variable changed;  // a thread left or was joined
  std::unordered_map<const void*, EntryPtr> threads;

  // Forgets the entry unless its key has been taken by another since.
  void forget(const EntryPtr& entry) {
    const auto it = threads.find(entry->key);
    if (it != threads.end() && it->second == entry) threads.erase(it);
  }
};

// Never destroyed: a thread may leave while the process exits.
Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

void leaveEntry(const EntryPtr& entry) noexcept {
  Registry& r = registry();
  std::function<void()> stop;  // released unlocked
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    entry->left = true;
    stop.swap(entry->stop);
    // The owner's join() or stopAll() forgets it, once joined.
  }
  r.changed.notify_all();
}

// Runs every stop; the caller holds the registry lock.
void stopEach(Registry& r) {
  for (auto& item : r.threads) {
    if (item.second->stop) item.second->stop();
  }
}

}  // namespace

void start(const void* key, std::function<void()> stop, std::function<void()> body) {
  Registry& r = registry();
  auto entry = std::make_shared<Entry>();
  entry->key = key;
  entry->stop = std::move(stop);
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    r.threads[key] = entry;
  }
  try {
    std::thread thread([entry, body = std::move(body)] {
      struct Leave {
        const EntryPtr& entry;
        ~Leave() { leaveEntry(entry); }
      } leave{entry};
      body();
    });
    std::lock_guard<std::mutex> lock(r.mutex);
    entry->id = thread.get_id();
    entry->thread = std::move(thread);
  } catch (...) {
    std::lock_guard<std::mutex> lock(r.mutex);
    r.forget(entry);
    throw;
  }
}

void join(const void* key) noexcept {
  Registry& r = registry();
  std::unique_lock<std::mutex> lock(r.mutex);
  const auto it = r.threads.find(key);
  if (it == r.threads.end()) return;
  const EntryPtr entry = it->second;
  if (entry->id == std::this_thread::get_id()) {
    // The thread ends its own owner: it cannot wait for itself.
    if (entry->thread.joinable()) entry->thread.detach();
    r.forget(entry);
    return;
  }
  if (entry->thread.joinable()) {
    std::thread thread = std::move(entry->thread);
    entry->joining = true;
    lock.unlock();
    thread.join();
    lock.lock();
    entry->joined = true;
    r.changed.notify_all();
  } else {
    // stopAll() is joining it.
    r.changed.wait(lock, [&entry] { return entry->joined || !entry->joining; });
  }
  r.forget(entry);
}

bool stopAll(std::chrono::milliseconds limit) noexcept {
  const auto deadline = Clock::now() + limit;
  Registry& r = registry();
  {
    // (Not waiting: a helper of an earlier call may hold the lock for good.)
    std::unique_lock<std::mutex> lock(r.mutex, std::try_to_lock);
    if (lock.owns_lock() && r.threads.empty()) return true;
  }
  // The stops run on a helper thread: one that waits behind a client call
  // holding its client's lock then keeps only the helper (and the registry,
  // also for a later call of this) past the limit, not the process end.
  try {
    std::promise<void> stopped;
    std::future<void> done = stopped.get_future();
    std::thread helper([stopped = std::move(stopped)]() mutable {
      {
        Registry& all = registry();
        std::lock_guard<std::mutex> lock(all.mutex);
        stopEach(all);
      }
      stopped.set_value();
    });
    if (done.wait_until(deadline) != std::future_status::ready) {
      helper.detach();
      return false;
    }
    helper.join();
  } catch (...) {
    // No thread to spare: stop from here.
    std::lock_guard<std::mutex> lock(r.mutex);
    stopEach(r);
  }

  std::unique_lock<std::mutex> lock(r.mutex);
  const bool all_left = r.changed.wait_until(lock, deadline, [&r] {
    for (const auto& item : r.threads)
      if (!item.second->left) return false;
    return true;
  });
  // Threads that left run only their last few steps: join them, so none is
  // still running (nor leaked) when the process ends.
  std::vector<std::pair<EntryPtr, std::thread>> joins;
  bool all_joined = true;
  for (auto& item : r.threads) {
    const EntryPtr& entry = item.second;
    if (!entry->left) continue;
    if (entry->thread.joinable()) {
      entry->joining = true;
      joins.emplace_back(entry, std::move(entry->thread));
    } else if (!entry->joining) {
      all_joined = false;  // still being started
    }
  }
  lock.unlock();
  for (auto& j : joins) j.second.join();
  lock.lock();
  for (auto& j : joins) {
    j.first->joined = true;
    r.forget(j.first);
  }
  r.changed.notify_all();
  return all_left && all_joined;
}

}  // namespace client_threads
}  // namespace vorn_sdk
}  // namespace kesh
