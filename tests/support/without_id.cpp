/*
 * Masks ids of exactly 18 letters, digits or hyphens; others stay unchanged.
 */
#include "tests/support/without_id.h"

#include <regex>

namespace zudiro_test {

std::string withoutId(const std::string& text) {
  return std::regex_replace(text, std::regex(R"("id":"[0-9a-zA-Z-]{18}")"), R"("id":"ID")");
}

}  // namespace zudiro_test
