// ServiceInterface: login, logout, connection status and versions.

#include <cstring>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "common_interface/robot_config.h"
#include "common_interface/sdk_version.h"
#include "common_interface/system_info.h"
#include "robot_service/service_handlers.h"
#include "robot_service/service_impl.h"

namespace ns = vorn_robot_namespace;

namespace {

const std::vector<std::string> kStateTopic = {
    "R1_actual_q",  "R1_actual_current",       "R1_target_q",
    "R1_target_qd", "R1_joint_temperatures",   "R1_actual_TCP_pose",
    "R1_actual_qd", "R1_actual_joint_voltage", "R1_target_current"};
const std::vector<std::string> kMessageTopic = {"R1_message"};

std::string text(const char* s) { return s == nullptr ? std::string() : std::string(s); }

// A connect that throws (an address that is not numeric, a socket that
// cannot be opened, a malformed connection table) counts as a failed one:
// the login reports it and goes on like for any other failed connect.
template <typename F>
int connectResult(F&& connect) {
  try {
    return connect();
  } catch (const std::system_error& e) {
    std::cerr << e.what() << '\n' << std::flush;
  } catch (const kesh::common_interface::VornException&) {
    throw;  // under the login's convention
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n' << std::flush;
  }
  return -1;
}

struct TypeRow {
  const char* text;
  ns::RobotType type;
};

const TypeRow kRobotTypes[] = {
    {"vorn_q4", ns::ROBOT_TYPE_VORN_Q4},
    {"vorn_q6", ns::ROBOT_TYPE_VORN_Q6},
    {"vorn_q11", ns::ROBOT_TYPE_VORN_Q11},
    {"Q2K", ns::ROBOT_TYPE_Q2K},
    {"Q2V", ns::ROBOT_TYPE_Q2V},
    {"Q4K", ns::ROBOT_TYPE_Q4K},
    {"Q4VM", ns::ROBOT_TYPE_Q4VM},
    {"Q4E_07", ns::ROBOT_TYPE_Q4E_07},
    {"Q4E_08", ns::ROBOT_TYPE_Q4E_08},
    {"Q4N", ns::ROBOT_TYPE_Q4N},
    {"Q11K", ns::ROBOT_TYPE_Q11K},
    {"Q15", ns::ROBOT_TYPE_Q15},
    {"Q18", ns::ROBOT_TYPE_Q18},
    {"Q18_1300", ns::ROBOT_TYPE_Q18_1300},
    {"Q18_1450_E", ns::ROBOT_TYPE_Q18_1450_E},
    {"Q18WP", ns::ROBOT_TYPE_Q18WP},
    {"KX2", ns::ROBOT_TYPE_KX2},
    {"KX5", ns::ROBOT_TYPE_KX5},
    {"T11H", ns::ROBOT_TYPE_T11H},
};

}  // namespace

