/*
 * Forwards task, program, breakpoint, timer and trigger commands to the remote runtime machine.
 * Methods with arguments pass remoteCall a lambda that builds name and value pairs; those without
 * pass only the method name. Nothing about tasks, lines or timers is stored here, so a tid or
 * timer name means only what the remote side makes of it, and the order of calls such as
 * loadProgram and runProgram is left to the caller. Results come back as the type in the template
 * argument.
 */
#include "jsonrpc_client/runtime_machine1.h"

#include <string>
#include <tuple>
#include <vector>

namespace kesh {
namespace common_interface {

using jsonrpc_client::Params;
using jsonrpc_client::remoteCall;
using PlanContext = std::tuple<int, int, std::string>;
using ExecutionStatus = std::tuple<std::string, std::string>;

RuntimeMachine::~RuntimeMachine() = default;

// The lambda captures by reference, so it is valid only while this method runs; remoteCall has to
// use it before returning and must not store it. newTask(true) yields the single pair daemon =
// true.
int RuntimeMachine::newTask(bool daemon) {
  return remoteCall<int>(d, "newTask", [&] { return Params{{"daemon", daemon}}; });
}
int RuntimeMachine::deleteTask(int tid) {
  return remoteCall<int>(d, "deleteTask", [&] { return Params{{"tid", tid}}; });
}
int RuntimeMachine::detachTask(int tid) {
  return remoteCall<int>(d, "detachTask", [&] { return Params{{"tid", tid}}; });
}
bool RuntimeMachine::isTaskAlive(int tid) {
  return remoteCall<bool>(d, "isTaskAlive", [&] { return Params{{"tid", tid}}; });
}
int RuntimeMachine::nop() { return remoteCall<int>(d, "nop"); }
// Arguments travel by name: setPlanContext(3, 12, "pick") gives tid = 3, lineno = 12, comment =
// "pick". The quoted names belong to the remote contract; the C++ parameter names can change
// freely.
int RuntimeMachine::setPlanContext(int tid, int lineno, const std::string& comment) {
  return remoteCall<int>(d, "setPlanContext", [&] {
    return Params{{"tid", tid}, {"lineno", lineno}, {"comment", comment}};
  });
}
int RuntimeMachine::gotoLine(int lineno) {
  return remoteCall<int>(d, "gotoLine", [&] { return Params{{"lineno", lineno}}; });
}
// The tuple has no field names, so callers pick its parts by position: std::get<0> and std::get<1>
// are int, std::get<2> is the string.
PlanContext RuntimeMachine::getAdvancePlanContext(int tid) {
  return remoteCall<PlanContext>(d, "getAdvancePlanContext", [&] { return Params{{"tid", tid}}; });
}
int RuntimeMachine::getAdvancePtr(int tid) {
  return remoteCall<int>(d, "getAdvancePtr", [&] { return Params{{"tid", tid}}; });
}
int RuntimeMachine::getMainPtr(int tid) {
  return remoteCall<int>(d, "getMainPtr", [&] { return Params{{"tid", tid}}; });
}
PlanContext RuntimeMachine::getPlanContext(int tid) {
  return remoteCall<PlanContext>(d, "getPlanContext", [&] { return Params{{"tid", tid}}; });
}
ExecutionStatus RuntimeMachine::getExecutionStatus() {
  return remoteCall<ExecutionStatus>(d, "getExecutionStatus");
}
int RuntimeMachine::loadProgram(const std::string& program) {
  return remoteCall<int>(d, "loadProgram", [&] { return Params{{"program", program}}; });
}
int RuntimeMachine::runProgram() { return remoteCall<int>(d, "runProgram"); }
int RuntimeMachine::start() { return remoteCall<int>(d, "start"); }
int RuntimeMachine::stop() { return remoteCall<int>(d, "stop"); }
int RuntimeMachine::abort() { return remoteCall<int>(d, "abort"); }
int RuntimeMachine::pause() { return remoteCall<int>(d, "pause"); }
int RuntimeMachine::step() { return remoteCall<int>(d, "step"); }
int RuntimeMachine::setResumeWait(bool wait) {
  return remoteCall<int>(d, "setResumeWait", [&] { return Params{{"wait", wait}}; });
}
int RuntimeMachine::resume() { return remoteCall<int>(d, "resume"); }
RuntimeState RuntimeMachine::getStatus() { return remoteCall<RuntimeState>(d, "getStatus"); }
int RuntimeMachine::setBreakPoint(int lineno) {
  return remoteCall<int>(d, "setBreakPoint", [&] { return Params{{"lineno", lineno}}; });
}
int RuntimeMachine::removeBreakPoint(int lineno) {
  return remoteCall<int>(d, "removeBreakPoint", [&] { return Params{{"lineno", lineno}}; });
}
int RuntimeMachine::clearBreakPoints() { return remoteCall<int>(d, "clearBreakPoints"); }
// The name is the only link between the timer calls: start, stop, reset, delete and getTimer must
// be given the same text, and an empty name is sent as it is.
int RuntimeMachine::timerStart(const std::string& name) {
  return remoteCall<int>(d, "timerStart", [&] { return Params{{"name", name}}; });
}
int RuntimeMachine::timerStop(const std::string& name) {
  return remoteCall<int>(d, "timerStop", [&] { return Params{{"name", name}}; });
}
int RuntimeMachine::timerReset(const std::string& name) {
  return remoteCall<int>(d, "timerReset", [&] { return Params{{"name", name}}; });
}
int RuntimeMachine::timerDelete(const std::string& name) {
  return remoteCall<int>(d, "timerDelete", [&] { return Params{{"name", name}}; });
}
double RuntimeMachine::getTimer(const std::string& name) {
  return remoteCall<double>(d, "getTimer", [&] { return Params{{"name", name}}; });
}
// Both arguments are doubles, so swapping them at a call site compiles and sends each under the
// other's key. No range is checked here.
int RuntimeMachine::triggBegin(double distance, double delay) {
  return remoteCall<int>(d, "triggBegin", [&] {
    return Params{{"distance", distance}, {"delay", delay}};
  });
}
int RuntimeMachine::triggEnd() { return remoteCall<int>(d, "triggEnd"); }
int RuntimeMachine::triggInterrupt(double distance, double delay) {
  return remoteCall<int>(d, "triggInterrupt", [&] {
    return Params{{"distance", distance}, {"delay", delay}};
  });
}
std::vector<int> RuntimeMachine::getTriggInterrupts() {
  return remoteCall<std::vector<int>>(d, "getTriggInterrupts");
}

}  // namespace common_interface
}  // namespace kesh
