/*
 * Turns the enums and records that describe an identification trajectory into JSON. A TrajConfig
 * pulls in its Enveloping list and both enums through the library's lookup of to_json by argument
 * type, so nesting needs no explicit calls. Enum names come from the tables in names, while the
 * records have a writer and no reader.
 */
#include "common_interface/traj_config.h"

#include <nlohmann/json.hpp>

namespace kesh {
namespace common_interface {

// The name tables. The header declares plain functions, so every
// translation unit sees the same conversions whether or not it includes the
// whole JSON library; these templates are only reached through them.
namespace {
namespace names {

// The first row doubles as the fallback for reading and writing, so reordering the rows changes
// what unknown input becomes.
NLOHMANN_JSON_SERIALIZE_ENUM(EnvelopingShapeType, {
                                                      {EnvelopingShapeType::Cube, "Cube"},
                                                      {EnvelopingShapeType::Column, "Column"},
                                                      {EnvelopingShapeType::Stl, "Stl"},
                                                  })

NLOHMANN_JSON_SERIALIZE_ENUM(MoveAxisType, {
                                               {MoveAxisType::Joint_2_6, "Joint_2_6"},
                                               {MoveAxisType::Joint_3_6, "Joint_3_6"},
                                               {MoveAxisType::Joint_4_6, "Joint_4_6"},
                                               {MoveAxisType::Joint_4_5_6, "Joint_4_5_6"},
                                           })

}  // namespace names
}  // namespace

// The names:: qualifier is essential here and in the three functions below: an unqualified call
// would pick this non-template function again and recurse without end.
void to_json(nlohmann::json& j, const EnvelopingShapeType& e) { names::to_json(j, e); }
void from_json(const nlohmann::json& j, EnvelopingShapeType& e) { names::from_json(j, e); }
void to_json(nlohmann::json& j, const MoveAxisType& e) { names::to_json(j, e); }
void from_json(const nlohmann::json& j, MoveAxisType& e) { names::from_json(j, e); }

void to_json(nlohmann::json& j, const Enveloping& e) {
  j = nlohmann::json{{"shape", e.shape}, {"ep_args", e.ep_args}, {"stl_path", e.stl_path}};
}

// Replaces whatever j held. Empty vectors are still written, as [], so all seven keys are present.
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
