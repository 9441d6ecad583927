#include "common_interface/traj_config.h"

namespace kesh {
namespace common_interface {

void to_json(nlohmann::json& j, const Enveloping& e) {
  j = nlohmann::json{{"shape", e.shape}, {"ep_args", e.ep_args}, {"stl_path", e.stl_path}};
}

void to_json(nlohmann::json& j, const TrajConfig& t) {
  j = nlohmann::json{{"envelopings", t.envelopings},
                     {"move_axis", t.move_axis},
                     {"init_joint", t.init_joint},
                     {"upper_joint_bound", t.upper_joint_bound},
                     {"lower_joint_bound", t.lower_joint_bound},
                     {"max_velocity", t.max_velocity},
                     {"max_acceleration", t.max_acceleration}};
}

}  // namespace common_interface
}  // namespace kesh
