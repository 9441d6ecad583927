#pragma once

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

// Force control of one robot: switching it on and off, the force target and
// dynamic model, compliance tuning, supervision limits and end conditions.
// Per-robot: one object per robot of a client.
//
// Every method makes one remote call and returns the controller's answer: an
// int is its status code passed on unchanged, a bool its answer. Nothing is
// computed or checked here (sequences of any length, empty included, are sent
// as given); unmarked scalars travel as JSON floats, "outside" as true/false.
// Failures throw VornException with the bare method name in front of the
// text: a JSON-RPC error keeps the server's code, everything else (transport,
// a result of the wrong JSON type) has code -1. No partial result.
// Thread-safe: calls meet at the connection's request lock. A facade made
// without implementation throws VornException(-1) from every method.
class ZUDIRO_API ForceControl {
 public:
  ForceControl() = default;
  virtual ~ForceControl();

  // Enabling and state.
  int fcEnable();
  int fcDisable();
  bool isFcEnabled();

  // Target and model. "compliance" goes out as one true/false per element;
  // "type" as its name, a value outside the table as "NONE".
  int setTargetForce(const std::vector<double>& feature, const std::vector<bool>& compliance,
                     const std::vector<double>& wrench, const std::vector<double>& limits,
                     TaskFrameType type);
  // Sends "m", "d" and "k": the mass, damping and stiffness of the model.
  int setDynamicModel(const std::vector<double>& mass, const std::vector<double>& damping,
                      const std::vector<double>& stiffness);
  // (m, d, k) from a result [m, d, k, ...] whose elements are arrays of
  // numbers; element 2 is read first, so a two-element result fails on index 2.
  std::tuple<std::vector<double>, std::vector<double>, std::vector<double>> getDynamicModel();

  // Compliance tuning: soft float, damping, speed change, low-pass filter.
  int softFloatEnable();
  int softFloatDisable();
  bool isSoftFloatEnabled();
  int setDamping(const std::vector<double>& damping, double ramp_time);
  int resetDamping();
  int speedChangeEnable(double ref_force);
  int speedChangeDisable();
  int speedChangeTune(int speed_levels, double speed_ratio_min);
  int setLpFilter(const std::vector<double>& cutoff_freq);
  int resetLpFilter();

  // Supervision. The fixed-length shapes go out as exactly 6, 5 and 3 numbers.
  int setSupvForce(const std::vector<double>& min, const std::vector<double>& max);
  int setSupvOrient(const std::vector<double>& frame, double max_angle, double max_rot,
                    bool outside);
  int setSupvPosBox(const std::vector<double>& frame, const std::array<double, 6>& box);
  int setSupvPosCylinder(const std::vector<double>& frame, const std::array<double, 5>& cylinder);
  int setSupvPosSphere(const std::vector<double>& frame, const std::array<double, 3>& sphere);
  int setSupvReoriSpeed(const std::vector<double>& speed_limit, bool outside, double timeout);
  int setSupvTcpSpeed(const std::vector<double>& speed_limit, bool outside, double timeout);

  // End conditions.
  int setCondForce(const std::vector<double>& min, const std::vector<double>& max, bool outside,
                   double timeout);
  int setCondOrient(const std::vector<double>& frame, double max_angle, double max_rot,
                    bool outside, double timeout);
  int setCondPlane(const std::vector<double>& plane, double timeout);
  int setCondCylinder(const std::vector<double>& axis, double radius, bool outside, double timeout);
  int setCondSphere(const std::vector<double>& center, double radius, bool outside, double timeout);
  int setCondTcpSpeed(const std::vector<double>& min, const std::vector<double>& max, bool outside,
                      double timeout);
  int setCondActive();
  // "Fullfiled" is the controller's own spelling of the remote method.
  bool isCondFullfiled();

 protected:
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
