#pragma once

/// \file
/// The script writer that ScriptClient::send hands to its callback.

#include <cstddef>
#include <sstream>
#include <string>

#include "common_interface/export.h"

namespace kesh {
namespace vorn_sdk {

/// Builds the body of a script function for ScriptClient::send. The writer
/// handed to a callback is valid only during that callback. Every operation
/// returns the writer itself, so calls chain. Not thread-safe; not copyable or
/// movable.
class ZUDIRO_API ScriptWriter {
 public:
  ScriptWriter() = default;
  virtual ~ScriptWriter();
  ScriptWriter(const ScriptWriter&) = delete;
  ScriptWriter& operator=(const ScriptWriter&) = delete;
  ScriptWriter(ScriptWriter&&) = delete;
  ScriptWriter& operator=(ScriptWriter&&) = delete;

  /// Writes line and a line feed; returns the writer.
  virtual ScriptWriter& append(const std::string& line) = 0;
  /// Writes the first count bytes of text (NUL bytes included), no line feed; returns the writer.
  /// count must not exceed the text's length; a null text or a count of 0 writes nothing. Python:
  /// append(text, count), a count beyond the text writes the whole text.
  virtual ScriptWriter& append(const char* text, std::size_t count) = 0;
  // Reserved motion and control-flow builders: they write nothing.
  /// Writes nothing (reserved for a joint move); returns the writer.
  virtual ScriptWriter& moveJoint() = 0;
  /// Writes nothing (reserved for a line move); returns the writer.
  virtual ScriptWriter& moveLine() = 0;
  /// Writes nothing (reserved for an if condition); returns the writer.
  virtual ScriptWriter& ifCondition() = 0;
  /// Writes nothing (reserved for an else branch); returns the writer.
  virtual ScriptWriter& elseCondition() = 0;
  /// Writes nothing (reserved for an else-if condition); returns the writer.
  virtual ScriptWriter& elseIfCondition() = 0;
  /// Writes nothing (reserved for a while loop); returns the writer.
  virtual ScriptWriter& whileCondition() = 0;
  /// Writes "end" and a line feed; returns the writer.
  virtual ScriptWriter& end() = 0;
};

namespace detail {

/// The writer that ConnectorScriptTcp::send makes on its stack; the text
/// gathers in a string stream. Never throws except std::bad_alloc.
class ZUDIRO_API ScriptWriter : public ::kesh::vorn_sdk::ScriptWriter {
 public:
  ScriptWriter() = default;
  ~ScriptWriter() override;

  /// Writes line and a line feed.
  ScriptWriter& append(const std::string& line) override;
  /// Writes the first count bytes of text; a null text or a count of 0 writes nothing.
  ScriptWriter& append(const char* text, std::size_t count) override;
  /// Writes nothing.
  ScriptWriter& moveJoint() override;
  /// Writes nothing.
  ScriptWriter& moveLine() override;
  /// Writes nothing.
  ScriptWriter& ifCondition() override;
  /// Writes nothing.
  ScriptWriter& elseCondition() override;
  /// Writes nothing.
  ScriptWriter& elseIfCondition() override;
  /// Writes nothing.
  ScriptWriter& whileCondition() override;
  /// Writes "end" and a line feed.
  ScriptWriter& end() override;

  /// Everything written so far.
  std::string text() const { return stream_.str(); }

 private:
  std::ostringstream stream_;
};

}  // namespace detail
}  // namespace vorn_sdk
}  // namespace kesh
