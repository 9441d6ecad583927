#pragma once

// A channel's log handler and its records. The handler is replaced whole and
// read by pointer, so a record copies no std::function (a copy of a Python
// callable would take the interpreter lock for every record) and a record on
// one thread never races a replacement on another. Every record goes through
// Held: written while this thread holds a client lock, it reaches the
// handler once this thread holds none.

#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "common_interface/logging.h"
#include "src/tcp/held.h"

namespace kesh {
namespace vorn_sdk {
namespace tcp {

class LogSlot {
 public:
  LogSlot() : handler_(std::make_shared<const LogHandler>()) {}

  // Replaces the handler; an empty one is ignored, and so is any once the
  // slot is closed. The replaced handler is released after the slot's lock.
  // Thread-safe; throws std::bad_alloc.
  void set(LogHandler handler) {
    if (!handler) return;
    std::shared_ptr<const LogHandler> next = std::make_shared<const LogHandler>(std::move(handler));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (closed_) return;
      handler_.swap(next);
    }
  }
  // The owner's destruction, once its calls have left: every later record
  // (its own thread's on its way out) is dropped, so the handler is never
  // called after the destructor returned. Thread-safe; throws std::bad_alloc.
  void close() {
    std::shared_ptr<const LogHandler> none =
        std::make_shared<const LogHandler>([](int, const char*, int, const std::string&) {});
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;
      handler_.swap(none);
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
  // A leaf: nothing is called under it.
  mutable std::mutex mutex_;
  std::shared_ptr<const LogHandler> handler_;
  bool closed_ = false;
};

// One record over a handler held by pointer: the text is gathered in a
// stream and handed over whole (Held::record) when the record ends. A record
// into which nothing was streamed calls no handler. Not thread-safe: one
// record belongs to one thread; the end never throws.
class Record {
 public:
  Record(std::shared_ptr<const LogHandler> handler, int level, const char* file, int line)
      : handler_(std::move(handler)), level_(level), file_(file), line_(line) {}
  ~Record() {
    try {
      std::string text = stream_.str();
      if (!text.empty()) Held::record(std::move(handler_), level_, file_, line_, std::move(text));
    } catch (...) {
      // No memory for the text: the record is lost, the caller goes on.
    }
  }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;

  std::ostream& stream() { return stream_; }
  template <typename T>
  std::ostream& operator<<(const T& value) {
    return stream_ << value;
  }

 private:
  std::shared_ptr<const LogHandler> handler_;
  int level_;
  const char* file_;
  int line_;
  std::ostringstream stream_;
};

// Where a component's records go: its log slot, naming its header. For
// code that writes records of a component it does not own (the remote API
// client's version check writes the connector's). Not thread-safe itself:
// it only names the slot.
class Records {
 public:
  Records(const LogSlot& slot, const char* file) : slot_(slot), file_(file) {}
  // A record at `level` naming `line` (of `file`, when given, instead of
  // the component's); stream its text into the result before the statement
  // ends.
  Record record(int level, int line, const char* file = nullptr) const {
    return Record(slot_.get(), level, file ? file : file_, line);
  }

 private:
  const LogSlot& slot_;
  const char* file_;
};

}  // namespace tcp
}  // namespace vorn_sdk
}  // namespace kesh

// One record over a LogSlot at `level`, naming `file` (the channel's header)
// and this line; stream the text into it. It reaches the handler at the end
// of the statement, or once this thread holds no client lock (Held).
#define TCP_RECORD(file, slot, level) \
  ::kesh::vorn_sdk::tcp::Record((slot).get(), (level), (file), __LINE__).stream()
