#pragma once

// The controller answers behind the tests of the moves to a target position
// and the rotate moves (service and rs_ functions): one robot state, one
// inverse-kinematics solution and the taught points of one user frame.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/service_methods.h"
#include "tests/support/sim_process.h"

namespace zudiro_test {
namespace target_moves {

using Doubles = std::vector<double>;
using namespace method;

inline const std::string kRpyToQuat = "Math.rpyToQuaternion";
inline const std::string kPoseTrans = "Math.poseTrans";

inline const Doubles kTcp = {0.3, -0.2, 0.5, 0.1, -0.2, 0.3};  // the present tool pose
inline const Doubles kCurrent = {0.0, -0.1, 0.2, -0.3, 0.4, -0.5};
inline const Doubles kIkJoints = {0.11, -0.21, 0.31, -0.41, 0.51, -0.61};
inline const Doubles kIkPose = {0.41, -0.11, 0.61, 0.11, 0.21, 0.31};  // FK of kIkJoints
// The controller's quaternion of the tool pose's angles: a unit one, but
// deliberately not that of kTcp's angles, so a test sees which one is used.
inline const Doubles kQuat = {0.9, 0.1, -0.3, 0.3};
// The controller's pose composition, whatever it is asked.
inline const Doubles kComposed = {9.0, 8.0, 7.0, 0.4, 0.5, 0.6};

// Three taught configurations and the flange poses answered for them: the
// user frame (0.1, 0.2, 0.3, 0, 0, pi/2) for calibration method 0.
inline const Doubles kPoints[3] = {
    {0.1, 0, 0, 0, 0, 0}, {0.2, 0, 0, 0, 0, 0}, {0.3, 0, 0, 0, 0, 0}};
inline const Doubles kFlanges[3] = {
    {0.1, 0.2, 0.3, 0, 0, 0}, {0.1, 1.2, 0.3, 0, 0, 0}, {-0.9, 0.2, 0.3, 0, 0, 0}};

inline nlohmann::json fkAnswer(const Doubles& pose, int code = 0) {
  return {{"result", nlohmann::json::array({pose, code})}};
}

// Default answers: the state above, a zero TCP offset, the solution
// kIkJoints (code 0), forward kinematics by joints (the taught points,
// kIkJoints; anything else code 9), accepted moves, no motion running.
inline void answerTargetMoves(SimProcess& sim) {
  sim.setAction(kTcpPose, {{"result", kTcp}});
  sim.setAction(kJoints, {{"result", kCurrent}});
  sim.setAction(kRpyToQuat, {{"result", kQuat}});
  sim.setAction(kPoseTrans, {{"result", kComposed}});
  sim.setAction(kTcpOffset, {{"result", Doubles(6, 0.0)}});
  sim.setAction(kIk, {{"result", nlohmann::json::array({kIkJoints, 0})}});
  nlohmann::json cases = nlohmann::json::array();
  for (int i = 0; i < 3; ++i) cases.push_back({kPoints[i], fkAnswer(kFlanges[i])});
  cases.push_back({kIkJoints, fkAnswer(kIkPose)});
  sim.setByParam(kFk, "q", cases, fkAnswer(Doubles(6, 0.0), 9));
  sim.setAction(kMoveLine, {{"result", 0}});
  sim.setAction(kMoveJoint, {{"result", 0}});
  sim.setAction(kExecId, {{"result", -1}});
}

}  // namespace target_moves
}  // namespace zudiro_test
