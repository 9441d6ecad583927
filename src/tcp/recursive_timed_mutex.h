#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

#include "src/tcp/held.h"

namespace kesh {
namespace vorn_sdk {

// A recursive mutex whose lock can be tried with a time limit. Built on a
// plain mutex and a condition variable so that thread checkers see every
// acquisition (std::recursive_timed_mutex's timed path is invisible to them
// with this toolchain). Meets the Lockable and TimedLockable requirements for
// lock(), try_lock_for() and unlock(). A client lock: its holders count
// (tcp::Held). Thread-safe; never throws except std::system_error from the
// underlying primitives.
class RecursiveTimedMutex {
 public:
  void lock() {
    std::unique_lock<std::mutex> guard(mutex_);
    released_.wait(guard, [this] { return acquire(); });
  }
  bool try_lock() {
    std::lock_guard<std::mutex> guard(mutex_);
    return acquire();
  }
  template <typename Rep, typename Period>
  bool try_lock_for(const std::chrono::duration<Rep, Period>& timeout) {
    std::unique_lock<std::mutex> guard(mutex_);
    return released_.wait_for(guard, timeout, [this] { return acquire(); });
  }
  // Waits until the lock is had (true) or `give_up()` answers true (false,
  // without the lock). give_up is asked again whenever the lock is released
  // and whenever wake() is called, under this object's inner mutex.
  template <typename GiveUp>
  bool lockUnless(GiveUp&& give_up) {
    std::unique_lock<std::mutex> guard(mutex_);
    for (;;) {
      if (give_up()) return false;
      if (acquire()) return true;
      released_.wait(guard);
    }
  }
  // The same, giving up at `deadline` too.
  template <typename GiveUp, typename Clock, typename Duration>
  bool lockUnless(GiveUp&& give_up, const std::chrono::time_point<Clock, Duration>& deadline) {
    std::unique_lock<std::mutex> guard(mutex_);
    for (;;) {
      if (give_up()) return false;
      if (acquire()) return true;
      if (released_.wait_until(guard, deadline) == std::cv_status::timeout) {
        return !give_up() && acquire();
      }
    }
  }
  // Wakes every lockUnless() waiter to ask its give_up again.
  void wake() {
    { std::lock_guard<std::mutex> guard(mutex_); }
    released_.notify_all();
  }
  // Whether the calling thread holds the lock. Without the inner mutex: the
  // owner reads as this thread only while this thread holds the lock.
  bool heldByThisThread() const {
    return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
  }
  // Must be called by the owning thread. Released first: what waited for
  // it (Held) is issued without it.
  void unlock() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (--depth_ == 0) {
        owner_.store(std::thread::id(), std::memory_order_relaxed);
        released_.notify_all();  // a waiter that gives up must not swallow the wake-up
      }
    }
    tcp::Held::leave();
  }

 private:
  // Under mutex_; counts a success.
  bool acquire() {
    const auto me = std::this_thread::get_id();
    if (depth_ == 0) owner_.store(me, std::memory_order_relaxed);
    if (owner_.load(std::memory_order_relaxed) != me) return false;
    ++depth_;
    tcp::Held::enter();
    return true;
  }

  std::mutex mutex_;
  std::condition_variable released_;
  std::atomic<std::thread::id> owner_{};
  std::size_t depth_ = 0;
};

}  // namespace vorn_sdk
}  // namespace kesh
