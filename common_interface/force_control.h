#pragma once

/// \file
/// Force control of one robot: ForceControl.

#include <array>
#include <tuple>
#include <vector>

#include "common_interface/export.h"
#include "common_interface/type_def.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

/// Force control of one robot: switching it on and off, the force target and
/// dynamic model, compliance tuning, supervision limits and end conditions.
/// Per-robot: one object per robot of a client.
///
/// Every method makes one remote call and returns the controller's answer: an
/// int is its status code passed on unchanged, a bool its answer. Nothing is
/// computed or checked here (sequences of any length, empty included, are sent
/// as given); unmarked scalars travel as JSON floats, "outside" as true/false.
/// Failures throw VornException with the bare method name in front of the
/// text: a JSON-RPC error keeps the server's code, everything else (transport,
/// a result of the wrong JSON type) has code -1. No partial result.
/// Thread-safe: calls meet at the connection's request lock. A facade made
/// without implementation throws VornException(-1) from every method.
class ZUDIRO_API ForceControl {
 public:
  ForceControl() = default;
  virtual ~ForceControl();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  ForceControl(const ForceControl&) = delete;
  ForceControl& operator=(const ForceControl&) = delete;

  // Enabling and state.
  /// Switches force control on.
  int fcEnable();
  /// Switches force control off.
  int fcDisable();
  /// Whether force control is on.
  bool isFcEnabled();

  // Target and model. "compliance" goes out as one true/false per element;
  // "type" as its name, a value outside the table as "NONE".
  /// Sets the force target: feature, compliance flags, wrench, limits and the task frame type.
  /// type is a TaskFrameType, sent by its name.
  int setTargetForce(const std::vector<double>& feature, const std::vector<bool>& compliance,
                     const std::vector<double>& wrench, const std::vector<double>& limits,
                     TaskFrameType type);
  /// Sets the force controller's dynamic model: mass, damping and stiffness.
  /// Sent as "m", "d" and "k".
  int setDynamicModel(const std::vector<double>& mass, const std::vector<double>& damping,
                      const std::vector<double>& stiffness);
  /// The force controller's dynamic model: (mass, damping, stiffness), as setDynamicModel sets it.
  /// From a result [m, d, k, ...] whose elements are arrays of numbers; element 2 is read first,
  /// so a two-element result fails on index 2 (code -1).
  std::tuple<std::vector<double>, std::vector<double>, std::vector<double>> getDynamicModel();

  // Compliance tuning: soft float, damping, speed change, low-pass filter.
  /// Switches soft float on.
  int softFloatEnable();
  /// Switches soft float off.
  int softFloatDisable();
  /// Whether soft float is on.
  bool isSoftFloatEnabled();
  /// Sets the damping, with the ramp time ramp_time.
  int setDamping(const std::vector<double>& damping, double ramp_time);
  /// Resets the damping that setDamping set.
  int resetDamping();
  /// Switches speed change on, with the reference force ref_force.
  int speedChangeEnable(double ref_force);
  /// Switches speed change off.
  int speedChangeDisable();
  /// Tunes speed change: the number of speed levels and the smallest speed ratio.
  /// speed_levels goes as an integer, speed_ratio_min as a float.
  int speedChangeTune(int speed_levels, double speed_ratio_min);
  /// Sets the cut-off frequencies of the low-pass filter.
  int setLpFilter(const std::vector<double>& cutoff_freq);
  /// Resets the low-pass filter that setLpFilter set.
  int resetLpFilter();

  // Supervision. The fixed-length shapes go out as exactly 6, 5 and 3 numbers.
  /// Supervises the force between min and max.
  int setSupvForce(const std::vector<double>& min, const std::vector<double>& max);
  /// Supervises the orientation against frame with max_angle, max_rot and the flag outside.
  int setSupvOrient(const std::vector<double>& frame, double max_angle, double max_rot,
                    bool outside);
  /// Supervises the position against a box of six numbers in frame.
  int setSupvPosBox(const std::vector<double>& frame, const std::array<double, 6>& box);
  /// Supervises the position against a cylinder of five numbers in frame.
  int setSupvPosCylinder(const std::vector<double>& frame, const std::array<double, 5>& cylinder);
  /// Supervises the position against a sphere of three numbers in frame.
  int setSupvPosSphere(const std::vector<double>& frame, const std::array<double, 3>& sphere);
  /// Supervises the reorientation speed against speed_limit, with the flag outside and timeout.
  int setSupvReoriSpeed(const std::vector<double>& speed_limit, bool outside, double timeout);
  /// Supervises the tool speed against speed_limit, with the flag outside and timeout.
  int setSupvTcpSpeed(const std::vector<double>& speed_limit, bool outside, double timeout);

  // End conditions.
  /// End condition on the force between min and max, with the flag outside and timeout.
  /// Returns the controller's status code for it, passed on unchanged.
  int setCondForce(const std::vector<double>& min, const std::vector<double>& max, bool outside,
                   double timeout);
  /// End condition on the orientation against frame: max_angle, max_rot, outside, timeout.
  /// Returns the controller's status code for it, passed on unchanged.
  int setCondOrient(const std::vector<double>& frame, double max_angle, double max_rot,
                    bool outside, double timeout);
  /// End condition on the plane plane, with timeout.
  /// Returns the controller's status code for it, passed on unchanged.
  int setCondPlane(const std::vector<double>& plane, double timeout);
  /// End condition on the cylinder of axis and radius, with the flag outside and timeout.
  /// Returns the controller's status code for it, passed on unchanged.
  int setCondCylinder(const std::vector<double>& axis, double radius, bool outside, double timeout);
  /// End condition on the sphere of center and radius, with the flag outside and timeout.
  /// Returns the controller's status code for it, passed on unchanged.
  int setCondSphere(const std::vector<double>& center, double radius, bool outside, double timeout);
  /// End condition on the tool speed between min and max, with the flag outside and timeout.
  /// Returns the controller's status code for it, passed on unchanged.
  int setCondTcpSpeed(const std::vector<double>& min, const std::vector<double>& max, bool outside,
                      double timeout);
  /// Activates the end conditions set before.
  /// Returns the controller's status code for it, passed on unchanged.
  int setCondActive();
  /// Whether the end conditions are fulfilled ("Fullfiled": the controller's spelling).
  bool isCondFullfiled();

 protected:
  /// The implementation the methods call through; null: every method throws VornException(-1).
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
