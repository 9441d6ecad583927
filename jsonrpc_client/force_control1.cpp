/*
 * Carries out the ForceControl interface as remote calls: a method packs its arguments as named
 * parameters, sends them under a method name and returns the decoded result. ForceControl1
 * supplies the client and the name prefix, so for a robot named r1 fcEnable goes out as
 * r1.ForceControl.fcEnable. Nothing is cached, and argument lengths and ranges are not checked
 * here. getDynamicModel alone brings its own reader, because its result is a list of three
 * vectors.
 */
#include "jsonrpc_client/force_control1.h"

#include <array>
#include <tuple>
#include <utility>
#include <vector>

namespace kesh {
namespace common_interface {

using jsonrpc_client::Decoder;
using jsonrpc_client::json;
using jsonrpc_client::Params;
using jsonrpc_client::remoteCall;
using jsonrpc_client::remoteCallDecoded;
using Doubles = std::vector<double>;
using DynamicModel = std::tuple<Doubles, Doubles, Doubles>;

namespace {

// [m, d, k, ...]: element 2 first, then 1, then 0, each by checked access, so
// a short result always reports index 2 whatever its other elements hold.
DynamicModel readDynamicModel(const json& j) {
  // The first failing read decides the error. For [m] alone, at(2) throws at once, while the
  // general tuple Decoder would read element 0 and then report index 1.
  Doubles stiffness = Decoder<Doubles>::decode(j.at(2));
  Doubles damping = Decoder<Doubles>::decode(j.at(1));
  Doubles mass = Decoder<Doubles>::decode(j.at(0));
  // Reading in separate statements fixes the order, since the evaluation order of function
  // arguments is unspecified. The tuple is still built as mass, damping, stiffness, the argument
  // order of setDynamicModel.
  return DynamicModel(std::move(mass), std::move(damping), std::move(stiffness));
}

}  // namespace

ForceControl::~ForceControl() = default;

int ForceControl::fcEnable() { return remoteCall<int>(d, "fcEnable"); }
int ForceControl::fcDisable() { return remoteCall<int>(d, "fcDisable"); }
bool ForceControl::isFcEnabled() { return remoteCall<bool>(d, "isFcEnabled"); }

int ForceControl::setTargetForce(const Doubles& feature, const std::vector<bool>& compliance,
                                 const Doubles& wrench, const Doubles& limits, TaskFrameType type) {
  // The lambda captures the arguments by reference, so it must run before this method returns and
  // must not be stored for later.
  return remoteCall<int>(d, "setTargetForce", [&] {
    return Params{{"feature", feature},
                  {"compliance", compliance},
                  {"wrench", wrench},
                  {"limits", limits},
                  {"type", type}};
  });
}
int ForceControl::setDynamicModel(const Doubles& mass, const Doubles& damping,
                                  const Doubles& stiffness) {
  return remoteCall<int>(d, "setDynamicModel", [&] {
    // The wire names are m, d and k, not the C++ parameter names. The setter sends the vectors by
    // name, whereas readDynamicModel finds them by position 0, 1 and 2.
    return Params{{"m", mass}, {"d", damping}, {"k", stiffness}};
  });
}
DynamicModel ForceControl::getDynamicModel() {
  // The empty Params is there because the parameter builder comes before the reader in the
  // argument list. Passing readDynamicModel explicitly keeps its order of reads and errors, which
  // Decoder<DynamicModel> would change.
  return remoteCallDecoded<DynamicModel>(
      d, "getDynamicModel", [] { return Params{}; }, readDynamicModel);
}

int ForceControl::softFloatEnable() { return remoteCall<int>(d, "softFloatEnable"); }
int ForceControl::softFloatDisable() { return remoteCall<int>(d, "softFloatDisable"); }
bool ForceControl::isSoftFloatEnabled() { return remoteCall<bool>(d, "isSoftFloatEnabled"); }
int ForceControl::setDamping(const Doubles& damping, double ramp_time) {
  return remoteCall<int>(d, "setDamping", [&] {
    return Params{{"damping", damping}, {"ramp_time", ramp_time}};
  });
}
int ForceControl::resetDamping() { return remoteCall<int>(d, "resetDamping"); }
int ForceControl::speedChangeEnable(double ref_force) {
  return remoteCall<int>(d, "speedChangeEnable", [&] { return Params{{"ref_force", ref_force}}; });
}
int ForceControl::speedChangeDisable() { return remoteCall<int>(d, "speedChangeDisable"); }
int ForceControl::speedChangeTune(int speed_levels, double speed_ratio_min) {
  return remoteCall<int>(d, "speedChangeTune", [&] {
    return Params{{"speed_levels", speed_levels}, {"speed_ratio_min", speed_ratio_min}};
  });
}
int ForceControl::setLpFilter(const Doubles& cutoff_freq) {
  return remoteCall<int>(d, "setLpFilter", [&] { return Params{{"cutoff_freq", cutoff_freq}}; });
}
int ForceControl::resetLpFilter() { return remoteCall<int>(d, "resetLpFilter"); }

// Takes only the two bounds. setCondForce sends the same min and max but adds outside and timeout,
// so the two parameter lists are not interchangeable.
int ForceControl::setSupvForce(const Doubles& min, const Doubles& max) {
  return remoteCall<int>(d, "setSupvForce", [&] { return Params{{"min", min}, {"max", max}}; });
}
int ForceControl::setSupvOrient(const Doubles& frame, double max_angle, double max_rot,
                                bool outside) {
  return remoteCall<int>(d, "setSupvOrient", [&] {
    return Params{
        {"frame", frame}, {"max_angle", max_angle}, {"max_rot", max_rot}, {"outside", outside}};
  });
}
// The std::array type fixes box at six numbers at compile time, as it does five for the cylinder
// and three for the sphere. frame is a vector and may have any length here.
int ForceControl::setSupvPosBox(const Doubles& frame, const std::array<double, 6>& box) {
  return remoteCall<int>(d, "setSupvPosBox", [&] {
    return Params{{"frame", frame}, {"box", box}};
  });
}
int ForceControl::setSupvPosCylinder(const Doubles& frame, const std::array<double, 5>& cylinder) {
  return remoteCall<int>(d, "setSupvPosCylinder", [&] {
    return Params{{"frame", frame}, {"cylinder", cylinder}};
  });
}
int ForceControl::setSupvPosSphere(const Doubles& frame, const std::array<double, 3>& sphere) {
  return remoteCall<int>(d, "setSupvPosSphere", [&] {
    return Params{{"frame", frame}, {"sphere", sphere}};
  });
}
// Same parameters as setSupvTcpSpeed, so only the method name in the request tells the two limits
// apart.
int ForceControl::setSupvReoriSpeed(const Doubles& speed_limit, bool outside, double timeout) {
  return remoteCall<int>(d, "setSupvReoriSpeed", [&] {
    return Params{{"speed_limit", speed_limit}, {"outside", outside}, {"timeout", timeout}};
  });
}
int ForceControl::setSupvTcpSpeed(const Doubles& speed_limit, bool outside, double timeout) {
  return remoteCall<int>(d, "setSupvTcpSpeed", [&] {
    return Params{{"speed_limit", speed_limit}, {"outside", outside}, {"timeout", timeout}};
  });
}

int ForceControl::setCondForce(const Doubles& min, const Doubles& max, bool outside,
                               double timeout) {
  return remoteCall<int>(d, "setCondForce", [&] {
    return Params{{"min", min}, {"max", max}, {"outside", outside}, {"timeout", timeout}};
  });
}
int ForceControl::setCondOrient(const Doubles& frame, double max_angle, double max_rot,
                                bool outside, double timeout) {
  return remoteCall<int>(d, "setCondOrient", [&] {
    return Params{{"frame", frame},
                  {"max_angle", max_angle},
                  {"max_rot", max_rot},
                  {"outside", outside},
                  {"timeout", timeout}};
  });
}
// Has no outside flag, unlike the other setCond methods that take a timeout.
int ForceControl::setCondPlane(const Doubles& plane, double timeout) {
  return remoteCall<int>(d, "setCondPlane", [&] {
    return Params{{"plane", plane}, {"timeout", timeout}};
  });
}
// axis and radius travel as separate parameters, whereas setSupvPosCylinder packs its cylinder
// into one array of five numbers.
int ForceControl::setCondCylinder(const Doubles& axis, double radius, bool outside,
                                  double timeout) {
  return remoteCall<int>(d, "setCondCylinder", [&] {
    return Params{{"axis", axis}, {"radius", radius}, {"outside", outside}, {"timeout", timeout}};
  });
}
int ForceControl::setCondSphere(const Doubles& center, double radius, bool outside,
                                double timeout) {
  return remoteCall<int>(d, "setCondSphere", [&] {
    return Params{
        {"center", center}, {"radius", radius}, {"outside", outside}, {"timeout", timeout}};
  });
}
int ForceControl::setCondTcpSpeed(const Doubles& min, const Doubles& max, bool outside,
                                  double timeout) {
  return remoteCall<int>(d, "setCondTcpSpeed", [&] {
    return Params{{"min", min}, {"max", max}, {"outside", outside}, {"timeout", timeout}};
  });
}
int ForceControl::setCondActive() { return remoteCall<int>(d, "setCondActive"); }
// The string is the name looked up on the remote side, so its spelling has to stay as it is even
// if the C++ method is renamed.
bool ForceControl::isCondFullfiled() { return remoteCall<bool>(d, "isCondFullfiled"); }

}  // namespace common_interface
}  // namespace kesh
