/*
 * Forwards power, mode, simulation and recording commands of RobotManage to the controller, one
 * remote call per method. No robot state is mirrored here: the switches send a flag, and the
 * matching queries ask the controller again. The int results are returned as decoded, so the
 * caller must check them.
 */
#include "jsonrpc_client/robot_manage1.h"

#include <string>

namespace kesh {
namespace common_interface {

using jsonrpc_client::Params;
using jsonrpc_client::remoteCall;

RobotManage::~RobotManage() = default;

int RobotManage::poweron() { return remoteCall<int>(d, "poweron"); }
int RobotManage::startup() { return remoteCall<int>(d, "startup"); }
int RobotManage::poweroff() { return remoteCall<int>(d, "poweroff"); }
int RobotManage::setUnlockProtectiveStop() { return remoteCall<int>(d, "setUnlockProtectiveStop"); }
int RobotManage::restartInterfaceBoard() { return remoteCall<int>(d, "restartInterfaceBoard"); }

// The same method switches on and off. The returned int is the reply to the command, not the
// resulting state; ask isFreedriveEnabled for that.
int RobotManage::freedrive(bool enable) {
  return remoteCall<int>(d, "freedrive", [&] { return Params{{"enable", enable}}; });
}
bool RobotManage::isFreedriveEnabled() { return remoteCall<bool>(d, "isFreedriveEnabled"); }
int RobotManage::backdrive(bool enable) {
  return remoteCall<int>(d, "backdrive", [&] { return Params{{"enable", enable}}; });
}
bool RobotManage::isBackdriveEnabled() { return remoteCall<bool>(d, "isBackdriveEnabled"); }
int RobotManage::setSim(bool enable) {
  return remoteCall<int>(d, "setSim", [&] { return Params{{"enable", enable}}; });
}
bool RobotManage::isSimulationEnabled() { return remoteCall<bool>(d, "isSimulationEnabled"); }
int RobotManage::setLinkModeEnable(bool enable) {
  return remoteCall<int>(d, "setLinkModeEnable", [&] { return Params{{"enable", enable}}; });
}
bool RobotManage::isLinkModeEnabled() { return remoteCall<bool>(d, "isLinkModeEnabled"); }

// Only the name is sent; no file is created on this side.
int RobotManage::startRecord(const std::string& file_name) {
  return remoteCall<int>(d, "startRecord", [&] { return Params{{"file_name", file_name}}; });
}
// There is no separate resume method: pauseRecord(false) sends "pause": false under the same
// remote name.
int RobotManage::pauseRecord(bool pause) {
  return remoteCall<int>(d, "pauseRecord", [&] { return Params{{"pause", pause}}; });
}
int RobotManage::stopRecord() { return remoteCall<int>(d, "stopRecord"); }

// The two modes travel by their name tables (type_def.h).
OperationalModeType RobotManage::getOperationalMode() {
  return remoteCall<OperationalModeType>(d, "getOperationalMode");
}
// Takes the same enum that getOperationalMode returns, so a saved mode can be passed straight
// back. The control mode below has a getter only.
int RobotManage::setOperationalMode(OperationalModeType mode) {
  return remoteCall<int>(d, "setOperationalMode", [&] { return Params{{"mode", mode}}; });
}
RobotControlModeType RobotManage::getRobotControlMode() {
  return remoteCall<RobotControlModeType>(d, "getRobotControlMode");
}

}  // namespace common_interface
}  // namespace kesh
