/*
 * Builds the interface objects of one robot and hands them out. The constructor fills a private
 * block with objects that share one client and one robot name; the getters then only copy a shared
 * pointer out of that block, so repeated calls give the same object.
 */
#include "jsonrpc_client/robot_interface1.h"

#include "jsonrpc_client/force_control1.h"
#include "jsonrpc_client/io_control1.h"
#include "jsonrpc_client/motion_control1.h"
#include "jsonrpc_client/robot_algorithm1.h"
#include "jsonrpc_client/robot_config1.h"
#include "jsonrpc_client/robot_manage1.h"
#include "jsonrpc_client/robot_state1.h"
#include "jsonrpc_client/sync_move1.h"
#include "jsonrpc_client/trace1.h"

namespace kesh {
namespace jsonrpc_client {

RobotInterface1::RobotInterface1(const std::string& robot_name, const ClientPtr& client) {
  // A unique_ptr owns the block while it is filled: if a later allocation throws, the block and
  // the objects already made are freed. The destructor would not do this, as it does not run for a
  // constructor that throws.
  auto impl = std::make_unique<RobotInterfaceImpl>();
  impl->robot_name = robot_name;
  impl->client = client;
  impl->robot_config = std::make_shared<RobotConfig1>(client, robot_name);
  impl->motion_control = std::make_shared<MotionControl1>(client, robot_name);
  impl->force_control = std::make_shared<ForceControl1>(client, robot_name);
  impl->io_control = std::make_shared<IoControl1>(client, robot_name);
  impl->sync_move = std::make_shared<SyncMove1>(client, robot_name);
  impl->robot_algorithm = std::make_shared<RobotAlgorithm1>(client, robot_name);
  impl->robot_manage = std::make_shared<RobotManage1>(client, robot_name);
  impl->robot_state = std::make_shared<RobotState1>(client, robot_name);
  impl->trace = std::make_shared<Trace1>(client, robot_name);
  // Ownership passes to d last, when nothing more can throw.
  d = impl.release();
}

// Frees the block and its references. An interface object that a caller still holds lives on
// through its own shared_ptr.
RobotInterface1::~RobotInterface1() { delete d; }

}  // namespace jsonrpc_client

namespace common_interface {

using jsonrpc_client::requireBlock;

// Leaves d alone: the derived destructor has already deleted it, so deleting it here would free it
// twice.
RobotInterface::~RobotInterface() = default;

std::shared_ptr<RobotConfig> RobotInterface::getRobotConfig() {
  return requireBlock(d, "getRobotConfig").robot_config;
}
std::shared_ptr<MotionControl> RobotInterface::getMotionControl() {
  return requireBlock(d, "getMotionControl").motion_control;
}
std::shared_ptr<ForceControl> RobotInterface::getForceControl() {
  return requireBlock(d, "getForceControl").force_control;
}
std::shared_ptr<IoControl> RobotInterface::getIoControl() {
  return requireBlock(d, "getIoControl").io_control;
}
std::shared_ptr<SyncMove> RobotInterface::getSyncMove() {
  return requireBlock(d, "getSyncMove").sync_move;
}
std::shared_ptr<RobotAlgorithm> RobotInterface::getRobotAlgorithm() {
  return requireBlock(d, "getRobotAlgorithm").robot_algorithm;
}
std::shared_ptr<RobotManage> RobotInterface::getRobotManage() {
  return requireBlock(d, "getRobotManage").robot_manage;
}
std::shared_ptr<RobotState> RobotInterface::getRobotState() {
  return requireBlock(d, "getRobotState").robot_state;
}
std::shared_ptr<Trace> RobotInterface::getTrace() { return requireBlock(d, "getTrace").trace; }

}  // namespace common_interface
}  // namespace kesh
