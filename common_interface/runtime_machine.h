#pragma once

/// \file
/// The controller's program runtime: RuntimeMachine.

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

/// Controller programs: load, run, pause, step, breakpoints, tasks, timers and
/// trigger interrupts. Controller-wide: one object per client.
///
/// Every method makes one remote call "RuntimeMachine.<method>" and returns the
/// controller's answer: an int is its return code or the requested number,
/// returned unchanged even when non-zero. No argument is checked; empty names
/// and negative ids or line numbers are sent as given. Failures throw
/// VornException with the bare method name in front of the text: a JSON-RPC
/// error keeps the server's code, everything else (transport, a result of the
/// wrong JSON type, a float outside the 64-bit range for an int) has code -1.
/// No partial result is returned.
/// Thread-safe: calls meet at the connection's request lock. A facade made
/// without implementation throws VornException(-1) from every method.
class ZUDIRO_API RuntimeMachine {
 public:
  RuntimeMachine() = default;
  virtual ~RuntimeMachine();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  RuntimeMachine(const RuntimeMachine&) = delete;
  RuntimeMachine& operator=(const RuntimeMachine&) = delete;

  // Tasks.
  /// Creates a new task in the controller's runtime; daemon: whether it is a daemon task.
  /// Returns the controller's int unchanged, the task's number as the controller gives it (the
  /// tid the other task methods take) or its failure code; the library reads nothing into it.
  int newTask(bool daemon);
  /// Deletes the task tid; 0 for success.
  int deleteTask(int tid);
  /// Detaches the task tid; 0 for success.
  int detachTask(int tid);
  /// Tells whether the task tid is alive.
  /// The result must be a JSON boolean: a number, 1 included, fails with code -1.
  bool isTaskAlive(int tid);
  /// Sends the runtime a command that does nothing; 0 for success.
  int nop();

  // Plan context and execution position. The tuples are read by position
  // from a JSON array: (int, int, string) and (string, string); a non-array,
  // a short array or a wrong element type fails, further elements are ignored.
  /// Sets the plan context of the task tid: the line number lineno and a comment; 0 for success.
  int setPlanContext(int tid, int lineno, const std::string& comment);
  /// Makes the program go on at line lineno; 0 for success.
  int gotoLine(int lineno);
  /// Reads the advance plan context of the task tid: (int, int, text).
  std::tuple<int, int, std::string> getAdvancePlanContext(int tid);
  /// Reads the advance pointer of the task tid.
  int getAdvancePtr(int tid);
  /// Reads the main pointer of the task tid.
  int getMainPtr(int tid);
  /// Reads the plan context of the task tid: (int, int, text).
  std::tuple<int, int, std::string> getPlanContext(int tid);
  /// Reads the command that the controller executed last and its state, as two texts.
  std::tuple<std::string, std::string> getExecutionStatus();

  // Program control.
  /// Loads the program given as program into the runtime; 0 for success.
  int loadProgram(const std::string& program);
  /// Runs the loaded program; 0 for success.
  int runProgram();
  /// Starts the program; 0 for success.
  int start();
  /// Stops the program; 0 for success.
  int stop();
  /// Aborts the program; 0 for success.
  int abort();
  /// Pauses the program; 0 for success.
  int pause();
  /// Runs the program by one step; 0 for success.
  int step();
  /// Sets the runtime's resume-wait flag; 0 for success.
  int setResumeWait(bool wait);
  /// Resumes the paused program; 0 for success.
  int resume();
  /// Reads the state of the program runtime (Running, Paused, Stopped, ...).
  /// Never fails on the result: a name not in the table, a number, null or a list reads as
  /// Running (Stepping has no name on the wire and is never read).
  RuntimeState getStatus();

  // Breakpoints.
  /// Sets a breakpoint at line lineno; 0 for success.
  int setBreakPoint(int lineno);
  /// Removes the breakpoint at line lineno; 0 for success.
  int removeBreakPoint(int lineno);
  /// Removes every breakpoint; 0 for success.
  int clearBreakPoints();

  // Named timers; getTimer's result is a JSON number (not a boolean).
  /// Starts the timer called name; 0 for success.
  int timerStart(const std::string& name);
  /// Stops the timer called name; 0 for success.
  int timerStop(const std::string& name);
  /// Resets the timer called name; 0 for success.
  int timerReset(const std::string& name);
  /// Deletes the timer called name; 0 for success.
  int timerDelete(const std::string& name);
  /// Reads the timer called name, in the controller's unit.
  double getTimer(const std::string& name);

  // Trigger interrupts.
  /// Begins a trigger interrupt tied to a distance and a delay (units are the controller's).
  int triggBegin(double distance, double delay);
  /// Ends the trigger interrupt; 0 for success.
  int triggEnd();
  /// Sets a trigger interrupt at a distance and a delay (units are the controller's).
  int triggInterrupt(double distance, double delay);
  /// Lists the trigger interrupts, as integers.
  std::vector<int> getTriggInterrupts();

 protected:
  /// The implementation the methods call through; null: every method throws VornException(-1).
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
