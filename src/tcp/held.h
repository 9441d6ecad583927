#pragma once

// What a client holds on this thread (its locks, a connect's turn), and what
// waits for the outermost one's release. Every record a client writes, and
// every call of the user's code it makes outside the record path (the
// script channel's connection-event callback), while this thread holds one
// of a client's locks reaches the user once this thread holds none. So no
// log handler or callback ever runs under a client's lock: a handler may
// call its client, and one that takes a lock of its own (a logger's mutex)
// or waits for another thread never meets a client lock held across it.
//
// The locks that count are Counted<> mutexes, RecursiveTimedMutex and the
// slot's connect turn (a lock held across a connect's waits). Leaves that
// never call out do not count: the slot's call count and the login gate
// (they wait on condition variables) and the log slot's own lock.
//
// The check: checkFree(what), where the user's code runs (a record's
// handler, a subscriber, a publish's builder, a script writer or event
// callback), reports a thread that holds a client lock there to the hook the
// tests install (onViolation); without a hook it does nothing.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "common_interface/logging.h"

namespace kesh {
namespace vorn_sdk {
namespace tcp {

namespace held_detail {
// This thread's count, and whether anything waits for it to reach 0: plain
// values (no dynamic initialisation, so no access wrapper), in the library's
// own static thread storage, read on every lock and unlock.
extern __thread int t_depth __attribute__((tls_model("initial-exec")));
extern __thread bool t_waiting __attribute__((tls_model("initial-exec")));
}  // namespace held_detail

class Held {
 public:
  // One more of a client's locks held by this thread. No throw.
  static void enter() noexcept { ++held_detail::t_depth; }
  // One fewer; the release of the last one issues what waited, in order,
  // on this thread. No throw: a call that throws is dropped.
  static void leave() noexcept {
    if (--held_detail::t_depth == 0 && held_detail::t_waiting) issue();
  }
  // How many this thread holds.
  static int depth() noexcept { return held_detail::t_depth; }

  // One record for `handler` (empty: the process-wide default): now when
  // this thread holds no client lock, else once it releases the last. The
  // same record again right behind one that waits is counted, not copied.
  // No throw: without memory the record is lost.
  static void record(std::shared_ptr<const LogHandler> handler, int level, const char* file,
                     int line, std::string text) noexcept;
  // `call` now when this thread holds no client lock (what it throws
  // propagates), else once it releases the last (what it throws then is
  // dropped). Throws std::bad_alloc.
  static void after(std::function<void()> call);

  // Reports this thread to the hook when it holds a client lock where
  // `what` (the user's code) is about to run. No throw.
  static void checkFree(const char* what) noexcept;
  using Violation = void (*)(const char* what, int depth);
  // Installs the check's hook (the tests); null removes it. Thread-safe.
  static void onViolation(Violation hook) noexcept;

 private:
  static void issue() noexcept;
};

// M (std::mutex, std::recursive_mutex) whose holders count (Held). Lockable,
// so std::lock_guard and std::unique_lock take it; not for
// std::condition_variable.
template <class M>
class Counted {
 public:
  void lock() {
    mutex_.lock();
    Held::enter();
  }
  bool try_lock() {
    if (!mutex_.try_lock()) return false;
    Held::enter();
    return true;
  }
  // Released first: what waited is issued without it.
  void unlock() {
    mutex_.unlock();
    Held::leave();
  }

 private:
  M mutex_;
};

using Mutex = Counted<std::mutex>;
using RecursiveMutex = Counted<std::recursive_mutex>;

}  // namespace tcp
}  // namespace vorn_sdk
}  // namespace kesh
