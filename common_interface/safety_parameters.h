#pragma once

// The safety configuration record a client hands to the controller. It is
// only ever written (there is no reader): the controller owns the values and
// computes the checksum; the client attaches no meaning to any field.

#include <array>
#include <cstdint>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "common_interface/export.h"

namespace kesh {
namespace common_interface {

// Plain aggregates throughout: `RobotSafetyParameterRange r{};` has every
// number zero and every vector empty, and callers set only what they need.
// The single-precision fields stay float: the controller receives the exact
// value of the float (0.1f travels as 0.10000000149011612).
struct RobotSafetyParameterRange {
  // One set of motion limits.
  struct ParameterSet {
    float power;
    float momentum;
    float stop_time;
    float stop_distance;
    float tcp_speed;
    float elbow_speed;
    float tcp_force;
    float elbow_force;
    std::vector<float> qmin;
    std::vector<float> qmax;
    std::vector<float> qdmax;
    std::vector<float> joint_torque;
    std::array<float, 3> tool_orientation;
    float tool_deviation;
    std::array<std::array<float, 4>, 8> planes;
    std::array<int, 8> restrict_elbow;  // one per plane
  };
  struct TriggerPlane {
    std::array<float, 4> plane;
    int restrict_elbow;
  };
  // A box zone: origin pose and size.
  struct Cubic {
    std::array<float, 6> orig;
    std::array<float, 3> size;
    int restrict_elbow;
  };

  std::uint32_t crc32;
  std::array<ParameterSet, 2> params;
  std::array<TriggerPlane, 8> trigger_planes;
  std::array<Cubic, 10> cubic;
  std::array<std::array<float, 4>, 3> tools;
  float tool_inclination;
  float tool_azimuth;
  std::vector<float> safety_home;
  std::uint32_t safety_input_emergency_stop;
  std::uint32_t safety_input_safeguard_stop;
  std::uint32_t safety_input_safeguard_reset;
  std::uint32_t safety_input_auto_safeguard_stop;
  std::uint32_t safety_input_auto_safeguard_reset;
  std::uint32_t safety_input_three_position_switch;
  std::uint32_t safety_input_operational_mode;
  std::uint32_t safety_input_reduced_mode;
  std::uint32_t safety_input_handguide;
  std::uint32_t safety_output_emergency_stop;
  std::uint32_t safety_output_not_emergency_stop;
  std::uint32_t safety_output_robot_moving;
  std::uint32_t safety_output_robot_steady;
  std::uint32_t safety_output_reduced_mode;
  std::uint32_t safety_output_not_reduced_mode;
  std::uint32_t safety_output_safe_home;
  std::uint32_t safety_output_robot_not_stopping;
  std::uint32_t safety_output_safetyguard_stop;
  int tp_3pe_for_handguide;
  int allow_manual_high_speed;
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
