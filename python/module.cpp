/*
 * Builds the Python extension module zudiro_rur through pybind11. Registration has two phases:
 * most register calls return a callable, which is collected in a vector, and the loop near the end
 * runs the collected callables once the enumerations are registered too. The exception, the free
 * functions and the exit hook are registered last, after that loop.
 */
#include <vector>

#include <pybind11/pybind11.h>

#include "common_interface/sdk_version.h"
#include "python/bindings.h"
#include "python/bindings_robot.h"
#include "python/conversions.h"

namespace {

constexpr const char* kModuleDoc =
    "Client of the robot controller: the remote API, the real-time data channel and the\n"
    "script channel, over TCP.\n"
    "\n"
    "Where to start:\n"
    "  RpcClient     the remote API: connect(), login(), then getRobotInterface(name) for one\n"
    "                robot's RobotState, MotionControl, IoControl, ...; getMath(),\n"
    "                getRuntimeMachine() and the other controller-wide interfaces.\n"
    "  RtdeClient    the real-time channel: topics of named values to and from the controller\n"
    "                (setTopic, subscribe, publish).\n"
    "  ScriptClient  the script channel: send script text, receive its events.\n"
    "\n"
    "help(zudiro_rur.RpcClient) and help() of any class or method show what each call does,\n"
    "its units and what it returns; remote failures raise VornException.\n";

}  // namespace

// The registration order is part of the module's surface (module-level enum
// names depend on it); keep it. Every class and enumeration is created before
// the first method, so every signature shows Python names.
PYBIND11_MODULE(zudiro_rur, m) {
  using namespace zudiro_py;
  m.doc() = kModuleDoc;
  m.attr("__version__") = kesh::common_interface::kSdkInterfaceVersion;
  // Holds the deferred second phase of each registration. A callable left out of this vector would
  // never run, so the result of a new register call that returns one must be pushed here.
  std::vector<Methods> methods;
  methods.push_back(registerRuntimeMachine(m));
  methods.push_back(registerSystemInfo(m));
  methods.push_back(registerMath(m));
  methods.push_back(registerSerial(m));
  methods.push_back(registerSocket(m));
  methods.push_back(registerRegisterControl(m));

  methods.push_back(registerRobotInterface(m));
  methods.push_back(registerRobotConfig(m));
  methods.push_back(registerMotionControl(m));
  methods.push_back(registerForceControl(m));
  methods.push_back(registerIoControl(m));
  methods.push_back(registerSyncMove(m));
  methods.push_back(registerRobotAlgorithm(m));
  methods.push_back(registerRobotManage(m));
  methods.push_back(registerRobotState(m));
  methods.push_back(registerTrace(m));

  methods.push_back(registerVornApi(m));
  methods.push_back(registerRpcClient(m));

  methods.push_back(registerChannelClients(m));

  // Gives back nothing to defer, so it takes effect here and must stay ahead of the loop.
  registerEnums(m);
  methods.push_back(registerRecords(m));

  // Runs in push order. pybind11 composes a signature's text when the method is defined, so a type
  // still unregistered at that moment would appear under its C++ name.
  for (auto& add : methods) add();

  registerException(m);
  registerFunctions(m);
  registerExitHook(m);
}
