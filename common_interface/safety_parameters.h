#pragma once

/// \file
/// The safety configuration record a client hands to the controller. It is
/// only ever written (there is no reader): the controller owns the values and
/// computes the checksum; the client attaches no meaning to any field.

#include <array>
#include <cstdint>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "common_interface/export.h"

namespace kesh {
namespace common_interface {

/// The safety configuration of a robot, written whole to the controller.
/// Plain aggregates throughout: `RobotSafetyParameterRange r{};` has every
/// number zero and every vector empty, and callers set only what they need.
/// The single-precision fields stay float: the controller receives the exact
/// value of the float (0.1f travels as 0.10000000149011612).
struct RobotSafetyParameterRange {
  /// One set of motion limits.
  struct ParameterSet {
    float power;                                 ///< The power limit.
    float momentum;                              ///< The momentum limit.
    float stop_time;                             ///< The stopping time limit.
    float stop_distance;                         ///< The stopping distance limit.
    float tcp_speed;                             ///< The tool speed limit.
    float elbow_speed;                           ///< The elbow speed limit.
    float tcp_force;                             ///< The tool force limit.
    float elbow_force;                           ///< The elbow force limit.
    std::vector<float> qmin;                     ///< The lowest joint positions.
    std::vector<float> qmax;                     ///< The highest joint positions.
    std::vector<float> qdmax;                    ///< The joint speed limits.
    std::vector<float> joint_torque;             ///< The joint torque limits.
    std::array<float, 3> tool_orientation;       ///< The tool orientation, three values.
    float tool_deviation;                        ///< The tool deviation limit.
    std::array<std::array<float, 4>, 8> planes;  ///< Eight planes, four values each.
    std::array<int, 8> restrict_elbow;  ///< The elbow restriction of each plane, sent as given.
  };
  /// A trigger plane.
  struct TriggerPlane {
    std::array<float, 4> plane;  ///< The plane's four values.
    int restrict_elbow;          ///< The plane's elbow restriction, sent as given.
  };
  /// A box zone: origin pose and size.
  struct Cubic {
    std::array<float, 6> orig;  ///< The box's origin pose.
    std::array<float, 3> size;  ///< The box's size along its three axes.
    int restrict_elbow;         ///< The zone's elbow restriction, sent as given.
  };

  std::uint32_t crc32;                         ///< The checksum; the controller computes it.
  std::array<ParameterSet, 2> params;          ///< The two sets of motion limits.
  std::array<TriggerPlane, 8> trigger_planes;  ///< The trigger planes.
  std::array<Cubic, 10> cubic;                 ///< The box zones.
  std::array<std::array<float, 4>, 3> tools;   ///< Three tools, four values each.
  float tool_inclination;                      ///< The tool inclination limit.
  float tool_azimuth;                          ///< The tool azimuth limit.
  std::vector<float> safety_home;              ///< The safe home position.
  std::uint32_t safety_input_emergency_stop;   ///< The safety input setting for emergency stop.
  std::uint32_t safety_input_safeguard_stop;   ///< The safety input setting for safeguard stop.
  std::uint32_t safety_input_safeguard_reset;  ///< The safety input setting for safeguard reset.
  std::uint32_t
      safety_input_auto_safeguard_stop;  ///< The safety input setting for auto safeguard stop.
  std::uint32_t
      safety_input_auto_safeguard_reset;  ///< The safety input setting for auto safeguard reset.
  std::uint32_t
      safety_input_three_position_switch;  ///< The safety input setting for three position switch.
  std::uint32_t safety_input_operational_mode;  ///< The safety input setting for operational mode.
  std::uint32_t safety_input_reduced_mode;      ///< The safety input setting for reduced mode.
  std::uint32_t safety_input_handguide;         ///< The safety input setting for handguide.
  std::uint32_t safety_output_emergency_stop;   ///< The safety output setting for emergency stop.
  std::uint32_t
      safety_output_not_emergency_stop;      ///< The safety output setting for not emergency stop.
  std::uint32_t safety_output_robot_moving;  ///< The safety output setting for robot moving.
  std::uint32_t safety_output_robot_steady;  ///< The safety output setting for robot steady.
  std::uint32_t safety_output_reduced_mode;  ///< The safety output setting for reduced mode.
  std::uint32_t
      safety_output_not_reduced_mode;     ///< The safety output setting for not reduced mode.
  std::uint32_t safety_output_safe_home;  ///< The safety output setting for safe home.
  std::uint32_t
      safety_output_robot_not_stopping;  ///< The safety output setting for robot not stopping.
  std::uint32_t
      safety_output_safetyguard_stop;  ///< The safety output setting for safetyguard stop.
  int tp_3pe_for_handguide;  ///< The hand-guiding three-position-enabling setting, sent as given.
  int allow_manual_high_speed;  ///< The manual-mode high-speed setting, sent as given.
};

// The JSON objects: every key equals its field name; fixed arrays are
// written in full, vectors with their own length; floats are widened to
// double, the uint32 fields are unsigned numbers, the int fields signed.
// Members dump in key order. The whole record is an object of 28 members,
// each parameter set one of 16. Never throws except std::bad_alloc;
// thread-safe (distinct outputs).
/// Writes one set of motion limits as its object of 16 members.
ZUDIRO_API void to_json(nlohmann::json& j, const RobotSafetyParameterRange::ParameterSet& p);
/// Writes one trigger plane as {"plane": 4 numbers, "restrict_elbow": integer}.
ZUDIRO_API void to_json(nlohmann::json& j, const RobotSafetyParameterRange::TriggerPlane& t);
/// Writes one box zone as {"orig": 6 numbers, "restrict_elbow": integer, "size": 3 numbers}.
ZUDIRO_API void to_json(nlohmann::json& j, const RobotSafetyParameterRange::Cubic& c);
/// Writes the whole safety record as the object of 28 members that the controller takes.
/// Sent as "parameters" by calcSafetyParametersCheckSum and confirmSafetyParameters.
ZUDIRO_API void to_json(nlohmann::json& j, const RobotSafetyParameterRange& r);

}  // namespace common_interface
}  // namespace kesh
