#include "src/rpc/rpc.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "common_interface/sdk_version.h"
#include "common_interface/vorn_exception.h"
#include "jsonrpc_client/api_impl.h"
#include "jsonrpc_client/math1.h"
#include "jsonrpc_client/register_control1.h"
#include "jsonrpc_client/robot_interface1.h"
#include "jsonrpc_client/runtime_machine1.h"
#include "jsonrpc_client/serial1.h"
#include "jsonrpc_client/socket1.h"
#include "jsonrpc_client/system_info1.h"
#include "src/connector_asio/connector_asio.h"
#include "src/tcp/held.h"

namespace kesh {
namespace vorn_sdk {

using common_interface::VornException;
using jsonrpc_client::requireBlock;

// Members are destroyed in reverse order: the robots, the six controller-wide
// objects (reverse of their construction), the names, then the client's
// shares of the JSON-RPC client and the connector.
struct RpcClientImpl {
  std::shared_ptr<ConnectorAsio> connector;
  jsonrpc_client::ClientPtr client;
  std::vector<std::string> robot_names;
  std::shared_ptr<common_interface::Math> math;
  std::shared_ptr<common_interface::Socket> socket;
  std::shared_ptr<common_interface::Serial> serial;
  std::shared_ptr<common_interface::SystemInfo> system_info;
  std::shared_ptr<common_interface::RuntimeMachine> runtime_machine;
  std::shared_ptr<common_interface::RegisterControl> register_control;
  std::map<std::string, std::shared_ptr<common_interface::RobotInterface>> robot_interfaces;
  // Guards robot_names and robot_interfaces; always taken before the
  // connector's request lock.
  tcp::Mutex mutex;
  // Robot discovery's method has no interface prefix.
  std::unique_ptr<jsonrpc_client::ApiImpl> discovery;
};

namespace {

// The file every record of the client names.
constexpr const char* kRpcLogFile = "rpc.h";
constexpr const char* kDefaultSocketPath = "/run/kesh/rpc.socket";

// connect's version check: at most three tries to read the server's
// interface version, which must be 0.22 or later. Its requests alone pass
// without the login check; its records reach the handler after the connect.
ConnectorAsio::HandshakeResult checkInterfaceVersion(RpcClientImpl& impl,
                                                     const std::function<bool()>& cut_short,
                                                     const ConnectorAsio::Records& records) {
  int code = 0;
  bool read = false;
  for (int attempt = 0; attempt < 3 && code == 0; ++attempt) {
    try {
      code = impl.system_info->getInterfaceVersionCode();
      read = true;
    } catch (const VornException& e) {
      // A cut is the user's own call: no failure to record, no more tries.
      if (cut_short()) return {-8, false};
      records.record(3, __LINE__, kRpcLogFile) << "SDK getInterfaceVersionCode error: " << e.what();
      code = 0;
      read = false;
    } catch (...) {
      if (cut_short()) return {-8, false};
      records.record(3, __LINE__, kRpcLogFile) << "SDK getInterfaceVersionCode unkown error";
      code = 0;
      read = false;
    }
  }
  // Unread: the connection stays open, so the next connect to the same
  // controller asks again without reconnecting.
  if (!read) return {-15, true};

  const int major = code / 1000000;
  const int minor = (code % 1000000) / 1000;
  const int patch = code % 1000;
  records.record(3, __LINE__, kRpcLogFile)
      << "SDK INTERFACE VERSION: " << common_interface::kSdkInterfaceVersion;
  records.record(3, __LINE__, kRpcLogFile)
      << "SERVER INTERFACE VERSION: " << major << "." << minor << "." << patch;
  if (major == 0 && minor >= 22) return {0, true};
  return {-15, false};
}

}  // namespace

RpcClient::RpcClient() {
  auto impl = std::make_unique<Impl>();
  auto connector = std::make_shared<ConnectorAsio>();
  impl->connector = connector;
  impl->client = std::make_shared<jsonrpccxx::JsonRpcClient>(connector, jsonrpccxx::version::v2);
  impl->math = std::make_shared<jsonrpc_client::Math1>(impl->client);
  impl->socket = std::make_shared<jsonrpc_client::Socket1>(impl->client);
  impl->serial = std::make_shared<jsonrpc_client::Serial1>(impl->client);
  impl->system_info = std::make_shared<jsonrpc_client::SystemInfo1>(impl->client);
  impl->runtime_machine = std::make_shared<jsonrpc_client::RuntimeMachine1>(impl->client);
  impl->register_control = std::make_shared<jsonrpc_client::RegisterControl1>(impl->client);
  impl->discovery = std::make_unique<jsonrpc_client::ApiImpl>(impl->client, "");
  d = impl.release();
}

RpcClient::~RpcClient() {
  if (d == nullptr) return;
  d->connector->logout();
  // Every call of this client on another thread (a connect and its version
  // check, a login's robot discovery) ends at once, its connection shut
  // down, and nothing is freed until it has left.
  d->connector->stop();
  d->connector->disconnect();
  delete d;
}

int RpcClient::connect(const std::string& ip, int port) {
  Impl& impl = requireBlock(d, "connect");
  const bool use_default = ip.empty() && port == 0;
  // The version check is part of the connect: disconnect() and the
  // destruction cut it short too. A live connection to the same address
  // is kept (checked again when its version could not be read).
  return impl.connector->connect(
      use_default ? kDefaultSocketPath : ip, port,
      [&impl](const std::function<bool()>& cut_short, const ConnectorAsio::Records& records) {
        return checkInterfaceVersion(impl, cut_short, records);
      });
}

int RpcClient::disconnect() {
  Impl& impl = requireBlock(d, "disconnect");
  const auto use = impl.connector->use();
  return impl.connector->disconnect();
}

int RpcClient::login(const std::string& user, const std::string& passwd) {
  Impl& impl = requireBlock(d, "login");
  // Counted: the destruction ends the discovery's request and waits for it.
  const auto use = impl.connector->use();
  int rc = impl.connector->login(user, passwd);
  updateRobotNames();
  return rc;
}

void RpcClient::updateRobotNames() {
  Impl& impl = *d;
  std::lock_guard<tcp::Mutex> lock(impl.mutex);
  auto names =
      jsonrpc_client::remoteCall<std::vector<std::string>>(impl.discovery.get(), "getRobotNames");
  try {
    // Build every robot first, so a failure leaves the old state whole.
    std::vector<std::shared_ptr<common_interface::RobotInterface>> made;
    made.reserve(names.size());
    for (const auto& name : names)
      made.push_back(std::make_shared<jsonrpc_client::RobotInterface1>(name, impl.client));
    for (size_t i = 0; i < names.size(); ++i) impl.robot_interfaces[names[i]] = std::move(made[i]);
    impl.robot_names = std::move(names);
  } catch (...) {
    jsonrpc_client::rethrowAsVornException("getRobotNames");
  }
}

int RpcClient::logout() {
  Impl& impl = requireBlock(d, "logout");
  const auto use = impl.connector->use();
  {
    std::lock_guard<tcp::Mutex> lock(impl.mutex);
    impl.robot_names.clear();
    impl.robot_interfaces.clear();
  }
  return impl.connector->logout();
}

bool RpcClient::hasConnected() {
  Impl& impl = requireBlock(d, "hasConnected");
  const auto use = impl.connector->use();
  return impl.connector->hasConnected();
}
bool RpcClient::hasLogined() { return requireBlock(d, "hasLogined").connector->hasLogined(); }
int RpcClient::setRequestTimeout(int milliseconds) {
  return requireBlock(d, "setRequestTimeout").connector->setRequestTimeout(milliseconds);
}
void RpcClient::setLogHandler(LogHandler handler) {
  requireBlock(d, "setLogHandler").connector->setLogHandler(std::move(handler));
}

}  // namespace vorn_sdk

namespace common_interface {

using jsonrpc_client::requireBlock;

VornApi::~VornApi() = default;

std::shared_ptr<Math> VornApi::getMath() { return requireBlock(d, "getMath").math; }
std::shared_ptr<SystemInfo> VornApi::getSystemInfo() {
  return requireBlock(d, "getSystemInfo").system_info;
}
std::shared_ptr<RuntimeMachine> VornApi::getRuntimeMachine() {
  return requireBlock(d, "getRuntimeMachine").runtime_machine;
}
std::shared_ptr<RegisterControl> VornApi::getRegisterControl() {
  return requireBlock(d, "getRegisterControl").register_control;
}
std::shared_ptr<Socket> VornApi::getSocket() { return requireBlock(d, "getSocket").socket; }
std::shared_ptr<Serial> VornApi::getSerial() { return requireBlock(d, "getSerial").serial; }

std::vector<std::string> VornApi::getRobotNames() {
  auto& impl = requireBlock(d, "getRobotNames");
  // Counted: the lock may be held by a login's discovery.
  const auto use = impl.connector->use();
  std::lock_guard<vorn_sdk::tcp::Mutex> lock(impl.mutex);
  return impl.robot_names;
}

std::shared_ptr<RobotInterface> VornApi::getRobotInterface(const std::string& name) {
  auto& impl = requireBlock(d, "getRobotInterface");
  const auto use = impl.connector->use();
  std::lock_guard<vorn_sdk::tcp::Mutex> lock(impl.mutex);
  auto it = impl.robot_interfaces.find(name);
  if (it == impl.robot_interfaces.end()) throw VornException(-1, "No candidate robot names");
  return it->second;
}

}  // namespace common_interface
}  // namespace kesh
