#pragma once

#include <cstddef>
#include <sstream>
#include <string>

#include "common_interface/export.h"

namespace kesh {
namespace vorn_sdk {

// Builds the body of a script function for ScriptClient::send. The writer
// handed to a callback is valid only during that callback. Every operation
// returns the writer itself, so calls chain. Not thread-safe; not copyable or
// movable.
class ZUDIRO_API ScriptWriter {
 public:
  ScriptWriter() = default;
  virtual ~ScriptWriter();
  ScriptWriter(const ScriptWriter&) = delete;
  ScriptWriter& operator=(const ScriptWriter&) = delete;
  ScriptWriter(ScriptWriter&&) = delete;
  ScriptWriter& operator=(ScriptWriter&&) = delete;

  // Writes the line and a line feed.
  virtual ScriptWriter& append(const std::string& line) = 0;
  // Writes the first count bytes of text (NUL bytes included); no line
  // feed. count must not exceed the text's length. A null text or a count
  // of 0 writes nothing.
  virtual ScriptWriter& append(const char* text, std::size_t count) = 0;
  // Reserved motion and control-flow builders: they write nothing.
  virtual ScriptWriter& moveJoint() = 0;
  virtual ScriptWriter& moveLine() = 0;
  virtual ScriptWriter& ifCondition() = 0;
  virtual ScriptWriter& elseCondition() = 0;
  virtual ScriptWriter& elseIfCondition() = 0;
  virtual ScriptWriter& whileCondition() = 0;
  // Writes "end" and a line feed.
  virtual ScriptWriter& end() = 0;
};

namespace detail {

// The writer that ConnectorScriptTcp::send makes on its stack; the text
// gathers in a string stream. Never throws except std::bad_alloc.
class ZUDIRO_API ScriptWriter : public ::kesh::vorn_sdk::ScriptWriter {
 public:
  ScriptWriter() = default;
  ~ScriptWriter() override;

  ScriptWriter& append(const std::string& line) override;
  ScriptWriter& append(const char* text, std::size_t count) override;
  ScriptWriter& moveJoint() override;
  ScriptWriter& moveLine() override;
  ScriptWriter& ifCondition() override;
  ScriptWriter& elseCondition() override;
  ScriptWriter& elseIfCondition() override;
  ScriptWriter& whileCondition() override;
  ScriptWriter& end() override;

  // Everything written so far.
  std::string text() const { return stream_.str(); }

 private:
  std::ostringstream stream_;
};

}  // namespace detail
}  // namespace vorn_sdk
}  // namespace kesh
