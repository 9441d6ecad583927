#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "common_interface/export.h"
#include "common_interface/type_def.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

// Controller programs: load, run, pause, step, breakpoints, tasks, timers and
// trigger interrupts. Controller-wide: one object per client.
//
// Every method makes one remote call "RuntimeMachine.<method>" and returns the
// controller's answer: an int is its return code or the requested number,
// returned unchanged even when non-zero. No argument is checked; empty names
// and negative ids or line numbers are sent as given. Failures throw
// VornException with the bare method name in front of the text: a JSON-RPC
// error keeps the server's code, everything else (transport, a result of the
// wrong JSON type, a float outside the 64-bit range for an int) has code -1.
// No partial result is returned.
// Thread-safe: calls meet at the connection's request lock. A facade made
// without implementation throws VornException(-1) from every method.
class ZUDIRO_API RuntimeMachine {
 public:
  RuntimeMachine() = default;
  virtual ~RuntimeMachine();

  // Tasks.
  int newTask(bool daemon);
  int deleteTask(int tid);
  int detachTask(int tid);
  // The result must be a JSON boolean.
  bool isTaskAlive(int tid);
  int nop();

  // Plan context and execution position. The tuples are read by position
  // from a JSON array: (int, int, string) and (string, string); a non-array,
  // a short array or a wrong element type fails, further elements are ignored.
  int setPlanContext(int tid, int lineno, const std::string& comment);
  int gotoLine(int lineno);
  std::tuple<int, int, std::string> getAdvancePlanContext(int tid);
  int getAdvancePtr(int tid);
  int getMainPtr(int tid);
  std::tuple<int, int, std::string> getPlanContext(int tid);
  std::tuple<std::string, std::string> getExecutionStatus();

  // Program control.
  int loadProgram(const std::string& program);
  int runProgram();
  int start();
  int stop();
  int abort();
  int pause();
  int step();
  int setResumeWait(bool wait);
  int resume();
  // Never fails on the result: a name not in the table, a number, null or an
  // array reads as Running (Stepping has no name and is never read).
  RuntimeState getStatus();

  // Breakpoints.
  int setBreakPoint(int lineno);
  int removeBreakPoint(int lineno);
  int clearBreakPoints();

  // Named timers; getTimer's result is a JSON number (not a boolean).
  int timerStart(const std::string& name);
  int timerStop(const std::string& name);
  int timerReset(const std::string& name);
  int timerDelete(const std::string& name);
  double getTimer(const std::string& name);

  // Trigger interrupts.
  int triggBegin(double distance, double delay);
  int triggEnd();
  int triggInterrupt(double distance, double delay);
  std::vector<int> getTriggInterrupts();

 protected:
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
