#pragma once

// Shared pieces of the robot-service tests: a service logged in to a fresh
// simulator in its base-port layout, and a collector for the service's
// C-style callbacks.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "robot_service/service_interface.h"
#include "tests/support/rtde_support.h"
#include "tests/support/service_methods.h"
#include "tests/support/sim_process.h"

namespace zudiro_test {

// Everything the service's callbacks delivered. Thread-safe.
struct ServiceCallbacks {
  struct Event {
    int type;
    int code;
    std::string text;
  };
  std::mutex mu;
  std::vector<std::vector<vorn_robot_namespace::JointStatus>> status;
  std::vector<vorn_robot_namespace::wayPoint_S> roadPoints;
  std::vector<int> steps;
  std::vector<Event> events;
  std::vector<std::pair<int, std::string>> logs;

  static void onStatus(const vorn_robot_namespace::JointStatus* s, int count, void* arg) {
    auto* self = static_cast<ServiceCallbacks*>(arg);
    std::lock_guard<std::mutex> lk(self->mu);
    self->status.emplace_back(s, s + count);
  }
  static void onRoadPoint(const vorn_robot_namespace::wayPoint_S* wp, void* arg) {
    auto* self = static_cast<ServiceCallbacks*>(arg);
    std::lock_guard<std::mutex> lk(self->mu);
    self->roadPoints.push_back(*wp);
  }
  static void onStep(int step, void* arg) {
    auto* self = static_cast<ServiceCallbacks*>(arg);
    std::lock_guard<std::mutex> lk(self->mu);
    self->steps.push_back(step);
  }
  static void onEvent(const vorn_robot_namespace::RobotEventInfo* e, void* arg) {
    auto* self = static_cast<ServiceCallbacks*>(arg);
    std::lock_guard<std::mutex> lk(self->mu);
    self->events.push_back({e->eventType, e->eventCode, e->eventText});
  }
  static void onLog(vorn_robot_namespace::LOG_LEVEL level, const char* text, void* arg) {
    auto* self = static_cast<ServiceCallbacks*>(arg);
    std::lock_guard<std::mutex> lk(self->mu);
    self->logs.emplace_back(static_cast<int>(level), text);
  }

  // Registers the four real-time callbacks on a service.
  void registerOn(ServiceInterface& s) {
    s.robotServiceRegisterRealTimeJointStatusCallback(&onStatus, this);
    s.robotServiceRegisterRealTimeRoadPointCallback(&onRoadPoint, this);
    s.robotServiceRegisterMovepStepNumNotifyCallback(&onStep, this);
    s.robotServiceRegisterRobotEventInfoCallback(&onEvent, this);
  }
  size_t statusCount() {
    std::lock_guard<std::mutex> lk(mu);
    return status.size();
  }
  // The step callback comes last for each state packet.
  size_t stepCount() {
    std::lock_guard<std::mutex> lk(mu);
    return steps.size();
  }
  size_t eventCount() {
    std::lock_guard<std::mutex> lk(mu);
    return events.size();
  }
};

// A captured standard stream without the default log handler's records
// ("[Level] [file:line] ..." lines): what the service itself wrote.
inline std::string serviceOutput(const std::string& captured) {
  std::string out;
  std::size_t at = 0;
  while (at < captured.size()) {
    std::size_t end = captured.find('\n', at);
    end = end == std::string::npos ? captured.size() : end + 1;
    if (captured[at] != '[') out.append(captured, at, end - at);
    at = end;
  }
  return out;
}

// The number of lines the service itself wrote to a captured stream.
inline int serviceLines(const std::string& captured) {
  const std::string out = serviceOutput(captured);
  int n = 0;
  for (char c : out) n += c == '\n';
  return n;
}

// Whether every byte of a record (or array) is `byte`: a caller's sentinel
// fill left untouched.
template <typename T>
bool allBytes(const T& record, unsigned char byte) {
  const auto* p = reinterpret_cast<const unsigned char*>(&record);
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    if (p[i] != byte) return false;
  }
  return true;
}

// A scripted simulator action answering `reply` (e.g. {"result": -1}) after
// pushing one controller message on "R1_message"; the reply waits 300 ms, so
// the service has surely received the message by then.
inline nlohmann::json afterControllerMessage(nlohmann::json reply) {
  const nlohmann::json message = {
      {"timestamp", 1}, {"level", "ERROR"}, {"code", 10002}, {"source", "s"}, {"args", {"1"}}};
  reply["delay_ms"] = 300;
  reply["rtde_push"] = {{"topic", "R1_message"},
                        {"values", nlohmann::json::array({nlohmann::json::array({message})})}};
  return reply;
}

