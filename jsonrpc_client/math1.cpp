/*
 * Answers the pose and calibration calculations of common_interface::Math by asking the server; no
 * arithmetic is done here. Each method names the remote function and gives remoteCall a small
 * function that builds the named parameters, while the type argument says what the result is
 * decoded into. Math1 supplies the "Math." prefix, so poseAdd goes out as "Math.poseAdd". The
 * quoted names are the contract with the server and must stay as they are even where the C++ names
 * differ.
 */
#include "jsonrpc_client/math1.h"

#include <array>
#include <vector>

namespace kesh {
namespace common_interface {

using jsonrpc_client::Params;
using jsonrpc_client::remoteCall;
using Doubles = std::vector<double>;
using Poses = std::vector<std::vector<double>>;

Math::~Math() = default;

// The builder captures p1 and p2 by reference, so it may run only while this call lasts; kept for
// later, its references would dangle.
Doubles Math::poseAdd(const Doubles& p1, const Doubles& p2) {
  return remoteCall<Doubles>(d, "poseAdd", [&] { return Params{{"p1", p1}, {"p2", p2}}; });
}
Doubles Math::poseSub(const Doubles& p1, const Doubles& p2) {
  return remoteCall<Doubles>(d, "poseSub", [&] { return Params{{"p1", p1}, {"p2", p2}}; });
}
Doubles Math::poseTrans(const Doubles& pose_from, const Doubles& pose_from_to) {
  return remoteCall<Doubles>(d, "poseTrans", [&] {
    return Params{{"pose_from", pose_from}, {"pose_from_to", pose_from_to}};
  });
}
Doubles Math::poseTransInv(const Doubles& pose_from, const Doubles& pose_to_from) {
  return remoteCall<Doubles>(d, "poseTransInv", [&] {
    return Params{{"pose_from", pose_from}, {"pose_to_from", pose_to_from}};
  });
}
Doubles Math::poseInverse(const Doubles& pose) {
  return remoteCall<Doubles>(d, "poseInverse", [&] { return Params{{"pose", pose}}; });
}
double Math::poseDistance(const Doubles& p1, const Doubles& p2) {
  return remoteCall<double>(d, "poseDistance", [&] { return Params{{"p1", p1}, {"p2", p2}}; });
}
double Math::poseAngleDistance(const Doubles& p1, const Doubles& p2) {
  return remoteCall<double>(d, "poseAngleDistance", [&] { return Params{{"p1", p1}, {"p2", p2}}; });
}
// eps travels with the two poses and the bool comes from the reply, so the tolerance is applied by
// the server and not here.
bool Math::poseEqual(const Doubles& p1, const Doubles& p2, double eps) {
  return remoteCall<bool>(d, "poseEqual", [&] {
    return Params{{"p1", p1}, {"p2", p2}, {"eps", eps}};
  });
}
Doubles Math::interpolatePose(const Doubles& p1, const Doubles& p2, double alpha) {
  return remoteCall<Doubles>(d, "interpolatePose", [&] {
    return Params{{"p1", p1}, {"p2", p2}, {"alpha", alpha}};
  });
}
Doubles Math::poseRotation(const Doubles& pose, const Doubles& rotv) {
  return remoteCall<Doubles>(d, "poseRotation", [&] {
    return Params{{"pose", pose}, {"rotv", rotv}};
  });
}
// The keys F_b_a_old and V_in_a differ from the C++ names old_frame and vec_in_a, so renaming an
// argument must not touch them. std::array holds the vector to three numbers at compile time; the
// length of old_frame is not checked here.
Doubles Math::transferRefFrame(const Doubles& old_frame, const std::array<double, 3>& vec_in_a,
                               int type) {
  return remoteCall<Doubles>(d, "transferRefFrame", [&] {
    return Params{{"F_b_a_old", old_frame}, {"V_in_a", vec_in_a}, {"type", type}};
  });
}
Doubles Math::rpyToQuaternion(const Doubles& rpy) {
  return remoteCall<Doubles>(d, "rpyToQuaternion", [&] { return Params{{"rpy", rpy}}; });
}
Doubles Math::quaternionToRpy(const Doubles& quant) {
  return remoteCall<Doubles>(d, "quaternionToRpy", [&] { return Params{{"quant", quant}}; });
}

// The poses go out as a list of lists: two poses of six numbers make an outer array of 2 holding
// arrays of 6.
ResultWithCode Math::tcpOffsetIdentify(const Poses& poses) {
  return remoteCall<ResultWithCode>(d, "tcpOffsetIdentify", [&] {
    return Params{{"poses", poses}};
  });
}
ResultWithCode Math::calibrateCoordinate(const Poses& poses, int type) {
  return remoteCall<ResultWithCode>(d, "calibrateCoordinate", [&] {
    return Params{{"poses", poses}, {"type", type}};
  });
}
ResultWithCode Math::calculateCircleFourthPoint(const Doubles& p1, const Doubles& p2,
                                                const Doubles& p3, int mode) {
  return remoteCall<ResultWithCode>(d, "calculateCircleFourthPoint", [&] {
    return Params{{"p1", p1}, {"p2", p2}, {"p3", p3}, {"mode", mode}};
  });
}

}  // namespace common_interface
}  // namespace kesh
