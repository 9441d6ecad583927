#pragma once

/// \file
/// The library's log records. One logging statement makes one record (level,
/// source file base name, line, text) and hands it whole to a LogHandler: the
/// component's own one, or the process-wide default when the component has none.
///
/// A component keeps one `LogHandler` member, empty when constructed, and writes
///
///   ZUDIRO_LOG(handler_, 3) << "Connect to " << ip << ":" << port;
///
/// The record reaches the handler once, at the end of the statement, on the
/// writing thread. Levels: 0 "Critical", 1 "Error", 2 "Warning", 3 "Info",
/// 4 "Debug", 5 "BackTrace"; the library itself writes only 1 to 4 and filters
/// nothing. There is no lock in the logging path: a handler must accept calls
/// from several threads at once.

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>

#include "common_interface/export.h"

/// The library's C++ interface: the remote API (common_interface), the clients
/// (vorn_sdk), robot math (robot_math), and the log record and its handler.
namespace kesh {

/// (level, file base name, line, text). The file points into a string literal
/// that lives as long as the process. A handler may throw: the record is then
/// lost and nothing propagates.
using LogHandler =
    std::function<void(int level, const char* file, int line, const std::string& message)>;

/// The process-wide default handler: prints one record to standard error.
/// Writes "[<level name>] [<file>:<line>] <message>" and a line feed in one formatted write and
/// flushes; a level outside 0 to 5 is printed as its number. Thread-safe (standard error
/// locks each write). Never throws.
ZUDIRO_API void defaultLogHandler(int level, const char* file, int line,
                                  const std::string& message);

/// Holds the process-wide default handler (T is void).
template <typename T>
struct BaseClass_statics {
  /// The process-wide default handler, used by every record whose component
  /// has no handler of its own. Holds defaultLogHandler from static
  /// initialisation on; the library never replaces it. A program that replaces
  /// it must do so before any thread writes a record (it is not guarded).
  static LogHandler log_handler;
};
/// The default handler; defined (and initialised) in the library only.
template <>
ZUDIRO_API LogHandler BaseClass_statics<void>::log_handler;

/// The base name of a path: the part after the last '/'.
/// Points into the given string, so for __FILE__ it lives as long as the process.
constexpr const char* fileBaseName(const char* path) noexcept {
  const char* base = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/') base = p + 1;
  }
  return base;
}

/// The buffer of one record in the making. It has no put area, so every
/// character written reaches it and is gathered into the text. A flush hands
/// the text gathered so far to the handler (only when it is not empty) and
/// empties it; an exception from the handler is absorbed and that text is lost.
/// Not thread-safe: one record belongs to one thread.
class ZUDIRO_API LogBuf : public std::streambuf {
 public:
  /// A record buffer over handler; an empty handler makes every flush a no-op.
  explicit LogBuf(LogHandler handler);
  ~LogBuf() override;

  /// Sets the record's level (1 Error to 4 Debug in the library's records).
  void setLevel(int level) noexcept { level_ = level; }
  /// Sets the record's file base name; file must outlive the record (a literal such as __FILE__).
  void setFile(const char* file) noexcept { file_ = file; }
  /// Sets the record's line.
  void setLine(int line) noexcept { line_ = line; }

 protected:
  /// Hands the gathered text to the handler. Returns 0.
  int sync() override;
  /// End-of-file flushes; any other character is appended. Returns c (never end-of-file).
  int_type overflow(int_type c) override;
  /// Appends the n characters at s. Returns n.
  std::streamsize xsputn(const char_type* s, std::streamsize n) override;

 private:
  std::string text_;
  int level_ = 0;
  LogHandler handler_;
  const char* file_ = "";
  int line_ = 0;
};

/// Hands one whole record with a ready text to handler, or to the default when it is empty.
/// For hot paths: no stream and no copy of the handler. An exception from the handler is
/// absorbed. Never throws. Thread-safe as far as the handler is.
ZUDIRO_API void logRecord(const LogHandler& handler, int level, const char* file, int line,
                          const std::string& text) noexcept;

/// One record in the making. Made over the component's handler: a copy of it
/// when it is not empty, else a copy of BaseClass_statics<void>::log_handler,
/// taken now, so a handler set later applies from the next record on. The
/// record reaches the handler when the Log is destroyed; the library never
/// flushes a record before then, so a line break in the text does not split it.
/// A Log into which nothing was streamed calls no handler. Not thread-safe: one
/// record belongs to one thread. Nothing here throws except std::bad_alloc from
/// the constructor; the destructor never throws.
class ZUDIRO_API Log {
 public:
  /// Begins a record over handler (a copy of it, or of the default when it is empty).
  explicit Log(const LogHandler& handler);
  virtual ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  /// Sets the record's level, file base name and line; returns the stream for its text.
  std::ostream& stream(int level, const char* file, int line);
  /// The stream for the record's text.
  std::ostream& stream() { return stream_; }

 private:
  LogBuf buf_;
  std::ostream stream_;
};

}  // namespace kesh

/// One record over `handler` (a LogHandler, possibly empty) at `level`, from
/// this file's base name and line; stream the text into it. The record ends,
/// and reaches its handler, at the end of the statement.
#define ZUDIRO_LOG(handler, level) \
  ::kesh::Log(handler).stream((level), ::kesh::fileBaseName(__FILE__), __LINE__)

/// The same with the record's file named explicitly (a string literal): a
/// component's records carry its header's base name, such as
/// "connector_asio.h", whichever source file issues them.
#define ZUDIRO_LOG_AS(file, handler, level) ::kesh::Log(handler).stream((level), (file), __LINE__)
