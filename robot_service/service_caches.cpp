// ServiceInterface: parameter caches and the operations accepted without
// effect. None makes a request; all work without login.

#include <cstring>
#include <vector>

#include "robot_service/service_impl.h"

namespace ns = vorn_robot_namespace;

namespace {

// Byte for byte, padding included: a caller gets back exactly what it gave.
template <typename T>
void copyRecord(T& to, const T& from) {
  // Requires a trivially copyable T; a record with a string or vector member must not be copied
  // this way.
  std::memcpy(&to, &from, sizeof(T));
}

}  // namespace

// ---- parameter caches ---------------------------------------------------------

int ServiceInterface::robotServiceSetJointRangeOfMotion(const ns::JointRangeOfMotion& range) {
  // The Impl constructor makes both vectors with six zeros, so indices 0 to 5 exist. The
  // destructor releases them.
  std::vector<double>& mins = *impl_->jointRangeMin;
  std::vector<double>& maxs = *impl_->jointRangeMax;
  for (std::size_t j = 0; j < 6; ++j) {
    // Stored as given: no check that the minimum lies below the maximum.
    mins[j] = range.rangeValues[j].minValue;
    maxs[j] = range.rangeValues[j].maxValue;
  }
  return ns::ErrCode_Failed;  // the operation's answer although the range is kept
}

int ServiceInterface::robotServiceGetJointRangeOfMotion(ns::JointRangeOfMotion& range) {
  // Before the first set call these hold zeros, so the getter answers 0.0 to 0.0 for each joint.
  const std::vector<double>& mins = *impl_->jointRangeMin;
  const std::vector<double>& maxs = *impl_->jointRangeMax;
  for (std::size_t j = 0; j < 6; ++j) {
    range.rangeValues[j].minValue = mins[j];
    range.rangeValues[j].maxValue = maxs[j];
  }
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceGetJoint6Rotate360EnableFlag(bool& enabled) {
  // No flag is stored; it is derived from the sixth joint's range on each call. The comparison is
  // exact: -180.0 to 180.0 gives true, -180.0 to 179.9 gives false, and so do the initial zeros.
  enabled = (*impl_->jointRangeMin)[5] == -180.0 && (*impl_->jointRangeMax)[5] == 180.0;
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceGetToolKinematicsParam(ns::ToolInEndDesc& tool) {
  // Hands out a copy, so changing it does not change the cache.
  copyRecord(tool, impl_->toolKinematicsCache);
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceGetToolDynamicsParam(ns::ToolDynamicsParam& param) {
  copyRecord(param, impl_->toolDynamicsCache);
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceSetRobotJointsParameter(const ns::RobotJointsParameter& param) {
  // Replaces the whole record and checks no field, so a caller that wants to change one field
  // should get the record first.
  copyRecord(impl_->jointsParameter, param);
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceGetRobotJointsParameter(ns::RobotJointsParameter& param) {
  copyRecord(param, impl_->jointsParameter);
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceSetRobotBaseParameters(const ns::RobotBaseParameters& param) {
  copyRecord(impl_->baseParameters, param);
  return 30000;  // kept for the getter, but the controller is not told
}

int ServiceInterface::robotServiceGetRobotBaseParameters(ns::RobotBaseParameters& param) {
  // Returns the last record given to the setter, although that setter did not answer Success.
  copyRecord(param, impl_->baseParameters);
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceSetSeamTrackingParameters(const ns::SeamTracking& param) {
  // Only stored for the getter; no tracking is started or changed by this call.
  copyRecord(impl_->seamTracking, param);
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceGetSeamTrackingParameters(ns::SeamTracking& param) {
  copyRecord(param, impl_->seamTracking);
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceSetRobotRecognitionParam(
    const ns::RobotRecongnitionParam& param) {
  copyRecord(impl_->recognitionParam, param);
  return ns::ErrCode_Success;
}

// There is a single record, so the index is ignored: 0 and 7 return the same parameters, those set
// last.
int ServiceInterface::robotServiceGetRobotRecognitionParam(int /*index*/,
                                                           ns::RobotRecongnitionParam& param) {
  copyRecord(param, impl_->recognitionParam);
  return ns::ErrCode_Success;
}

// ---- accepted without effect ----------------------------------------------------

int ServiceInterface::robotServiceExitRobotReduceMode() { return ns::ErrCode_Success; }
int ServiceInterface::robotServiceEnterRobotReduceMode() { return ns::ErrCode_Success; }
// The argument is unnamed because its value makes no difference.
int ServiceInterface::robotServiceRobotSafetyguardResetSucc(unsigned char) {
  return ns::ErrCode_Success;
}
int ServiceInterface::robotServiceClearReducedModeError(unsigned char) {
  return ns::ErrCode_Success;
}
int ServiceInterface::robotServiceClearSystemEmergencyStop(unsigned char) {
  return ns::ErrCode_Success;
}
// The pointer is not read, so null and any length are accepted.
int ServiceInterface::robotServiceSetRobotPelkError(unsigned char*, int) {
  return ns::ErrCode_Success;
}
int ServiceInterface::robotServiceSetRobotProjectStop() { return ns::ErrCode_Success; }
int ServiceInterface::robotServiceSetRobotProjectStartup() { return ns::ErrCode_Success; }
// The limit is neither stored nor sent, so there is nothing to read back later.
int ServiceInterface::robotServiceSetRobotMaxACC(int) { return ns::ErrCode_Success; }
// The string is left as the caller passed it; Success does not mean that a name was filled in.
int ServiceInterface::robotServiceGetRobotEthernetDeviceName(std::string&) {
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceGetMacCommunicationStatus(bool& status) {
  // A fixed answer: nothing is asked, so it says nothing about the real connection.
  status = true;
  return ns::ErrCode_Success;
}
