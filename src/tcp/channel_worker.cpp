#include "src/tcp/channel_worker.h"

#include <cxxabi.h>
#include <pthread.h>

#include <asio/post.hpp>

#include "src/client_threads.h"

namespace kesh {
namespace vorn_sdk {
namespace tcp {

void ChannelWorker::start(const void* key, const char* name, std::function<void()> stop,
                          std::function<void()> body) {
  client_threads::start(key, std::move(stop), [name, body = std::move(body)] {
    ::pthread_setname_np(::pthread_self(), name);
    body();
  });
}

void ChannelWorker::join(const void* key) noexcept { client_threads::join(key); }

bool ChannelWorker::login(std::chrono::microseconds limit, std::chrono::microseconds& waited) {
  const auto start = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> lock(mutex_);
  logined_ = true;
  acknowledged_ = false;
  wake_.notify_all();
  // Only a time-out past the limit fails; the stop ends the wait at once
  // (the thread passes its gate on the way out: no login of ours).
  acknowledge_.wait_until(lock, start + limit + std::chrono::microseconds(1),
                          [this] { return acknowledged_ || !running_; });
  waited = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start);
  return acknowledged_ && running_;
}

void ChannelWorker::requestPause() {
  // Counted, so a login that sets the flag again before the thread looks
  // still ends this round and the thread acknowledges that login. A polling
  // thread waits inside the loop, not on the condition: the no-op wakes it
  // (posted only then, so no-ops do not pile up while nobody polls).
  ++pause_requests_;
  wake_.notify_all();
  if (polling_) asio::post(io_, [] {});
}

void ChannelWorker::stop() noexcept {
  io_.stop();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    logined_ = false;
  }
  wake_.notify_all();
  acknowledge_.notify_all();  // a login waiting for the thread
  io_.stop();                 // again: the thread may have restarted the loop in between
}

void ChannelWorker::poll(const std::function<bool()>& gone,
                         const std::function<void(const std::exception&)>& failed) {
  polling_ = true;
  struct Done {
    std::atomic<bool>& polling;
    ~Done() { polling = false; }
  } done{polling_};
  for (;;) {
    // Also a socket closed before this round began, whose closer could not
    // wake the loop.
    if (gone && gone()) logined_ = false;
    if (!logined_ || !running_ || pauseRequested()) break;
    try {
      if (io_.run_one() == 0) break;  // stopped: the channel is going away
    } catch (const abi::__forced_unwind&) {
      throw;
    } catch (const std::exception& e) {
      if (!failed) throw;
      failed(e);
    }
  }
}

}  // namespace tcp
}  // namespace vorn_sdk
}  // namespace kesh
