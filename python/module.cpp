#include <pybind11/pybind11.h>

#include "python/bindings.h"
#include "python/bindings_robot.h"
#include "python/conversions.h"

// The registration order is part of the module's surface (signature texts and
// module-level enum names depend on it); keep it.
PYBIND11_MODULE(zudiro_rur, m) {
  using namespace zudiro_py;
  registerRuntimeMachine(m);
  registerSystemInfo(m);
  registerMath(m);
  registerSerial(m);
  registerSocket(m);
  registerRegisterControl(m);

  registerRobotInterface(m);
  registerRobotConfig(m);
  registerMotionControl(m);
  registerForceControl(m);
  registerIoControl(m);
  registerSyncMove(m);
  registerRobotAlgorithm(m);
  registerRobotManage(m);
  registerRobotState(m);
  registerTrace(m);

  registerVornApi(m);
  registerRpcClient(m);

  registerChannelClients(m);

  registerEnums(m);
  registerRecords(m);
  registerException(m);
  registerFunctions(m);
  registerExitHook(m);
}
