#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common_interface/export.h"

namespace kesh {
namespace vorn_sdk {
struct RpcClientImpl;
}
namespace common_interface {

class Math;
class SystemInfo;
class RuntimeMachine;
class RegisterControl;
class Socket;
class Serial;
class RobotInterface;

// The client-level facade: the controller-wide interface objects, the robot
// names and the robots. Its implementation is vorn_sdk::RpcClient. None of
// these methods makes a request. Thread-safe. A facade made without
// implementation throws VornException(-1) from every method.
class ZUDIRO_API VornApi {
 public:
  VornApi() = default;
  virtual ~VornApi();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  VornApi(const VornApi&) = delete;
  VornApi& operator=(const VornApi&) = delete;

  // The same object on every call; never null on an RpcClient.
  std::shared_ptr<Math> getMath();
  std::shared_ptr<SystemInfo> getSystemInfo();
  std::shared_ptr<RuntimeMachine> getRuntimeMachine();
  std::shared_ptr<RegisterControl> getRegisterControl();
  std::shared_ptr<Socket> getSocket();
  std::shared_ptr<Serial> getSerial();

  // The robot names of the last discovery, in the controller's order.
  std::vector<std::string> getRobotNames();
  // The robot of that name, the same object until the next login or logout.
  // Throws VornException(-1, "No candidate robot names") when there is none.
  std::shared_ptr<RobotInterface> getRobotInterface(const std::string& name);

 protected:
  vorn_sdk::RpcClientImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
