#include "src/tcp/held.h"

#include <atomic>
#include <utility>
#include <vector>

namespace kesh {
namespace vorn_sdk {
namespace tcp {

namespace {

// A record or a call that waits for this thread's last client lock.
struct Waiting {
  std::shared_ptr<const LogHandler> handler;
  int level = 0;
  const char* file = "";
  int line = 0;
  std::string text;
  int repeat = 1;
  std::function<void()> call;  // set: a call, not a record
};
using Queue = std::vector<Waiting>;

using held_detail::t_depth;
using held_detail::t_waiting;

__thread Queue* t_queue __attribute__((tls_model("initial-exec"))) = nullptr;
// Frees this thread's queue when it ends.
thread_local std::unique_ptr<Queue> t_queue_owner;

std::atomic<Held::Violation> g_hook{nullptr};

Queue& queue() {
  if (!t_queue) {
    t_queue_owner = std::make_unique<Queue>();
    t_queue = t_queue_owner.get();
  }
  return *t_queue;
}

const LogHandler& handlerOf(const std::shared_ptr<const LogHandler>& handler) {
  static const LogHandler kDefault;  // empty: the process-wide default
  return handler ? *handler : kDefault;
}

void deliver(const Waiting& w) noexcept {
  Held::checkFree("a log handler");
  for (int i = 0; i < w.repeat; ++i)
    logRecord(handlerOf(w.handler), w.level, w.file, w.line, w.text);
}

}  // namespace

namespace held_detail {
__thread int t_depth __attribute__((tls_model("initial-exec"))) = 0;
__thread bool t_waiting __attribute__((tls_model("initial-exec"))) = false;
}  // namespace held_detail

// What waited, in order. Taken out first: a handler that calls its client
// queues (and issues) its own records meanwhile.
void Held::issue() noexcept {
  Queue out;
  out.swap(*t_queue);
  t_waiting = false;
  for (Waiting& w : out) {
    if (!w.call) {
      deliver(w);
      continue;
    }
    try {
      w.call();
    } catch (...) {
      // Nobody to tell: the call that queued it has returned.
    }
  }
  out.clear();
  if (t_queue->empty()) t_queue->swap(out);  // keeps the capacity for the next
}

void Held::record(std::shared_ptr<const LogHandler> handler, int level, const char* file, int line,
                  std::string text) noexcept {
  if (t_depth == 0) {
    checkFree("a log handler");
    logRecord(handlerOf(handler), level, file, line, text);
    return;
  }
  try {
    Queue& q = queue();
    if (!q.empty()) {
      Waiting& last = q.back();
      if (!last.call && last.handler == handler && last.level == level && last.line == line &&
          last.file == file && last.text == text) {
        ++last.repeat;
        return;
      }
    }
    q.push_back(Waiting{std::move(handler), level, file, line, std::move(text), 1, {}});
    t_waiting = true;
  } catch (...) {
    // No memory for it: the record is lost, the caller goes on.
  }
}

void Held::after(std::function<void()> call) {
  if (t_depth == 0) {
    call();
    return;
  }
  Waiting w;
  w.call = std::move(call);
  queue().push_back(std::move(w));
  t_waiting = true;
}

void Held::checkFree(const char* what) noexcept {
  if (t_depth == 0) return;
  const Violation hook = g_hook.load(std::memory_order_acquire);
  if (hook) hook(what, t_depth);
}

void Held::onViolation(Violation hook) noexcept { g_hook.store(hook, std::memory_order_release); }

}  // namespace tcp
}  // namespace vorn_sdk
}  // namespace kesh
