/*
 * Turns a received script event into text a caller can use. repairEventOpening works on the raw
 * text and has to run before JSON parsing; the other functions read the parsed object.
 * variableValueText fetches members through memberOrNull, so absent ones read as null, then picks
 * numberTable or compactText by the event's "type".
 */
#include "src/connector_script_tcp/script_event.h"

#include "common_interface/json/json_text.h"

#include <sstream>

namespace kesh {
namespace vorn_sdk {

void repairEventOpening(std::string& text) {
  // An empty text takes the second branch and becomes {", since compare at position 0 is valid
  // even there.
  if (!text.empty() && text[0] == '"') {
    text.insert(0, "{");
  } else if (text.compare(0, 2, "{\"") != 0) {
    text.insert(0, "{\"");
  }
}

const nlohmann::json& memberOrNull(const nlohmann::json& object, const char* key) {
  static const nlohmann::json null_value;
  // find gives end() on a non-object anyway; what matters is that the result refers into object or
  // to the static null, so object must outlive it.
  if (!object.is_object()) return null_value;
  const auto it = object.find(key);
  return it == object.end() ? null_value : *it;
}

std::string compactText(const nlohmann::json& value) {
  std::string text;
  // The quotes, and room for a few escapes.
  if (value.is_string()) text.reserve(value.get_ref<const std::string&>().size() + 16);
  appendJson(text, value);
  return text;
}

namespace {

// True for an empty array, so an empty table is written as "{}", not "[]".
bool allNumbers(const nlohmann::json& array) {
  for (const auto& element : array)
    if (!element.is_number()) return false;
  return true;
}

// "{", each element as a default-formatted double (six significant digits),
// joined by ", ", then "}".
std::string numberTable(const nlohmann::json& array) {
  std::ostringstream out;
  out << '{';
  bool first = true;
  for (const auto& element : array) {
    if (!first) out << ", ";
    first = false;
    // Integers pass through double too: 1234567 comes out as 1.23457e+06.
    out << element.get<double>();
  }
  out << '}';
  return out.str();
}

}  // namespace

std::string variableValueText(const nlohmann::json& event) {
  const nlohmann::json& type = memberOrNull(event, "type");
  if (!type.is_string()) return "";
  const std::string& name = type.get_ref<const std::string&>();
  const nlohmann::json& value = memberOrNull(event, "value");
  if (name == "table") {
    if (value.is_array()) return allNumbers(value) ? numberTable(value) : compactText(value);
    // The contains test must come first, because operator[] on a const object requires the key to
    // exist.
    if (value.is_object() && value.contains("name")) return value["name"].get<std::string>();
    return "";
  }
  if (name == "nil") return "nil";
  // A missing "value" is null here and throws type_error like any other non-string.
  if (name == "string") return value.get<std::string>();
  if (name == "boolean" || name == "number" || name == "userdata" || name == "function" ||
      name == "thread") {
    return compactText(value);
  }
  return "";
}

}  // namespace vorn_sdk
}  // namespace kesh
