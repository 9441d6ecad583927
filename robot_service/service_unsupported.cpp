// ServiceInterface: operations the service does not support. Each answers
// 30000 and touches neither its arguments nor the service.

#include <vector>

#include "robot_service/service_impl.h"

namespace ns = vorn_robot_namespace;

using kesh::robot_service::kUnsupported;

// ---- motion and track files -------------------------------------------------------

int ServiceInterface::robotServiceSetRobotAtOriginPose() { return kUnsupported; }
// Nothing in this body can throw, so it needs no underConvention wrapper like the one around the
// track moves and the tool calibration. The flag is unnamed because both of its values lead to the
// same answer.
int ServiceInterface::robotServiceJointPosRecover(bool) { return kUnsupported; }
// robotServiceTrackMove gives this same code for an unknown track kind and for a joint spline
// without waypoints, so the code alone does not tell a caller which of these cases it met.
int ServiceInterface::moveZorvelTrack() { return kUnsupported; }
// The tool and the waypoint are non-const references, yet both come back holding what they held
// before; only the return code tells that no waypoint was produced.
int ServiceInterface::zorvelRoadPointHandle(const char*, const double*, ns::ToolInEndDesc&,
                                            ns::wayPoint_S&) {
  return kUnsupported;
}
// The vector is neither cleared nor appended to: a caller that passes in three waypoints still has
// three afterwards, so its size cannot stand in for checking the return code.
int ServiceInterface::HandlePosesFromFile(const char*, const double*, ns::ToolInEndDesc&,
                                          std::vector<ns::wayPoint_S>&) {
  return kUnsupported;
}
// Takes no waypointMutex, so it returns at once even while robotServiceTrackMove holds that lock
// on another thread for the length of a track.
int ServiceInterface::moveCacheTrack() { return kUnsupported; }
// No file is opened, so a missing path gives the same answer as a good one, and no result is
// cached for a later call.
int ServiceInterface::parseRoadPointFileAndCacheResult(const char*, const double*,
                                                       ns::ToolInEndDesc&, ns::wayPoint_S&) {
  return kUnsupported;
}
// The service's globalWaypoints stay as they were too, so a following robotServiceTrackMove still
// runs the earlier list.
int ServiceInterface::parsePoseListeAsRoadpointCollection(
    const double*, const ns::ToolInEndDesc&, const std::vector<ns::PositionAndQuaternion>&,
    std::vector<ns::wayPoint_S>&) {
  return kUnsupported;
}
// Neither pointer is dereferenced and the type is not range-checked, so null or an out-of-range
// value changes nothing in the answer.
int ServiceInterface::parseFileAsRoadpointCollection(const char*, ns::POSITION_ORIENTATION_TYPE,
                                                     const double*, const ns::ToolInEndDesc&,
                                                     std::vector<ns::wayPoint_S>&) {
  return kUnsupported;
}
// Track moves keep their shape after this call: Track reads its acceleration, velocity and blend
// radius from the profile fields of Impl, which are not written here.
int ServiceInterface::robotServiceSetWeaveMoveParameters(const ns::WeaveMove&) {
  return kUnsupported;
}
// A tool identified by robotServiceToolCalibration stays in the caller's own ToolInEndDesc;
// passing it here does not put it into effect.
int ServiceInterface::robotServiceSetRobotTool(const ns::ToolInEndDesc&) { return kUnsupported; }

// ---- force control ------------------------------------------------------------------

int ServiceInterface::robotServiceSetEnableForceTeachWhenProjectIsRunning(bool) {
  return kUnsupported;
}
int ServiceInterface::robotServiceForceControlCalibrationZero() { return kUnsupported; }
// The bare pointer carries no length, and none is required of the caller because no element is
// read.
int ServiceInterface::robotServiceSetForceControlMass(double*) { return kUnsupported; }
int ServiceInterface::robotServiceSetForceControlDamp(double*) { return kUnsupported; }
int ServiceInterface::robotServiceSetForceControlStiffness(double*) { return kUnsupported; }
int ServiceInterface::robotServiceSetForceMaxValue(double*) { return kUnsupported; }
int ServiceInterface::robotServiceSetForceDeviation(double*) { return kUnsupported; }
// The buffer is not written, so an array zeroed beforehand still reads as zeros, which are not
// measured forces.
int ServiceInterface::robotServiceGetRealtimeForceData(double*) { return kUnsupported; }
int ServiceInterface::robotServiceEnableForceControlPlan(bool) { return kUnsupported; }
int ServiceInterface::robotServicEnableForceControlModeService(bool) { return kUnsupported; }
int ServiceInterface::robotServiceSetForceControlModeExploreForceParam(double, double) {
  return kUnsupported;
}
int ServiceInterface::robotServiceGetForceControlModeExploreForceParam(double&, double&) {
  return kUnsupported;
}
int ServiceInterface::robotServiceSetForceControlModeAdmittancePatam(const ns::AdmittancePatam_t&) {
  return kUnsupported;
}
int ServiceInterface::robotServiceGetForceControlModeAdmittancePatam(ns::AdmittancePatam_t&) {
  return kUnsupported;
}

