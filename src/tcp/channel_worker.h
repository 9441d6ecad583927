#pragma once

// The thread of a channel that reads on its own (the real-time and script
// channels): a named thread noted in the client-thread registry, the login
// gate with its acknowledgement, pause requests, the poll loop over the
// channel's event loop, and the stop. The channel keeps what it does while
// polling (its reads, timers and protocol).
//
// The gate: the thread waits while running and not logged in; on its way
// into a polling round it acknowledges, notes the pause count and restarts
// the event loop (only this thread runs and restarts the loop). login() sets
// the flag, clears the acknowledgement, wakes the thread and waits for the
// acknowledgement; a thread already polling does not acknowledge, so a
// second login times out while polling goes on.
//
// A polling round ends when the flag is cleared, a pause is requested (a
// login that sets the flag again before the thread looked still ends the
// round, so the thread acknowledges it), the channel finds its connection
// gone, or the loop is stopped.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <asio/io_context.hpp>

namespace kesh {
namespace vorn_sdk {
namespace tcp {

class ChannelWorker {
 public:
  explicit ChannelWorker(asio::io_context& io) : io_(io) {}
  ChannelWorker(const ChannelWorker&) = delete;
  ChannelWorker& operator=(const ChannelWorker&) = delete;

  // Starts the thread under `key` (the owning object) in the client-thread
  // registry: it takes the name `name` and runs `body`; `stop` asks it to
  // end (see client_threads::start). Throws std::system_error when no thread
  // can be started.
  static void start(const void* key, const char* name, std::function<void()> stop,
                    std::function<void()> body);
  // The owner's end of the thread: returns once it has ended; on the thread
  // itself it waits for nothing (the thread ends by itself). No throw.
  static void join(const void* key) noexcept;

  // The flags, readable from any thread without a lock.
  bool running() const { return running_; }
  bool logined() const { return logined_; }
  // Clearing needs no wake-up: the thread waits only while the flag is clear.
  void clearLogined() { logined_ = false; }

  // Caller's side. Opens the gate and waits (on a condition, not spinning) at
  // most `limit` for the thread's acknowledgement. Returns true when
  // acknowledged; `waited` is the time it took. The flag stays set after a
  // time-out. stop() ends the wait at once: false, and running() is false.
  bool login(std::chrono::microseconds limit, std::chrono::microseconds& waited);
  // Asks the polling round to end now: counted, the waiting thread woken and
  // a polling thread's loop woken by a no-op. Thread-safe; no throw but
  // std::bad_alloc.
  void requestPause();
  // Ends the thread's work: the loop stopped, running and logged in cleared,
  // the thread and a login waiting for it woken. Waits for nothing.
  // Thread-safe; no throw.
  void stop() noexcept;

  // Thread's side. Waits at the gate; returns false once stopped. On its way
  // through it acknowledges, notes the pause count and restarts the loop;
  // `at_gate` runs there too, under the gate's lock.
  template <typename AtGate>
  bool enter(AtGate&& at_gate) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (running_ && !logined_) wake_.wait(lock);
    acknowledged_ = true;
    acknowledge_.notify_all();
    pauses_seen_ = pause_requests_.load();
    io_.restart();
    at_gate();
    return running_;
  }
  bool enter() {
    return enter([] {});
  }
  // Whether a pause was asked for since the thread last passed the gate.
  bool pauseRequested() const { return pause_requests_ != pauses_seen_; }
  // One polling round: runs the loop's handlers one at a time while logged
  // in, running and not paused. `gone()` is asked before every handler: true
  // (the channel's socket is closed) ends the round with the flag cleared.
  // `failed(e)` receives a handler's std::exception (abi::__forced_unwind
  // passes); when it is empty the exception leaves the round.
  void poll(const std::function<bool()>& gone,
            const std::function<void(const std::exception&)>& failed);
  bool polling() const { return polling_; }

 private:
  asio::io_context& io_;
  std::mutex mutex_;                     // the gate's lock: a leaf
  std::condition_variable wake_;         // the thread waits here for a login
  std::condition_variable acknowledge_;  // a login waits here for the thread
  std::atomic<bool> running_{true};
  std::atomic<bool> logined_{false};
  std::atomic<bool> acknowledged_{false};
  std::atomic<bool> polling_{false};
  std::atomic<unsigned> pause_requests_{0};
  std::atomic<unsigned> pauses_seen_{0};  // written by the thread only
};

}  // namespace tcp
}  // namespace vorn_sdk
}  // namespace kesh
