// The interpreter-exit state shared by the call guard, the held callables and
// the exit hook (declared in conversions.h).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

#include "python/bindings.h"
#include "python/conversions.h"
#include "src/client_threads.h"

namespace zudiro_py {
namespace {

std::atomic<bool> shutting_down{false};
std::atomic<bool> finalised{false};  // the interpreter is gone
std::atomic<int> inside{0};          // threads inside, entering or re-entering Python
std::atomic<int> released{0};        // threads in a library call, the lock released
// Never destroyed: a daemon thread whose library call returns while the
// process destroys its statics still tells the hook it left (it then parks
// until the process ends), so these must outlive every static destructor.
std::mutex& drained_mutex = *new std::mutex;
std::condition_variable& drained = *new std::condition_variable;
thread_local int own_entries = 0;
thread_local bool hook_thread = false;

// The bound calls of this thread that wait for the library with the lock
// released, and the exception kept for the innermost one (Pending).
thread_local int released_calls = 0;
thread_local KeptError kept;
// The main thread's id: only there does a pending call of the interpreter run.
std::atomic<unsigned long> main_thread{0};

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

ReleaseGuard::ReleaseGuard(bool in_call)
    : state_(nullptr),
      in_call_(in_call),
      exceptions_(std::uncaught_exceptions()),
      outer_(std::exchange(kept, KeptError{})) {
  ++released_calls;
  state_ = PyEval_SaveThread();
  released.fetch_add(1);
}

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

// NOLINTNEXTLINE(bugprone-exception-escape): raises the kept exception, by design
ReleaseGuard::~ReleaseGuard() noexcept(false) {
  // A daemon thread returning after the hook: no longer counted, it parks
  // until the process ends (taking the lock would unwind it here).
  if (!retake()) waitForProcessEnd();
  --released_calls;
  const KeptError mine = std::exchange(kept, outer_);
  if (mine.type == nullptr) return;
  if (!in_call_ || std::uncaught_exceptions() > exceptions_) {
    // No call to raise from, or one that already leaves by its own exception.
    Pending::raiseLater(mine);
    return;
  }
  PyErr_Restore(mine.type, mine.value, mine.trace);
  throw py::error_already_set();
}

namespace {

// An exception for raiseLater, with the number of callables running when it
// is due: it waits while more run.
struct Later {
  KeptError error;
  int depth;
};
thread_local int callables = 0;
thread_local Later* waiting = nullptr;  // due once the callables above end

void drop(KeptError& e) {
  Py_XDECREF(e.type);
  Py_XDECREF(e.value);
  Py_XDECREF(e.trace);
  e = KeptError{};
}

// Run by the interpreter on the main thread when it checks for signals:
// raises the exception unless a later callable of the same call runs now
// (a log handler's next record), which would lose it again; it then waits
// for that callable to end.
int raiseHeld(void* held) {
  auto* later = static_cast<Later*>(held);
  if (callables > later->depth) {
    if (waiting == nullptr) {
      waiting = later;
    } else {  // the first one stays
      drop(later->error);
      delete later;
    }
    return 0;
  }
  // Raised as a raise statement here would: in an except block, the
  // exception handled there becomes its context.
  PyObject* type = nullptr;
  PyObject* handled = nullptr;
  PyObject* trace = nullptr;
  PyErr_GetExcInfo(&type, &handled, &trace);
  Py_XDECREF(type);
  Py_XDECREF(trace);
  PyObject* value = later->error.value;
  PyObject* context = value != nullptr && PyExceptionInstance_Check(value)
                          ? PyException_GetContext(value)
                          : Py_None;  // a new reference, or no context to set
  if (context == nullptr && handled != nullptr && handled != Py_None && handled != value) {
    PyException_SetContext(value, handled);  // takes the reference
  } else {
    Py_XDECREF(handled);
  }
  if (context != Py_None) Py_XDECREF(context);
  PyErr_Restore(later->error.type, later->error.value, later->error.trace);
  delete later;
  return -1;
}

void schedule(Later* later);

// raiseLater for the Python code running at `depth` callables.
void raiseAt(KeptError mine, int depth) {
  if (PyThread_get_thread_ident() == main_thread.load()) {
    schedule(new Later{mine, depth});
    return;
  }
  PyThreadState_SetAsyncExc(PyThread_get_thread_ident(), mine.type);
  drop(mine);
}

void schedule(Later* later) {
  if (Py_AddPendingCall(&raiseHeld, later) == 0) return;
  // The interpreter's queue is full: its type at least.
  PyThreadState_SetAsyncExc(PyThread_get_thread_ident(), later->error.type);
  drop(later->error);
  delete later;
}

}  // namespace

Pending::Scope::Scope() { ++callables; }

Pending::Scope::~Scope() {
  --callables;
  if (waiting != nullptr && callables <= waiting->depth) schedule(std::exchange(waiting, nullptr));
}

bool Pending::mustSurface(const py::error_already_set& e) { return !e.matches(PyExc_Exception); }

void Pending::keep(const py::error_already_set& e, bool lock_was_held) {
  KeptError mine{e.type().inc_ref().ptr(), e.value().inc_ref().ptr(), e.trace().inc_ref().ptr()};
  if (lock_was_held) {
    // No guard of ours ends that call: due for its caller, which called
    // this callable (and any that run when it is due) through it.
    raiseAt(mine, callables - 1);
  } else if (released_calls > 0 && kept.type == nullptr) {
    kept = mine;
  } else {  // a library thread, or not the first one
    drop(mine);
  }
}

void Pending::raiseLater(KeptError mine) { raiseAt(mine, callables); }

void registerExitHook(py::module_& m) {
  (void)m;
  main_thread.store(
      py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>());
  py::module_::import("atexit").attr("register")(py::cpp_function(&onExit));
  // Inside the interpreter's end, so before exit() destroys any static: a C
  // runtime atexit function would come after the statics the client threads
  // made after import (the keep-alive bytes, for one), destroyed in reverse
  // order of construction. That list serves only when the interpreter's is
  // full.
  if (Py_AtExit(&afterFinalisation) != 0) std::atexit(&afterFinalisation);
}

}  // namespace zudiro_py