// The simulator in the base-port layout without generated topic packets
// (tests push their own), and a service that is not logged in yet.
class ServiceSim : public ::testing::Test {
 protected:
  ServiceSim() : sim(std::vector<std::string>{"--base-port"}) {
    sim.command({{"cmd", "rtde_autostream"}, {"on", false}});
  }

  // Logs the service in; the result and the standard output.
  int login() { return service->robotServiceLogin("127.0.0.1", sim.basePort(), "u", "p"); }
  // ... and waits until the simulator has both topic requests.
  void loginOk() {
    ASSERT_EQ(login(), 0);
    ASSERT_EQ(topicRequests(2).size(), 2u);
  }

  // Sends [chanel] + values on the chanel(s) the service asked for with
  // `topic` ("R1_actual_q" or "R1_message").
  void push(const std::string& topic, const nlohmann::json& values, bool all = false) {
    sim.command({{"cmd", "rtde_push"}, {"topic", topic}, {"values", values}, {"all", all}});
  }
  // The service's topic requests on control chanel 100, in order, once at
  // least `n` arrived (or 5 s passed).
  nlohmann::json topicRequests(int n) {
    try {
      sim.command({{"cmd", "rtde_wait_frames"}, {"n", n}, {"chanel", 100}, {"timeout_ms", 5000}});
    } catch (const std::runtime_error&) {
      // fewer arrived: the caller's count check reports it
    }
    nlohmann::json out = nlohmann::json::array();
    const nlohmann::json reply = sim.command({{"cmd", "rtde_frames"}, {"chanel", 100}});
    for (auto& f : reply["frames"]) out.push_back(f["value"][1]);
    return out;
  }

  SimProcess sim;
  std::unique_ptr<ServiceInterface> service = std::make_unique<ServiceInterface>();
};

// A service logged in to the simulator (robot "rob1"), with the login's
// requests and events cleared, for tests of the service's operations.
class LoggedInService : public ServiceSim {
 protected:
  void SetUp() override {
    loginOk();
    sim.command({{"cmd", "clear"}});
  }

  // The methods of the recorded requests, in order.
  std::vector<std::string> methods() {
    std::vector<std::string> out;
    for (auto& r : sim.requests()) out.push_back(r["method"]);
    return out;
  }
  // The parameters of the recorded requests of a method, in order.
  std::vector<nlohmann::json> params(const std::string& method) {
    std::vector<nlohmann::json> out;
    for (auto& r : sim.requests()) {
      if (r["method"] == method) out.push_back(r["json"]["params"]);
    }
    return out;
  }
  int count(const std::string& method) { return static_cast<int>(params(method).size()); }
};

// Element-wise EXPECT_NEAR of two vectors of the same length.
inline void expectNear(const std::vector<double>& got, const std::vector<double>& want, double tol,
                       const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i], want[i], tol) << what << "[" << i << "]";
  }
}

// Runs f with standard error captured; its result, and in err (when given)
// what the service itself wrote there.
inline int quietly(const std::function<int()>& f, std::string* err = nullptr) {
  testing::internal::CaptureStderr();
  const int rc = f();
  const std::string text = testing::internal::GetCapturedStderr();
  if (err != nullptr) *err = serviceOutput(text);
  return rc;
}

// A sample relative offset: (0.1, -0.05, 0.02) and the angles (0.1, -0.2, 0.3).
inline vorn_robot_namespace::MoveRelative sampleRelative(bool enable) {
  vorn_robot_namespace::MoveRelative rel{};
  rel.enable = enable;
  rel.offsetPosition[0] = 0.1f;
  rel.offsetPosition[1] = -0.05f;
  rel.offsetPosition[2] = 0.02f;
  ServiceInterface::RPYToQuaternion(vorn_robot_namespace::Rpy{0.1, -0.2, 0.3},
                                    rel.offsetOrientation);
  return rel;
}

// The eight requests of the joint-status query, in their order.
inline const std::vector<std::string> kJointStatusMethods = {
    "rob1.RobotState.getJointCurrents",     "rob1.RobotState.getJointSpeeds",
    "rob1.RobotState.getJointPositions",    "rob1.RobotState.getJointVoltages",
    "rob1.RobotState.getJointTemperatures", "rob1.RobotState.getJointTargetCurrents",
    "rob1.RobotState.getJointTargetSpeeds", "rob1.RobotState.getJointTargetPositions"};

// The six requests of the diagnosis query, in their order.
inline const std::vector<std::string> kDiagnosisMethods = {
    "rob1.RobotState.getRobotCurrent",
    "rob1.RobotState.getRobotVoltage",
    "rob1.RobotState.getControlBoxTemperature",
    "rob1.RobotState.getSafetyModeType",
    "rob1.RobotState.isPowerOn",
    "rob1.RobotState.getRobotModeType"};

}  // namespace zudiro_test