// ---- arm and joint parameters ----------------------------------------------------------

int ServiceInterface::robotServiceGetRobotGravityComponent(ns::RobotGravityComponent&) {
  return kUnsupported;
}
int ServiceInterface::robotServiceRefreshRobotArmParamter() { return kUnsupported; }
int ServiceInterface::robotServiceJointSaveDataFlash(int) { return kUnsupported; }
int ServiceInterface::robotServiceSetRobotJointOffset(ns::RobotJointOffset&) {
  return kUnsupported;
}
// The joint index is not checked: joint -1 and joint 3 both get this code, not ErrCode_ParamError.
int ServiceInterface::robotServiceSetJointParam_PosDS(int, unsigned short) { return kUnsupported; }
int ServiceInterface::robotServiceSetJointParam_PosD(int, unsigned short) { return kUnsupported; }
int ServiceInterface::robotServiceSetJointParam_PosI(int, unsigned short) { return kUnsupported; }
int ServiceInterface::robotServiceSetJointParam_PosP(int, unsigned short) { return kUnsupported; }
int ServiceInterface::robotServiceSetJointParam_SpeedDS(int, unsigned short) {
  return kUnsupported;
}
int ServiceInterface::robotServiceSetJointParam_SpeedD(int, unsigned short) { return kUnsupported; }
int ServiceInterface::robotServiceSetJointParam_SpeedI(int, unsigned short) { return kUnsupported; }
int ServiceInterface::robotServiceSetJointParam_SpeedP(int, unsigned short) { return kUnsupported; }
int ServiceInterface::robotServiceSetJointParam_CurrentID(int, unsigned short) {
  return kUnsupported;
}
int ServiceInterface::robotServiceSetJointParam_CurrentII(int, unsigned short) {
  return kUnsupported;
}
int ServiceInterface::robotServiceSetJointParam_CurrentIP(int, unsigned short) {
  return kUnsupported;
}

// ---- conveyor tracking ----------------------------------------------------------------

int ServiceInterface::robotServiceSetRobotConveyorSystemDelay(double) { return kUnsupported; }
int ServiceInterface::robotServiceSetRobotConveyorTrackMaxAcc(double) { return kUnsupported; }
int ServiceInterface::robotServiceSetRobotConveyorTrackMaxVelc(double) { return kUnsupported; }
// A counter the caller set to 0 still reads 0, which is not an encoder reading.
int ServiceInterface::robotServiceGetConveyorEncoderVal(int&) { return kUnsupported; }
int ServiceInterface::robotServiceEnableConveyorTrack() { return kUnsupported; }
// No queue is kept, so repeated calls accumulate nothing.
int ServiceInterface::robotServiceAppendObject2ConveyorTrackQueue(const ns::Pos&, const ns::Ori&,
                                                                  unsigned int) {
  return kUnsupported;
}
int ServiceInterface::robotServiceSetConveyorTrackDownstream(double) { return kUnsupported; }
int ServiceInterface::robotServiceSetStartWindowDownstream(double) { return kUnsupported; }
int ServiceInterface::robotServiceSetStartWindowUpstream(double) { return kUnsupported; }
int ServiceInterface::robotServiceSetEncoderValPerMeter(const unsigned int&) {
  return kUnsupported;
}
int ServiceInterface::robotServiceSetConveyorVelc(double) { return kUnsupported; }
int ServiceInterface::robotServiceSetRobotCameraCalib(const ns::ToolInEndDesc&) {
  return kUnsupported;
}
int ServiceInterface::robotServiceSetConveyorDir(int) { return kUnsupported; }
// No stop request is sent; the nonzero answer means this call left the conveyor as it was.
int ServiceInterface::robotServiceSetConveyorStop() { return kUnsupported; }
int ServiceInterface::robotServiceSetConveyorStartup() { return kUnsupported; }
int ServiceInterface::robotServiceSetConveyorEncoderReset() { return kUnsupported; }

// ---- safety -------------------------------------------------------------------------------

int ServiceInterface::robotServiceGetPelkSafetyStatus(ns::PelkSafetyStatus&) {
  // The struct's fields say nothing about the robot's state after this call, so check the code
  // before reading them.
  return kUnsupported;
}
int ServiceInterface::robotServiceGetRobotSafetyConfig(ns::RobotSafetyConfig&) {
  return kUnsupported;
}
