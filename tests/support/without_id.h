#pragma once

#include <string>

namespace zudiro_test {

// The request text with its random id replaced by "ID", so wire texts
// compare exactly. Out of line (without_id.cpp): the regular expression is
// compiled once, not in every test file that compares wire texts.
std::string withoutId(const std::string& text);

}  // namespace zudiro_test
