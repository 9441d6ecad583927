// The interpreter-exit state shared by the call guard, the held callables and
// the exit hook (declared in conversions.h).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "python/bindings.h"
#include "python/conversions.h"
#include "src/client_threads.h"

namespace zudiro_py {
namespace {

std::atomic<bool> shutting_down{false};
std::atomic<bool> finalised{false};  // the interpreter is gone
std::atomic<int> inside{0};          // threads inside, entering or re-entering Python
std::atomic<int> released{0};        // threads in a library call, the lock released
std::mutex drained_mutex;
std::condition_variable drained;
thread_local int own_entries = 0;
thread_local bool hook_thread = false;

// The longest the hook waits for the other threads to leave Python.
constexpr std::chrono::seconds kDrainLimit{2};
// The longest the process end waits for the client threads to stop.
constexpr std::chrono::seconds kStopLimit{2};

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

// Runs after the interpreter's finalisation, before the process destroys its
// statics. Clients Python never freed (kept by a reference cycle) still have
// their threads, which would use statics that exit destroys: they are
// stopped and joined here, all within kStopLimit. Stopping them also ends
// the client calls of daemon threads blocked on a client's connection (a
// send or a connect to a silent peer); the hook then waits for the library
// calls of daemon threads to return (each thread then waits for the process
// end) and stops again what such a call made meanwhile. From now on no
// thread enters Python, the hook's neither.
void afterFinalisation() {
  finalised.store(true);
  namespace client_threads = kesh::vorn_sdk::client_threads;
  const auto deadline = std::chrono::steady_clock::now() + kStopLimit;
  const auto left = [deadline] {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now()));
  };
  client_threads::stopAll(kStopLimit / 2);
  {
    std::unique_lock<std::mutex> lock(drained_mutex);
    drained.wait_until(lock, deadline, [] { return released.load() == 0; });
  }
  client_threads::stopAll(left());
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

bool PyEntry::allowed() { return !finalised.load() && (hook_thread || !shutting_down.load()); }

bool PyEntry::nested() { return own_entries > 1; }

ReleaseGuard::ReleaseGuard() : state_(PyEval_SaveThread()) { released.fetch_add(1); }

bool ReleaseGuard::retake() {
  released.fetch_sub(1);
  if (finalised.load()) {
    std::lock_guard<std::mutex> lock(drained_mutex);
    drained.notify_all();
  }
  PyEntry entry;
  if (!PyEntry::allowed() && (finalised.load() || !PyEntry::nested())) return false;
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
  // Inside the interpreter's end, so before exit() destroys any static: a C
  // runtime atexit function would come after the statics the client threads
  // made after import (the keep-alive bytes, for one), destroyed in reverse
  // order of construction. That list serves only when the interpreter's is
  // full.
  if (Py_AtExit(&afterFinalisation) != 0) std::atexit(&afterFinalisation);
}

}  // namespace zudiro_py
