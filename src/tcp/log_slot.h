#pragma once

// A channel's log handler and its records. The handler is replaced whole and
// read by pointer, so a record copies no std::function (a copy of a Python
// callable would take the interpreter lock for every record) and a record on
// one thread never races a replacement on another.

#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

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
// otherwise deadlock, and one that calls the same object again would find
// the operation half done. What is left is issued by the destructor (on an
// exception's way out), where a throwing call is ignored. Holding nothing
// costs no allocation. Not thread-safe.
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

  // A record at `level` naming `line` (of `file`, when given, instead of
  // this object's); stream its text into the result.
  std::ostream& record(int level, int line, const char* file = nullptr) {
    items_.emplace_back();
    Item& item = items_.back();
    item.level = level;
    item.line = line;
    item.file = file;
    item.stream = std::make_unique<std::ostringstream>();
    return *item.stream;
  }
  // A record of a text that outlives this object (a literal): the same
  // record again right after it is counted, not copied.
  void fixed(int level, int line, const char* text) {
    if (!items_.empty()) {
      Item& last = items_.back();
      if (last.fixed == text && last.level == level && last.line == line) {
        ++last.repeat;
        return;
      }
    }
    items_.emplace_back();
    Item& item = items_.back();
    item.level = level;
    item.line = line;
    item.fixed = text;
  }
  void then(std::function<void()> call) {
    items_.emplace_back();
    items_.back().call = std::move(call);
  }
  // Issues everything in order; a call that throws leaves the rest for later.
  void flush() {
    if (items_.empty()) return;
    std::size_t done = 0;
    struct Erase {
      std::vector<Item>& items;
      std::size_t& done;
      ~Erase() { items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(done)); }
    } erase{items_, done};
    std::shared_ptr<const LogHandler> handler;
    while (done < items_.size()) {
      Item item = std::move(items_[done++]);
      if (item.call) {
        item.call();
        continue;
      }
      if (!handler) handler = slot_.get();
      const std::string text = item.stream ? item.stream->str() : std::string(item.fixed);
      if (text.empty()) continue;
      const char* file = item.file ? item.file : file_;
      for (int i = 0; i < item.repeat; ++i) logRecord(*handler, item.level, file, item.line, text);
    }
  }

 private:
  struct Item {
    int level = 0;
    int line = 0;
    int repeat = 1;
    const char* file = nullptr;  // null: the Deferred's
    const char* fixed = nullptr;
    std::unique_ptr<std::ostringstream> stream;
    std::function<void()> call;
  };
  const LogSlot& slot_;
  const char* file_;
  std::vector<Item> items_;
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
