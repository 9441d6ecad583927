// ServiceInterface: the global move profile, the global waypoints, the
// relative offset, the teach frame and the arrival-ahead values. No remote
// call.

#include <cmath>
#include <iostream>

#include "robot_service/service_impl.h"

namespace ns = vorn_robot_namespace;

namespace {

// Bound on the magnitude of each joint value, used for both acceleration and velocity; the refusal
// texts give the unit as degrees.
constexpr double kJointLimit = 180.0;
constexpr double kEndLimit = 2.0;

// Accept when |v| <= limit; written this way a NaN fails too.
bool withinMagnitude(double v, double limit) { return std::fabs(v) <= limit; }

// Prints the reason and returns the error code, so a setter can report and leave in a single
// return statement.
int refuse(const char* text) {
  std::cout << text << '\n' << std::flush;
  return ns::ErrCode_MotionVariableError;
}

// All or nothing: a first pass checks the values and a second one stores them, so a refused call
// leaves the old limits whole. With 10, 20, 30, 40, 50, 181 the last value fails and none of the
// first five is written. The check is on magnitude, so -180 passes like 180.
int setJointLimits(double (&field)[6], const ns::JointVelcAccParam& p, const char* text) {
  for (double v : p.values) {
    if (!withinMagnitude(v, kJointLimit)) return refuse(text);
  }
  for (int i = 0; i < 6; ++i) field[i] = p.values[i];
  return ns::ErrCode_Success;
}

// The bound itself is accepted: 2.0 and -2.0 are stored, while 2.01 or a NaN is refused and the
// field keeps its earlier value.
int setEndLimit(double& field, double v, const char* text) {
  if (!withinMagnitude(v, kEndLimit)) return refuse(text);
  field = v;
  return ns::ErrCode_Success;
}

// The array reference fixes the length at six at compile time; a plain pointer or an array of
// another size does not bind.
void copyOut(const double (&field)[6], ns::JointVelcAccParam& p) {
  for (int i = 0; i < 6; ++i) p.values[i] = field[i];
}

const char* const kAccJointText = "moveMaxAcc is greater than 180\u00b0/s2!";
const char* const kVelcJointText = "moveMaxVelc is greater than 180\u00b0/s!";
const char* const kAccEndText = "moveMaxAcc is greater than 2m/s2!";
const char* const kVelcEndText = "moveMaxVelc is greater than 2m/s!";

}  // namespace

int ServiceInterface::robotServiceSetGlobalMoveJointMaxAcc(const ns::JointVelcAccParam& p) {
  return setJointLimits(impl_->profileJointMaxAcc, p, kAccJointText);
}

int ServiceInterface::robotServiceSetGlobalMoveJointMaxVelc(const ns::JointVelcAccParam& p) {
  return setJointLimits(impl_->profileJointMaxVelc, p, kVelcJointText);
}

void ServiceInterface::robotServiceGetGlobalMoveJointMaxAcc(ns::JointVelcAccParam& p) {
  copyOut(impl_->profileJointMaxAcc, p);
}

void ServiceInterface::robotServiceGetGlobalMoveJointMaxVelc(ns::JointVelcAccParam& p) {
  copyOut(impl_->profileJointMaxVelc, p);
}

int ServiceInterface::robotServiceSetGlobalMoveEndMaxLineAcc(double value) {
  return setEndLimit(impl_->profileEndMaxLineAcc, value, kAccEndText);
}

int ServiceInterface::robotServiceSetGlobalMoveEndMaxLineVelc(double value) {
  return setEndLimit(impl_->profileEndMaxLineVelc, value, kVelcEndText);
}

int ServiceInterface::robotServiceSetGlobalMoveEndMaxAngleAcc(double value) {
  return setEndLimit(impl_->profileEndMaxAngleAcc, value, kAccEndText);
}

int ServiceInterface::robotServiceSetGlobalMoveEndMaxAngleVelc(double value) {
  return setEndLimit(impl_->profileEndMaxAngleVelc, value, kVelcEndText);
}

void ServiceInterface::robotServiceGetGlobalMoveEndMaxLineAcc(double& value) {
  value = impl_->profileEndMaxLineAcc;
}

void ServiceInterface::robotServiceGetGlobalMoveEndMaxLineVelc(double& value) {
  value = impl_->profileEndMaxLineVelc;
}

void ServiceInterface::robotServiceGetGlobalMoveEndMaxAngleAcc(double& value) {
  value = impl_->profileEndMaxAngleAcc;
}

void ServiceInterface::robotServiceGetGlobalMoveEndMaxAngleVelc(double& value) {
  value = impl_->profileEndMaxAngleVelc;
}

// Accepts 0 to 0.05 with both ends included. The condition is a negated range test, so a NaN, for
// which both comparisons are false, is refused as well. A refused value leaves the stored radius
// as it was.
int ServiceInterface::robotServiceSetGlobalBlendRadius(float value) {
  // Compared in single precision, so 0.05 narrowed from a double passes.
  if (!(value >= 0.0f && value <= 0.05f)) return refuse("Blend Radius is out of range!");
  impl_->profileBlendRadius = value;
  return ns::ErrCode_Success;
}

