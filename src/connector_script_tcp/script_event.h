#pragma once

// The pieces of the script event parser that do not touch the connector:
// the repair of an event text's opening and the texts taken from an event
// object. ConnectorScriptTcp::parseEvent puts them together.

#include <string>

#include <nlohmann/json.hpp>

namespace kesh {
namespace vorn_sdk {

// An event text whose opening was lost gets it back: a text beginning with
// '"' gains "{", any other text not beginning with "{\"" gains "{\"". (A text
// beginning with white space gains "{\"" too, and then fails to parse.)
// Never throws except std::bad_alloc.
void repairEventOpening(std::string& text);

// The member key of object, or null when object has none (or is no object).
// Never throws.
const nlohmann::json& memberOrNull(const nlohmann::json& object, const char* key);

// The compact JSON text of value, as value.dump() writes it. A string's text
// is made in one allocation of its size, not grown by doubling: a large one
// then holds no more than it needs while the callback runs.
std::string compactText(const nlohmann::json& value);

// The value text of an "updateVariable" event, chosen by its "type":
// "table" of numbers "{1, 2.5}", other arrays as compact JSON, an object's
// "name", else ""; "nil" "nil"; "string" the bare string; "boolean",
// "number", "userdata", "function", "thread" the compact JSON of "value";
// anything else "". Throws nlohmann::json::type_error when a table's "name"
// or a string's "value" is not a string.
std::string variableValueText(const nlohmann::json& event);

}  // namespace vorn_sdk
}  // namespace kesh
