// ServiceInterface: construction, destruction, record initialisers, the error
// convention and the result-code texts.

#include <cstdio>
#include <iostream>
#include <unordered_map>

#include "robot_service/service_impl.h"

namespace ns = vorn_robot_namespace;
using kesh::common_interface::VornException;

namespace kesh {
namespace robot_service {

int mapVornException(const VornException& e) noexcept {
  try {
    std::cerr << e.what() << '\n' << std::flush;
  } catch (...) {
    // A stream failure must not turn a mapped failure into a new exception.
  }
  // A remote method reports every transport failure as -1; the transport's
  // own code tells a time-out from a lost connection.
  switch (e.transportCode() != 0 ? e.transportCode() : e.code()) {
    case -1:
    case -2:
      return ns::ErrCode_SocketDisconnect;
    case -3:
      return ns::ErrCode_SocketConnectFailed;
    case -6:
      return ns::ErrCode_RequestTimeout;
    case -7:
      return ns::ErrCode_ResolveResponseFailed;
    default:  // -4, -5 and every controller error code
      return ns::ErrCode_SendRequestFailed;
  }
}

}  // namespace robot_service
}  // namespace kesh

ServiceInterface::Impl::Impl()
    : rpcClient(std::make_shared<kesh::vorn_sdk::RpcClient>()),
      rtdeClient(std::make_shared<kesh::vorn_sdk::RtdeClient>()),
      jointRangeMin(std::make_unique<std::vector<double>>(6, 0.0)),
      jointRangeMax(std::make_unique<std::vector<double>>(6, 0.0)) {}

kesh::common_interface::RobotInterface& ServiceInterface::Impl::robot() const {
  if (!robotInterface) {
    throw VornException(-1, "robot service", "not logged in: no robot interface");
  }
  return *robotInterface;
}

ServiceInterface::ServiceInterface() : impl_(std::make_unique<Impl>()) {}

ServiceInterface::~ServiceInterface() {
  // The order matters: the real-time client goes before the JSON-RPC client,
  // and the callback block stays alive in any handler still running.
  impl_->callbacks->closed.store(true);
  impl_->jointRangeMin.reset();
  impl_->jointRangeMax.reset();
  {
    std::deque<kesh::robot_service::OfflineJoints>().swap(impl_->offlineTrack);
    std::vector<ns::wayPoint_S>().swap(impl_->globalWaypoints);
  }
  impl_->robotInterface.reset();
  impl_->rtdeClient.reset();
  impl_->rpcClient.reset();
  impl_.reset();
}

// ---- record initialisers ----------------------------------------------------

void ServiceInterface::initPosDataType(ns::Pos& pos) { pos = ns::Pos{0.0, 0.0, 0.0}; }

void ServiceInterface::initOriDataType(ns::Ori& ori) { ori = ns::Ori{1.0, 0.0, 0.0, 0.0}; }

void ServiceInterface::initWayPointDataType(ns::wayPoint_S& wp) {
  for (double& q : wp.jointAngles) q = 0.0;
}

void ServiceInterface::initToolInEndDescDataType(ns::ToolInEndDesc& tool) {
  initPosDataType(tool.position);
  initOriDataType(tool.orientation);
}

void ServiceInterface::initToolInertiaDataType(ns::ToolInertia& inertia) {
  for (double& c : inertia.components) c = 0.0;
}

void ServiceInterface::initToolDynamicsParamDataType(ns::ToolDynamicsParam& param) {
  param.positionX = param.positionY = param.positionZ = 0.0;
  param.payload = 0.0;
  initToolInertiaDataType(param.inertia);
}

void ServiceInterface::initMoveRelativeDataType(ns::MoveRelative& rel) {
  rel.enable = false;
  for (float& v : rel.offsetPosition) v = 0.0f;
  initOriDataType(rel.offsetOrientation);
}

void ServiceInterface::initCoordCalibrateByJointAngleAndToolDataType(
    ns::CoordCalibrateByJointAngleAndTool& coord) {
  coord.coordType = ns::BaseFrame;
  coord.calibrationMethod = 0;
  for (auto& point : coord.pointJointAngles) {
    for (double& q : point) q = 0.0;
  }
  initToolInEndDescDataType(coord.tool);
}

// ---- result texts -------------------------------------------------------------

namespace kesh {
namespace robot_service {

const char* errorDescription(int code) noexcept {
  // A function-local static: built once, thread-safe on first use, and its
  // strings never move (the C layer hands out pointers into them).
  static const std::unordered_map<int, std::string> texts = {
      {0, "Success."},
      {10000, "Error number base value."},
      {10001, "Failed."},
      {10002, "Parameter error."},
      {10003, "Socket connect failed."},
      {10004, "Socket disconnect."},
      {10005, "Create request failed."},
      {10006, "Internal variable error."},
      {10007, "Request timeout."},
      {10008, "Send request error."},
      {10009, "Response is NULL."},
      {10010, "Resolve response failed."},
      {10011, "forward kin failed."},
      {10012, "inverse kin failed."},
      {10013, "Tool calibration error."},
      {10014, "Tool calibration parameter error."},
      {10015, "Coordinate system calibration error."},
      {10016, "Base coordinate to user coordinate error."},
      {10017, "User coordinate to base coordinate error."},
      {10018, "Motion-related variable error."},
      {10019, "Motion-related request error."},
      {10020, "Motion-related create request error."},
      {10021, "The movement was interrupted by the event."},
      {10022, "Waypoint vector length issue."},
      {10023, "There is an error message in the response."},
      {10024, "Real robotic arm does not exist."},
      {11025, "call slowStop return error."},
      {11026, "call fastStop return error."},
      {11027, "call pause return error."},
      {11028, "call continue return error."},
  };
  auto it = texts.find(code);
  return it == texts.end() ? "" : it->second.c_str();
}

}  // namespace robot_service
}  // namespace kesh

std::string ServiceInterface::getErrDescByCode(ns::RobotErrorCode code) {
  return kesh::robot_service::errorDescription(static_cast<int>(code));
}
