// The interpreter-exit state shared by the call guard, the held callables and
// the exit hook (declared in conversions.h).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "python/bindings.h"
#include "python/conversions.h"

namespace zudiro_py {
namespace {

std::atomic<bool> shutting_down{false};
std::atomic<int> inside{0};  // threads inside, entering or re-entering Python
std::mutex drained_mutex;
std::condition_variable drained;
thread_local int own_entries = 0;
thread_local bool hook_thread = false;

// The longest the hook waits for the other threads to leave Python.
constexpr std::chrono::seconds kDrainLimit{2};

[[noreturn]] void waitForProcessEnd() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

void onExit() {
  hook_thread = true;
  shutting_down.store(true);
  const int own = own_entries;
  PyThreadState* state = PyEval_SaveThread();
  {
    std::unique_lock<std::mutex> lock(drained_mutex);
    drained.wait_for(lock, kDrainLimit, [own] { return inside.load() == own; });
  }
  PyEval_RestoreThread(state);
}

}  // namespace

PyEntry::PyEntry() {
  ++own_entries;
  inside.fetch_add(1);
}

PyEntry::~PyEntry() {
  --own_entries;
  inside.fetch_sub(1);
  if (shutting_down.load()) {
    // Under the mutex, so the hook cannot miss it between test and wait.
    std::lock_guard<std::mutex> lock(drained_mutex);
    drained.notify_all();
  }
}

bool PyEntry::allowed() { return hook_thread || !shutting_down.load(); }

bool PyEntry::nested() { return own_entries > 1; }

bool ReleaseGuard::retake() {
  PyEntry entry;
  if (!PyEntry::allowed() && !PyEntry::nested()) return false;
  PyEval_RestoreThread(state_);
  return true;
}

ReleaseGuard::~ReleaseGuard() {
  // A daemon thread returning after the hook: no longer counted, it parks
  // until the process ends (taking the lock would unwind it here).
  if (!retake()) waitForProcessEnd();
}

void registerExitHook(py::module_& m) {
  (void)m;
  py::module_::import("atexit").attr("register")(py::cpp_function(&onExit));
}

}  // namespace zudiro_py
