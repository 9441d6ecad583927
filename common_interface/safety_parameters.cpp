/*
 * Turns the safety configuration record into a JSON tree. The conversion of the whole record
 * starts the others: for each element of its arrays of limit sets, trigger planes and box zones,
 * nlohmann::json finds the matching to_json by argument-dependent lookup, so these functions must
 * stay in the namespace of the record. Nothing is validated or computed on the way, and no state
 * is kept between calls.
 */
#include "common_interface/safety_parameters.h"

#include <nlohmann/json.hpp>

namespace kesh {
namespace common_interface {

using nlohmann::json;

void to_json(json& j, const RobotSafetyParameterRange::ParameterSet& p) {
  // Assigning replaces whatever j held before. An empty vector such as qmin becomes [], not null
  // or a missing key. A NaN or infinite float is kept in the tree, but nlohmann::json dumps it as
  // null.
  j = json{{"power", p.power},
           {"momentum", p.momentum},
           {"stop_time", p.stop_time},
           {"stop_distance", p.stop_distance},
           {"tcp_speed", p.tcp_speed},
           {"elbow_speed", p.elbow_speed},
           {"tcp_force", p.tcp_force},
           {"elbow_force", p.elbow_force},
           {"qmin", p.qmin},
           {"qmax", p.qmax},
           {"qdmax", p.qdmax},
           {"joint_torque", p.joint_torque},
           {"tool_orientation", p.tool_orientation},
           {"tool_deviation", p.tool_deviation},
           {"planes", p.planes},
           {"restrict_elbow", p.restrict_elbow}};
}

void to_json(json& j, const RobotSafetyParameterRange::TriggerPlane& t) {
  // Each inner list is a pair that starts with a string, which makes the library build an object;
  // one entry of another shape would turn the whole value into an array.
  j = json{{"plane", t.plane}, {"restrict_elbow", t.restrict_elbow}};
}

void to_json(json& j, const RobotSafetyParameterRange::Cubic& c) {
  j = json{{"orig", c.orig}, {"size", c.size}, {"restrict_elbow", c.restrict_elbow}};
}

void to_json(json& j, const RobotSafetyParameterRange& r) {
  // A fully built record holds 2 + 8 + 10 = 20 nested objects from the overloads above, while
  // tools is a plain array of three 4-number arrays. crc32 goes out as the record holds it, so a
  // zeroed record sends 0.
  j = json{{"crc32", r.crc32},
           {"params", r.params},
           {"trigger_planes", r.trigger_planes},
           {"cubic", r.cubic},
           {"tools", r.tools},
           {"tool_inclination", r.tool_inclination},
           {"tool_azimuth", r.tool_azimuth},
           {"safety_home", r.safety_home},
           {"safety_input_emergency_stop", r.safety_input_emergency_stop},
           {"safety_input_safeguard_stop", r.safety_input_safeguard_stop},
           {"safety_input_safeguard_reset", r.safety_input_safeguard_reset},
           {"safety_input_auto_safeguard_stop", r.safety_input_auto_safeguard_stop},
           {"safety_input_auto_safeguard_reset", r.safety_input_auto_safeguard_reset},
           {"safety_input_three_position_switch", r.safety_input_three_position_switch},
           {"safety_input_operational_mode", r.safety_input_operational_mode},
           {"safety_input_reduced_mode", r.safety_input_reduced_mode},
           {"safety_input_handguide", r.safety_input_handguide},
           {"safety_output_emergency_stop", r.safety_output_emergency_stop},
           {"safety_output_not_emergency_stop", r.safety_output_not_emergency_stop},
           {"safety_output_robot_moving", r.safety_output_robot_moving},
           {"safety_output_robot_steady", r.safety_output_robot_steady},
           {"safety_output_reduced_mode", r.safety_output_reduced_mode},
           {"safety_output_not_reduced_mode", r.safety_output_not_reduced_mode},
           {"safety_output_safe_home", r.safety_output_safe_home},
           {"safety_output_robot_not_stopping", r.safety_output_robot_not_stopping},
           {"safety_output_safetyguard_stop", r.safety_output_safetyguard_stop},
           {"tp_3pe_for_handguide", r.tp_3pe_for_handguide},
           {"allow_manual_high_speed", r.allow_manual_high_speed}};
}

}  // namespace common_interface
}  // namespace kesh
