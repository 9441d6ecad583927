#include "common_interface/type_def.h"

#include "common_interface/json_integer.h"

namespace kesh {
namespace common_interface {

NamedParameter namedParameter(StandardInputAction action) { return {"action", action}; }

NamedParameter namedParameter(StandardOutputRunState runstate) { return {"runstate", runstate}; }

void from_json(const nlohmann::json& j, RobotMsg& msg) {
  // The controller's key order; "level" first decides which error an
  // incomplete element reports. Integers go through the shared integer reader
  // so an out-of-range float is an error, not undefined behaviour.
  RobotMsg m;
  m.level = j.at("level").get<TraceLevel>();
  m.timestamp = decodeInteger<std::uint64_t>(j.at("timestamp"));
  m.code = decodeInteger<int>(j.at("code"));
  m.source = j.at("source").get<std::string>();
  m.args = j.at("args").get<std::vector<std::string>>();
  msg = std::move(m);
}

void to_json(nlohmann::json& j, const RtdeRecipe& recipe) {
  j = nlohmann::json{{"to_server", recipe.to_server},
                     {"chanel", recipe.chanel},
                     {"frequency", recipe.frequency},
                     {"trigger", recipe.trigger},
                     {"segments", recipe.segments}};
}

}  // namespace common_interface
}  // namespace kesh