int ServiceInterface::robotServiceLogin(const char* host, int port, const char* user,
                                        const char* password) {
  return kesh::robot_service::underConvention([&]() -> int {
    Impl& d = *impl_;
    const std::string ip = text(host);
    int result = ns::ErrCode_Success;

    // A login brings back only what is missing: after a logout, or after the
    // controller dropped one or both channels, it connects, logs in and asks
    // for each topic once. On a service that lacks nothing it changes
    // nothing and answers 10003, as a second connect would.
    const bool rpcWasIn = d.rpcClient->hasConnected() && d.rpcClient->hasLogined();

    d.rpcClient->setRequestTimeout(1000);
    int rc = connectResult([&] { return d.rpcClient->connect(ip, port + 4); });
    if (rc == 0) rc = d.rpcClient->login(text(user), text(password));
    if (rc == 0) {
      const auto names = d.rpcClient->getRobotNames();
      if (names.empty()) {
        rc = -1;  // no robot to serve: like a failed login
      } else {
        d.robotInterface = d.rpcClient->getRobotInterface(names.front());
      }
    }
    if (rc != 0) result = ns::ErrCode_SocketConnectFailed;

    // A real-time connection is kept only while logged in. Logged out, the
    // client reads nothing: what the controller sent meanwhile would reach
    // the callbacks late, and a controller that went away behind it would
    // pass for a live one.
    const bool rtdeWasIn = d.rtdeClient->hasConnected() && d.rtdeClient->hasLogined();
    if (!rtdeWasIn) {
      // Also lets go of what a lost connection left (its topics and
      // subscriptions): the new connection's controller knows none of them.
      d.rtdeClient->disconnect();
      rc = connectResult([&] { return d.rtdeClient->connect(ip, port + 10); });
      if (rc != 0) result = ns::ErrCode_SocketConnectFailed;
    }
    if (d.rtdeClient->hasConnected() && !d.rtdeClient->hasLogined() &&
        d.rtdeClient->login(text(user), text(password)) != 0) {
      result = ns::ErrCode_SocketConnectFailed;
    }

    // A topic still registered under its chanel was asked for and subscribed
    // on this connection: asking again would deliver each packet twice.
    const auto registered = d.rtdeClient->getRegisteredOutputRecipe();
    auto holds = [&](int chanel, const std::vector<std::string>& names) {
      const auto it = registered.find(chanel);
      return it != registered.end() && it->second.segments == names;
    };
    const bool stateLive = holds(d.realtimeStateChanel, kStateTopic);
    const bool messageLive = holds(d.messageChanel, kMessageTopic);
    if (d.rtdeClient->hasLogined()) {
      // Any other topic is a leftover (a request whose send failed): the
      // controller may stream it, and it keeps a chanel taken.
      for (const auto& topic : registered) {
        const bool ours = (stateLive && topic.first == d.realtimeStateChanel) ||
                          (messageLive && topic.first == d.messageChanel);
        if (!ours) d.rtdeClient->removeTopic(false, topic.first);
      }
    }

    auto block = d.callbacks;
    if (!stateLive) {
      d.realtimeStateChanel = d.rtdeClient->setTopic(false, kStateTopic, 50.0, 0);
      if (d.rtdeClient->subscribe(d.realtimeStateChanel, [block](kesh::vorn_sdk::InputParser& in) {
            kesh::robot_service::onRealtimeStateTopic(*block, in);
          }) != 0) {
        std::cout << "Subscribe to realtime state FAILED" << '\n' << std::flush;
      }
    }
    if (!messageLive) {
      d.messageChanel = d.rtdeClient->setTopic(false, kMessageTopic, 200.0, 0);
      if (d.messageChanel < 0) {
        std::cout << "Set message topic fail!" << '\n' << std::flush;
        return -1;
      }
      if (d.rtdeClient->subscribe(d.messageChanel, [block](kesh::vorn_sdk::InputParser& in) {
            kesh::robot_service::onRobotMessageTopic(*block, in);
          }) != 0) {
        std::cout << "Subscribe to realtime state FAILED" << '\n' << std::flush;
      }
    }
    if (rpcWasIn && rtdeWasIn && stateLive && messageLive) return ns::ErrCode_SocketConnectFailed;
    return result;
  });
}

int ServiceInterface::robotServiceLogin(const char* host, int port, const char* user,
                                        const char* password, ns::RobotType& type,
                                        ns::RobotDhPara& dh) {
  const int first = robotServiceLogin(host, port, user, password);
  if (first != 0) return first;
  return kesh::robot_service::underConvention([&]() -> int {
    auto config = impl_->robot().getRobotConfig();
    const auto groups = config->getKinematicsCompensate(20.0);
    const char* const keys[] = {"a", "d", "alpha", "theta"};
    double* const targets[] = {dh.a, dh.d, dh.alpha, dh.theta};
    for (const char* key : keys) {
      auto it = groups.find(key);
      if (it == groups.end() || it->second.size() != 6) return -1;
    }
    for (int k = 0; k < 4; ++k) {
      const auto& values = groups.at(keys[k]);
      for (int i = 0; i < 6; ++i) targets[k][i] = values[i];
    }
    const std::string name = config->getRobotType();
    for (const TypeRow& row : kRobotTypes) {
      if (name == row.text) {
        type = row.type;
        break;
      }
    }
    return ns::ErrCode_Success;
  });
}

int ServiceInterface::robotServiceLogout() {
  return kesh::robot_service::underConvention([&]() -> int {
    impl_->rpcClient->logout();
    impl_->rtdeClient->logout();
    return ns::ErrCode_Success;
  });
}

int ServiceInterface::robotServiceGetConnectStatus(bool& connected) {
  connected = impl_->rpcClient->hasLogined();
  return connected ? 1 : 0;
}

std::string ServiceInterface::getVersion() { return kesh::common_interface::kSdkInterfaceVersion; }

int ServiceInterface::robotServiceGetServerVersionInfo(std::string& version) {
  version = std::to_string(impl_->rpcClient->getSystemInfo()->getControlSoftwareVersionCode());
  return ns::ErrCode_Success;
}
