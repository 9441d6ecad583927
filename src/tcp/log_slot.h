#pragma once

// A channel's log handler and its records. The handler is replaced whole and
// read by pointer, so a record copies no std::function (a copy of a Python
// callable would take the interpreter lock for every record) and a record on
// one thread never races a replacement on another.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include "common_interface/logging.h"

namespace kesh {
namespace vorn_sdk {
namespace tcp {

class LogSlot {
 public:
  LogSlot() : handler_(std::make_shared<const LogHandler>()) {}

  // Replaces the handler; an empty one is ignored. The replaced handler is
  // released after the slot's lock. Thread-safe; throws std::bad_alloc.
  void set(LogHandler handler) {
    if (!handler) return;
    std::shared_ptr<const LogHandler> next = std::make_shared<const LogHandler>(std::move(handler));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      handler_.swap(next);
    }
  }
  // The current handler (empty: records go to the process-wide default).
  // Never null. Thread-safe; no throw.
  std::shared_ptr<const LogHandler> get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return handler_;
  }
  // A copy, for a getter. Thread-safe.
  LogHandler copy() const { return *get(); }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const LogHandler> handler_;
};

// One record over a handler held by pointer: the text is gathered in a
// stream and handed over whole (logRecord) when the record ends. A record
// into which nothing was streamed calls no handler. Not thread-safe: one
// record belongs to one thread; the end never throws.
class Record {
 public:
  Record(std::shared_ptr<const LogHandler> handler, int level, const char* file, int line)
      : handler_(std::move(handler)), level_(level), file_(file), line_(line) {}
  ~Record() {
    try {
      const std::string text = stream_.str();
      if (!text.empty()) logRecord(*handler_, level_, file_, line_, text);
    } catch (...) {
      // No memory for the text: the record is lost, the caller goes on.
    }
  }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;

  std::ostream& stream() { return stream_; }

 private:
  std::shared_ptr<const LogHandler> handler_;
  int level_;
  const char* file_;
  int line_;
  std::ostringstream stream_;
};

// Records (and other calls, such as a connection-event callback) of an
// operation that holds a lock, issued in order once the lock is released: a
// handler that waits for a lock held by a thread that waits for ours would
// otherwise deadlock. What is left is issued by the destructor (on an
// exception's way out), where a throwing call is ignored. Not thread-safe.
class Deferred {
 public:
  Deferred(const LogSlot& slot, const char* file) : slot_(slot), file_(file) {}
  ~Deferred() {
    try {
      flush();
    } catch (...) {
    }
  }
  Deferred(const Deferred&) = delete;
  Deferred& operator=(const Deferred&) = delete;

  // A record at `level` naming `line`; stream its text into the result.
  std::ostream& record(int level, int line) {
    items_.emplace_back();
    items_.back().level = level;
    items_.back().line = line;
    return items_.back().text;
  }
  void then(std::function<void()> call) {
    items_.emplace_back();
    items_.back().call = std::move(call);
  }
  // Issues everything in order; a call that throws leaves the rest for later.
  void flush() {
    while (!items_.empty()) {
      Item item = std::move(items_.front());
      items_.pop_front();
      if (item.call) {
        item.call();
      } else {
        const std::string text = item.text.str();
        if (!text.empty()) logRecord(*slot_.get(), item.level, file_, item.line, text);
      }
    }
  }

 private:
  struct Item {
    int level = 0;
    int line = 0;
    std::ostringstream text;
    std::function<void()> call;
  };
  const LogSlot& slot_;
  const char* file_;
  std::deque<Item> items_;
};

}  // namespace tcp
}  // namespace vorn_sdk
}  // namespace kesh

// A deferred record at `level` naming this line; stream the text into it.
#define TCP_DEFERRED(deferred, level) (deferred).record((level), __LINE__)

// One record over a LogSlot at `level`, naming `file` (the channel's header)
// and this line; stream the text into it. It reaches the handler at the end
// of the statement.
#define TCP_RECORD(file, slot, level) \
  ::kesh::vorn_sdk::tcp::Record((slot).get(), (level), (file), __LINE__).stream()
