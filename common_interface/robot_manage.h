#pragma once

#include <string>

#include "common_interface/export.h"
#include "common_interface/type_def.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

// Power, drive modes, recording and operating modes of one robot. Per-robot:
// one object per robot of a client.
//
// Every method makes one remote call and returns the controller's answer: an
// int is its status code (0 for success) passed on unchanged, a bool its
// answer. No argument is checked. Bool parameters travel as JSON true/false.
// Failures throw VornException with the bare method name in front of the
// text: a JSON-RPC error keeps the server's code, everything else (transport,
// time-out, busy connection, a result of the wrong JSON type) has code -1.
// Thread-safe: calls meet at the connection's request lock. A facade made
// without implementation throws VornException(-1) from every method.
class ZUDIRO_API RobotManage {
 public:
  RobotManage() = default;
  virtual ~RobotManage();

  // Power and recovery; no parameters.
  int poweron();
  // Starts the powered robot up (releases its brakes).
  int startup();
  int poweroff();
  int setUnlockProtectiveStop();
  int restartInterfaceBoard();

  // Drive modes: each setter sends {"enable": bool}.
  int freedrive(bool enable);
  bool isFreedriveEnabled();
  int backdrive(bool enable);
  bool isBackdriveEnabled();
  int setSim(bool enable);
  bool isSimulationEnabled();
  int setLinkModeEnable(bool enable);
  bool isLinkModeEnabled();

  // Recording into a named file on the controller.
  int startRecord(const std::string& file_name);
  int pauseRecord(bool pause);
  int stopRecord();

  // Never fails on the result: any value that is no name of the table (other
  // case, a number, null, ...) reads as Disabled.
  OperationalModeType getOperationalMode();
  // Sends the mode's name; a value outside the table sends "Disabled".
  int setOperationalMode(OperationalModeType mode);
  // As getOperationalMode; the fallback is Unknown.
  RobotControlModeType getRobotControlMode();

 protected:
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
