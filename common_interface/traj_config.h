#pragma once

/// \file
/// The description of a payload identification trajectory that a client sends
/// to the controller, with its JSON form (written only).

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "common_interface/export.h"

namespace kesh {
namespace common_interface {

/// Shape of an envelope body. There is no value 0: a value outside the table
/// (0 among them) is written as "Cube", the table's first name.
enum class EnvelopingShapeType : int {
  Cube = 1,
  Column = 2,
  Stl = 3,
};

// Its JSON form, by the name table in traj_config.cpp.
/// Writes the shape e as its name into j; a value outside the table writes "Cube".
ZUDIRO_API void to_json(nlohmann::json& j, const EnvelopingShapeType& e);
/// Reads the shape e from its name in j; any other value reads as Cube.
ZUDIRO_API void from_json(const nlohmann::json& j, EnvelopingShapeType& e);

/// The joints a trajectory moves; a value outside the table is written as
/// "Joint_2_6", the table's first name.
enum class MoveAxisType : int {
  Joint_2_6 = 0,
  Joint_3_6 = 1,
  Joint_4_6 = 2,
  Joint_4_5_6 = 3,
};

// Its JSON form, by the name table in traj_config.cpp.
/// Writes the moved joints e as their name into j; a value outside the table writes "Joint_2_6".
ZUDIRO_API void to_json(nlohmann::json& j, const MoveAxisType& e);
/// Reads the moved joints e from their name in j; any other value reads as Joint_2_6.
ZUDIRO_API void from_json(const nlohmann::json& j, MoveAxisType& e);

/// One envelope body: its shape, the shape's arguments, the path of an STL
/// model. A plain aggregate; `Enveloping e{}` has shape 0 (written "Cube").
struct Enveloping {
  EnvelopingShapeType shape;    ///< The body's shape.
  std::vector<double> ep_args;  ///< The shape's arguments, sent as given.
  std::string stl_path;         ///< The path of the STL model (an Stl body), sent as given.
};

/// A payload identification trajectory. A plain aggregate; no length is
/// checked, vectors travel with their own lengths.
struct TrajConfig {
  std::vector<Enveloping> envelopings;    ///< The envelope bodies.
  MoveAxisType move_axis;                 ///< The joints the trajectory moves.
  std::vector<double> init_joint;         ///< The initial joint positions.
  std::vector<double> upper_joint_bound;  ///< The highest joint positions.
  std::vector<double> lower_joint_bound;  ///< The lowest joint positions.
  std::vector<double> max_velocity;       ///< The joint speed limits.
  std::vector<double> max_acceleration;   ///< The joint acceleration limits.
};

/// Writes one envelope body as {"ep_args":[..],"shape":name,"stl_path":".."}.
/// Never throws except std::bad_alloc; thread-safe.
ZUDIRO_API void to_json(nlohmann::json& j, const Enveloping& e);
/// Writes a payload identification trajectory as the object the controller takes.
/// {"envelopings":[..],"init_joint":[..],"lower_joint_bound":[..],"max_acceleration":[..],
/// "max_velocity":[..],"move_axis":name,"upper_joint_bound":[..]}; members dump in key order.
/// Never throws except std::bad_alloc; thread-safe.
ZUDIRO_API void to_json(nlohmann::json& j, const TrajConfig& t);

}  // namespace common_interface
}  // namespace kesh
