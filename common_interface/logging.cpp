#include "common_interface/logging.h"

#include <cstdio>
#include <utility>

namespace kesh {

void defaultLogHandler(int level, const char* file, int line, const std::string& message) {
  static const char* const kLevelNames[] = {"Critical", "Error", "Warning",
                                            "Info",     "Debug", "BackTrace"};
  char number[16];
  const char* name = number;
  if (level >= 0 && level < static_cast<int>(sizeof kLevelNames / sizeof kLevelNames[0])) {
    name = kLevelNames[level];
  } else {
    std::snprintf(number, sizeof number, "%d", level);
  }
  std::fprintf(stderr, "[%s] [%s:%d] %s\n", name, file ? file : "", line, message.c_str());
  std::fflush(stderr);
}

template <>
LogHandler BaseClass_statics<void>::log_handler = defaultLogHandler;

LogBuf::LogBuf(LogHandler handler) : handler_(std::move(handler)) {}

LogBuf::~LogBuf() = default;

int LogBuf::sync() {
  if (text_.empty()) return 0;
  if (handler_) {
    // A record usually ends in a destructor: a failing handler (a Python
    // handler that raises, say) must not take the process down.
    try {
      handler_(level_, file_, line_, text_);
    } catch (...) {
    }
  }
  text_.clear();
  return 0;
}

LogBuf::int_type LogBuf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) {
    sync();
    return traits_type::not_eof(c);
  }
  text_.push_back(traits_type::to_char_type(c));
  return c;
}

std::streamsize LogBuf::xsputn(const char_type* s, std::streamsize n) {
  text_.append(s, static_cast<std::size_t>(n));
  return n;
}

namespace {

// The default is normally set by now; the last fallback covers a record
// written during another object's static initialisation, before it is.
LogHandler chooseHandler(const LogHandler& own) {
  if (own) return own;
  if (BaseClass_statics<void>::log_handler) return BaseClass_statics<void>::log_handler;
  return defaultLogHandler;
}

}  // namespace

void logRecord(const LogHandler& handler, int level, const char* file, int line,
               const std::string& text) noexcept {
  try {
    if (handler) {
      handler(level, file, line, text);
    } else if (BaseClass_statics<void>::log_handler) {
      BaseClass_statics<void>::log_handler(level, file, line, text);
    } else {
      defaultLogHandler(level, file, line, text);
    }
  } catch (...) {
  }
}

Log::Log(const LogHandler& handler) : buf_(chooseHandler(handler)), stream_(&buf_) {}

Log::~Log() { stream_.flush(); }

std::ostream& Log::stream(int level, const char* file, int line) {
  buf_.setLevel(level);
  buf_.setFile(file);
  buf_.setLine(line);
  return stream_;
}

}  // namespace kesh