float ServiceInterface::robotServiceGetGlobalBlendRadius() { return impl_->profileBlendRadius; }

// Takes the value as given, without a range check, so the call has no failure result.
int ServiceInterface::robotServiceSetJerkAccRatio(double value) {
  impl_->jerkAccRatio = value;
  return ns::ErrCode_Success;
}

void ServiceInterface::robotServiceGetJerkAccRatio(double& value) { value = impl_->jerkAccRatio; }

void ServiceInterface::robotServiceSetGlobalCircularLoopTimes(int times) {
  impl_->circularLoopTimes = times;
}

int ServiceInterface::robotServiceGetGlobalCircularLoopTimes() { return impl_->circularLoopTimes; }

int ServiceInterface::robotServiceSetTrackPlaybackCycle(double second) {
  impl_->trackPlaybackCycle = second;
  return ns::ErrCode_Success;
}

double ServiceInterface::robotServiceGetTrackPlaybackCycle() { return impl_->trackPlaybackCycle; }

// ---- global waypoints -----------------------------------------------------------

int ServiceInterface::robotServiceAddGlobalWayPoint(const ns::wayPoint_S& wp) {
  // The same mutex guards adding, copying out, clearing and the profile reset, so none of them
  // sees the vector while another is changing it.
  std::lock_guard<std::mutex> lk(impl_->waypointMutex);
  impl_->globalWaypoints.push_back(wp);
  return ns::ErrCode_Success;
}

void ServiceInterface::robotServiceGetGlobalWayPointVector(std::vector<ns::wayPoint_S>& out) {
  std::lock_guard<std::mutex> lk(impl_->waypointMutex);
  // Copies under the lock and replaces what the caller had in the vector; later additions or a
  // clear do not reach this copy.
  out = impl_->globalWaypoints;
}

void ServiceInterface::robotServiceClearGlobalWayPointVector() {
  std::lock_guard<std::mutex> lk(impl_->waypointMutex);
  impl_->globalWaypoints.clear();
}

// ---- relative offset, teach frame, arrival ahead --------------------------------

int ServiceInterface::robotServiceSetMoveRelativeParam(
    const ns::MoveRelative& rel, const ns::CoordCalibrateByJointAngleAndTool& frame) {
  impl_->relativeMove = rel;
  impl_->relativeFrame = frame;
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceSetMoveRelativeParam(const ns::MoveRelative& rel) {
  impl_->relativeMove = rel;
  // Only the coordinate type changes; the other members of the frame stay as an earlier
  // two-argument call left them.
  impl_->relativeFrame.coordType = ns::BaseFrame;
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceSetTeachCoordinateSystem(
    const ns::CoordCalibrateByJointAngleAndTool& frame) {
  impl_->teachFrame = frame;
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceSetArrivalAheadDistanceMode(double distance) {
  impl_->arrivalAheadDistance = distance;
  // Giving a distance also switches arrival ahead on, so this call undoes an earlier
  // robotServiceSetNoArrivalAhead.
  impl_->arrivalAheadEnabled = true;
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceSetArrivalAheadTimeMode(double second) {
  impl_->arrivalAheadTime = second;
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceSetArrivalAheadBlendDistanceMode(double distance) {
  impl_->arrivalAheadBlendDistance = distance;
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceSetNoArrivalAhead() {
  // Clears the switch only; the stored distance, time and blend distance survive.
  impl_->arrivalAheadEnabled = false;
  return ns::ErrCode_Success;
}

// Part of rootServiceRobotStartup, so a start-up discards the global waypoints and any move limits
// set before it. The jerk ratio, playback cycle, teach frame and arrival-ahead values are not
// touched here.
int ServiceInterface::robotServiceInitGlobalMoveProfile() {
  Impl& d = *impl_;
  for (int i = 0; i < 6; ++i) {
    d.profileJointMaxAcc[i] = 25.0;
    d.profileJointMaxVelc[i] = 25.0;
  }
  d.profileEndMaxLineAcc = 3.0;
  d.profileEndMaxLineVelc = 3.0;
  // Held until the function returns. The vector is cleared directly because
  // robotServiceClearGlobalWayPointVector would lock this non-recursive mutex a second time; for
  // the same reason a caller must not already hold it.
  std::lock_guard<std::mutex> lk(d.waypointMutex);
  d.globalWaypoints.clear();
  d.profileBlendRadius = 0.0f;
  d.circularLoopTimes = 0;
  initMoveRelativeDataType(d.relativeMove);
  initToolInEndDescDataType(d.profileTool);
  // Leaves the same base-frame setting as the one-argument robotServiceSetMoveRelativeParam.
  d.relativeFrame.coordType = ns::BaseFrame;
  return ns::ErrCode_Success;
}
