/*
 * Builds the JSON form of a circle move; nlohmann::json finds the function by argument-dependent
 * lookup, so it must stay in the namespace of CircleParameters.
 */
#include "common_interface/motion_control.h"

#include <nlohmann/json.hpp>

namespace kesh {
namespace common_interface {

void to_json(nlohmann::json& j, const CircleParameters& param) {
  // Replaces whatever j held; the list becomes an object only because every entry is a pair
  // starting with a string, otherwise it would become an array.
  j = nlohmann::json{{"pose_via", param.pose_via},
                     {"pose_to", param.pose_to},
                     {"a", param.a},
                     {"v", param.v},
                     {"blend_radius", param.blend_radius},
                     {"duration", param.duration},
                     {"helix", param.helix},
                     {"spiral", param.spiral},
                     {"direction", param.direction},
                     {"loop_times", param.loop_times}};
}

}  // namespace common_interface
}  // namespace kesh
