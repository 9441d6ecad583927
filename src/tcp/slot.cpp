#include "src/tcp/slot.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace kesh {
namespace vorn_sdk {
namespace tcp {

asio::error_code SocketLink::shut() noexcept {
  asio::error_code ec;
  socket.cancel(ec);
  if (socket.is_open()) ::shutdown(socket.native_handle(), SHUT_RDWR);
  return ec;
}

asio::error_code SocketLink::close() noexcept {
  asio::error_code ec;
  socket.close(ec);
  return ec;
}

asio::error_code DescriptorLink::shut() noexcept {
  if (fd() >= 0) ::shutdown(fd(), SHUT_RDWR);
  return {};
}

SlotCore::SlotCore(ConnectMode mode) : mode_(mode) {
  if (mode_ == ConnectMode::cancellable) {
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd_ < 0) throw std::system_error(errno, std::system_category(), "eventfd");
  }
}

SlotCore::~SlotCore() {
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

SlotCore::Use::Use(SlotCore& slot) : slot_(slot) {
  std::lock_guard<std::mutex> lock(slot_.calls_mutex_);
  ++slot_.calls_;
}

SlotCore::Use::~Use() {
  std::lock_guard<std::mutex> lock(slot_.calls_mutex_);
  --slot_.calls_;
  // Under the lock: once the count is seen at 0 the owner may go at once.
  slot_.calls_changed_.notify_all();
}

namespace {
// The innermost connect call on this thread (of any slot).
thread_local const SlotCore::Call* t_innermost = nullptr;
}  // namespace

SlotCore::Call::Call(SlotCore& slot) : Use(slot), outer_(t_innermost) {
  t_innermost = this;
  std::lock_guard<std::mutex> lock(slot_.calls_mutex_);
  ++slot_.connects_;
  // A cut counted before this is not this call's.
  noted_ = slot_.cuts_;
}

SlotCore::Call::~Call() {
  t_innermost = outer_;
  const bool had_turn = turn_;
  {
    std::lock_guard<std::mutex> lock(slot_.calls_mutex_);
    if (turn_) slot_.turn_taken_ = false;
    turn_ = false;
    --slot_.connects_;
    slot_.calls_changed_.notify_all();  // a call waiting for the turn
  }
  // On an exception's way out: what waited for the turn goes now.
  if (had_turn) Held::leave();
}

SlotCore::Turn SlotCore::Call::takeTurn() {
  // The connects of this slot that this one runs inside, on this thread.
  int nested = 0;
  for (const Call* c = outer_; c != nullptr; c = c->outer_) {
    if (&c->slot_ != &slot_) continue;
    if (c->turn_) return Turn::reentered;  // waiting would be waiting for ourselves
    ++nested;
  }
  if (nested > 1) return Turn::reentered;
  std::unique_lock<std::mutex> lock(slot_.calls_mutex_);
  // A cut wakes this wait (cutLocked notifies under calls_mutex_).
  slot_.calls_changed_.wait(lock, [this] { return cutShort() || !slot_.turn_taken_; });
  if (cutShort()) return Turn::cut;
  slot_.turn_taken_ = true;
  turn_ = true;
  // Held across the connect's waits: what it writes waits for its end.
  Held::enter();
  return Turn::taken;
}

void SlotCore::Call::giveBackTurn() {
  {
    std::lock_guard<std::mutex> lock(slot_.calls_mutex_);
    if (!turn_) return;
    turn_ = false;
    slot_.turn_taken_ = false;
    slot_.calls_changed_.notify_all();
  }
  // Outside the count's lock: a handler may connect again.
  Held::leave();
}

int SlotCore::connectCalls() const {
  std::lock_guard<std::mutex> lock(calls_mutex_);
  return connects_;
}

int SlotCore::calls() const {
  std::lock_guard<std::mutex> lock(calls_mutex_);
  return calls_;
}

void SlotCore::holdLocked(LinkState* link, int fd) {
  if (wake_fd_ >= 0) {
    std::uint64_t stale;
    (void)!::read(wake_fd_, &stale, sizeof stale);
  }
  held_link_ = link;
  held_fd_ = fd;
}

void SlotCore::releaseLocked(const LinkState* link) {
  if (link == nullptr || held_link_ != link) return;
  held_link_ = nullptr;
  held_fd_ = -1;
}

void SlotCore::cutLocked() {
  ++cuts_;
  if (wake_fd_ >= 0) {
    const std::uint64_t one = 1;
    (void)!::write(wake_fd_, &one, sizeof one);
  }
  if (held_link_ != nullptr) {
    // What a request on it reads next is our own end, not the peer's.
    held_link_->ended = true;
    held_link_->ending = Ending::own;
  }
  // A blocking connect, or a request of a handshake, ends once its socket
  // is shut down.
  if (mode_ == ConnectMode::blocking && held_fd_ >= 0) ::shutdown(held_fd_, SHUT_RDWR);
  { std::lock_guard<std::mutex> lock(calls_mutex_); }
  calls_changed_.notify_all();  // calls waiting for their turn
}

void SlotCore::cut() {
  std::lock_guard<Mutex> lock(mutex_);
  cutLocked();
}

void SlotCore::stop() {
  {
    std::lock_guard<Mutex> lock(mutex_);
    stopped_ = true;
    cutLocked();
  }
  // A call cut short leaves at once; the owner must outlive it.
  std::unique_lock<std::mutex> lock(calls_mutex_);
  calls_changed_.wait(lock, [this] { return calls_ == 0; });
}

asio::error_code SlotCore::connectFd(int fd, const asio::ip::tcp::endpoint& endpoint,
                                     const Call& call) {
  if (call.cutShort()) return asio::error::operation_aborted;
  if (mode_ == ConnectMode::blocking) return connectBlocking(fd, endpoint);
  return connectSocket(fd, endpoint, [this, &call](int socket_fd, short events) {
    return waitFd(socket_fd, events, nullptr, call);
  });
}

asio::error_code SlotCore::waitFd(int fd, short events, const Clock::time_point* deadline,
                                  const Call& call) {
  for (;;) {
    if (call.cutShort()) return asio::error::operation_aborted;
    int timeout = -1;
    if (deadline) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) return asio::error::timed_out;
      timeout = static_cast<int>(std::min<long long>(left + 1, 1 << 30));
    }
    pollfd p[2] = {{fd, events, 0}, {wake_fd_, POLLIN, 0}};
    const int r = ::poll(p, wake_fd_ >= 0 ? 2 : 1, timeout);
    if (r < 0) {
      if (errno == EINTR) continue;
      return asio::error_code(errno, asio::system_category());
    }
    if (wake_fd_ >= 0 && p[1].revents) {
      std::uint64_t count;
      (void)!::read(wake_fd_, &count, sizeof count);
      continue;  // a cut of this connect, or a stale one: looked at above
    }
    if (p[0].revents) return {};
  }
}

}  // namespace tcp
}  // namespace vorn_sdk
}  // namespace kesh
