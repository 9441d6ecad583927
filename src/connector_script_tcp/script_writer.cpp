/*
 * Collects script text in a string stream, in call order, until text() copies it out. Each
 * operation returns the writer, so the ones that write nothing can still sit inside a chain.
 */
#include "src/connector_script_tcp/script_writer.h"

namespace kesh {
namespace vorn_sdk {

ScriptWriter::~ScriptWriter() = default;

namespace detail {

ScriptWriter::~ScriptWriter() = default;

ScriptWriter& ScriptWriter::append(const std::string& line) {
  stream_ << line << '\n' << std::flush;
  return *this;
}

ScriptWriter& ScriptWriter::append(const char* text, std::size_t count) {
  // Exactly count bytes, NULs included: the caller knows the text's length.
  if (text != nullptr && count > 0) stream_.write(text, static_cast<std::streamsize>(count));
  return *this;
}

ScriptWriter& ScriptWriter::moveJoint() { return *this; }
ScriptWriter& ScriptWriter::moveLine() { return *this; }
ScriptWriter& ScriptWriter::ifCondition() { return *this; }
ScriptWriter& ScriptWriter::elseCondition() { return *this; }
ScriptWriter& ScriptWriter::elseIfCondition() { return *this; }
ScriptWriter& ScriptWriter::whileCondition() { return *this; }

ScriptWriter& ScriptWriter::end() {
  // No line feed is put in front: after a raw append of "x", this gives "xend".
  stream_ << "end\n";
  return *this;
}

}  // namespace detail
}  // namespace vorn_sdk
}  // namespace kesh
