#pragma once

/// \file
/// The client-level facade: VornApi.

#include <memory>
#include <string>
#include <vector>

#include "common_interface/export.h"

namespace kesh {
namespace vorn_sdk {
struct RpcClientImpl;
}
/// The controller's remote API as the interface classes a program calls
/// (VornApi, RobotInterface and the interfaces they hand out), its records
/// and enumerations, VornException and the error texts.
namespace common_interface {

class Math;
class SystemInfo;
class RuntimeMachine;
class RegisterControl;
class Socket;
class Serial;
class RobotInterface;

/// The client-level facade: the controller-wide interface objects, the robot
/// names and the robots. Its implementation is vorn_sdk::RpcClient. None of
/// these methods makes a request. Thread-safe. A facade made without
/// implementation throws VornException(-1) from every method.
class ZUDIRO_API VornApi {
 public:
  VornApi() = default;
  virtual ~VornApi();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  VornApi(const VornApi&) = delete;
  VornApi& operator=(const VornApi&) = delete;

  // The same object on every call; never null on an RpcClient.
  /// Hands out the controller's math service: pose arithmetic computed by the controller.
  std::shared_ptr<Math> getMath();
  /// Hands out the controller's system information: versions, build date, system time.
  std::shared_ptr<SystemInfo> getSystemInfo();
  /// Hands out the controller's program runtime: load, run, pause, step, tasks, timers.
  std::shared_ptr<RuntimeMachine> getRuntimeMachine();
  /// Hands out the controller's registers, named variables and modbus signals.
  std::shared_ptr<RegisterControl> getRegisterControl();
  /// Hands out the sockets that the controller opens.
  std::shared_ptr<Socket> getSocket();
  /// Hands out the controller's serial ports.
  std::shared_ptr<Serial> getSerial();

  /// Lists the robot names of the last login's discovery, in the controller's order.
  /// Empty before login and after logout. Waits while a login's discovery runs (its remote
  /// call, up to the request timeout).
  std::vector<std::string> getRobotNames();
  /// Hands out the robot called name: the same object until the next login or logout.
  /// Throws VornException(-1, "No candidate robot names") for a name not found (also before
  /// login and after logout). Waits while a login's discovery runs, as getRobotNames.
  std::shared_ptr<RobotInterface> getRobotInterface(const std::string& name);

 protected:
  /// The implementation the methods call through; null: every method throws VornException(-1).
  vorn_sdk::RpcClientImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
