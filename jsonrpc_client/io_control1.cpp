/*
 * Carries out the IoControl interface as remote calls, covering digital, analog and static-link
 * IO, output run states, input actions and an encoder. A method sends its arguments as named
 * parameters under a method name, and the template argument of remoteCall sets the type the result
 * is read as. IoControl1 supplies the client and the prefix, so for a robot named r1
 * getEncTickCount goes out as r1.IoControl.getEncTickCount. No IO value is kept here: a getter
 * asks the remote side again on each call, and two getters called in turn may see different
 * moments.
 */
#include "jsonrpc_client/io_control1.h"

#include <cstdint>

namespace kesh {
namespace common_interface {

using jsonrpc_client::Params;
using jsonrpc_client::remoteCall;

IoControl::~IoControl() = default;

// Number of IO in each group.
int IoControl::getStandardDigitalInputNum() {
  // The string literal alone selects the remote method. These count getters share one signature,
  // so a wrong literal still compiles and returns the count of another group.
  return remoteCall<int>(d, "getStandardDigitalInputNum");
}
int IoControl::getStandardDigitalOutputNum() {
  return remoteCall<int>(d, "getStandardDigitalOutputNum");
}
int IoControl::getToolDigitalInputNum() { return remoteCall<int>(d, "getToolDigitalInputNum"); }
int IoControl::getToolDigitalOutputNum() { return remoteCall<int>(d, "getToolDigitalOutputNum"); }
int IoControl::getConfigurableDigitalInputNum() {
  return remoteCall<int>(d, "getConfigurableDigitalInputNum");
}
int IoControl::getConfigurableDigitalOutputNum() {
  return remoteCall<int>(d, "getConfigurableDigitalOutputNum");
}
int IoControl::getStandardAnalogInputNum() {
  return remoteCall<int>(d, "getStandardAnalogInputNum");
}
int IoControl::getStandardAnalogOutputNum() {
  return remoteCall<int>(d, "getStandardAnalogOutputNum");
}
int IoControl::getToolAnalogInputNum() { return remoteCall<int>(d, "getToolAnalogInputNum"); }
int IoControl::getToolAnalogOutputNum() { return remoteCall<int>(d, "getToolAnalogOutputNum"); }
// The static-link counts go with the two mask getters further down; there is no getter by index
// for this group.
int IoControl::getStaticLinkInputNum() { return remoteCall<int>(d, "getStaticLinkInputNum"); }
int IoControl::getStaticLinkOutputNum() { return remoteCall<int>(d, "getStaticLinkOutputNum"); }

// Digital IO: whole groups as masks, single IO, outputs and pulses.
uint32_t IoControl::getStandardDigitalInputs() {
  return remoteCall<uint32_t>(d, "getStandardDigitalInputs");
}
// Masks are read as uint32_t so that bit 31 can be set: 0x80000000 is 2147483648, one more than a
// 32-bit int can hold. One call returns the group as a single value, which separate calls by index
// cannot do.
uint32_t IoControl::getStandardDigitalOutputs() {
  return remoteCall<uint32_t>(d, "getStandardDigitalOutputs");
}
uint32_t IoControl::getToolDigitalInputs() {
  return remoteCall<uint32_t>(d, "getToolDigitalInputs");
}
uint32_t IoControl::getToolDigitalOutputs() {
  return remoteCall<uint32_t>(d, "getToolDigitalOutputs");
}
uint32_t IoControl::getConfigurableDigitalInputs() {
  return remoteCall<uint32_t>(d, "getConfigurableDigitalInputs");
}
uint32_t IoControl::getConfigurableDigitalOutputs() {
  return remoteCall<uint32_t>(d, "getConfigurableDigitalOutputs");
}
// index is sent as given, without comparing it with getStandardDigitalInputNum, so the remote side
// decides what happens to one out of range. The same holds for the other methods that take an
// index.
bool IoControl::getStandardDigitalInput(int index) {
  return remoteCall<bool>(d, "getStandardDigitalInput", [&] { return Params{{"index", index}}; });
}
// Reads an output back from the remote side; it does not return a value remembered from
// setStandardDigitalOutput.
bool IoControl::getStandardDigitalOutput(int index) {
  return remoteCall<bool>(d, "getStandardDigitalOutput", [&] { return Params{{"index", index}}; });
}
bool IoControl::getToolDigitalInput(int index) {
  return remoteCall<bool>(d, "getToolDigitalInput", [&] { return Params{{"index", index}}; });
}
bool IoControl::getToolDigitalOutput(int index) {
  return remoteCall<bool>(d, "getToolDigitalOutput", [&] { return Params{{"index", index}}; });
}
bool IoControl::getConfigurableDigitalInput(int index) {
  // The lambda holds index by reference, so it has to be called while this method is still
  // running.
  return remoteCall<bool>(d, "getConfigurableDigitalInput", [&] {
    return Params{{"index", index}};
  });
}
bool IoControl::getConfigurableDigitalOutput(int index) {
  return remoteCall<bool>(d, "getConfigurableDigitalOutput", [&] {
    return Params{{"index", index}};
  });
}
// The int is the remote method's own result, not the new level of the output. Callers that need
// the level ask getStandardDigitalOutput.
int IoControl::setStandardDigitalOutput(int index, bool value) {
  return remoteCall<int>(d, "setStandardDigitalOutput", [&] {
    return Params{{"index", index}, {"value", value}};
  });
}
int IoControl::setToolDigitalOutput(int index, bool value) {
  return remoteCall<int>(d, "setToolDigitalOutput", [&] {
    return Params{{"index", index}, {"value", value}};
  });
}
int IoControl::setConfigurableDigitalOutput(int index, bool value) {
  return remoteCall<int>(d, "setConfigurableDigitalOutput", [&] {
    return Params{{"index", index}, {"value", value}};
  });
}
// value and duration travel in one request. No timer runs here and no second call ends the pulse,
// so its length does not depend on this client. duration is passed on without unit conversion.
int IoControl::setStandardDigitalOutputPulse(int index, bool value, double duration) {
  return remoteCall<int>(d, "setStandardDigitalOutputPulse", [&] {
    return Params{{"index", index}, {"value", value}, {"duration", duration}};
  });
}
int IoControl::setToolDigitalOutputPulse(int index, bool value, double duration) {
  return remoteCall<int>(d, "setToolDigitalOutputPulse", [&] {
    return Params{{"index", index}, {"value", value}, {"duration", duration}};
  });
}
int IoControl::setConfigurableDigitalOutputPulse(int index, bool value, double duration) {
  return remoteCall<int>(d, "setConfigurableDigitalOutputPulse", [&] {
    return Params{{"index", index}, {"value", value}, {"duration", duration}};
  });
}

// Direction of a tool digital IO; true: it is an input.
bool IoControl::isToolIoInput(int index) {
  return remoteCall<bool>(d, "isToolIoInput", [&] { return Params{{"index", index}}; });
}
// Sends the flag with the same sense as isToolIoInput: setToolIoInput(1, false) asks for IO 1 to
// be an output.
int IoControl::setToolIoInput(int index, bool input) {
  return remoteCall<int>(d, "setToolIoInput", [&] {
    return Params{{"index", index}, {"input", input}};
  });
}

// Analog IO values.
double IoControl::getStandardAnalogInput(int index) {
  // Decoder<double> also takes a JSON integer, so a reply of 5 reads as 5.0, while a string raises
  // a type error.
  return remoteCall<double>(d, "getStandardAnalogInput", [&] { return Params{{"index", index}}; });
}
double IoControl::getStandardAnalogOutput(int index) {
  return remoteCall<double>(d, "getStandardAnalogOutput", [&] { return Params{{"index", index}}; });
}
double IoControl::getToolAnalogInput(int index) {
  return remoteCall<double>(d, "getToolAnalogInput", [&] { return Params{{"index", index}}; });
}
double IoControl::getToolAnalogOutput(int index) {
  return remoteCall<double>(d, "getToolAnalogOutput", [&] { return Params{{"index", index}}; });
}
// The meaning of value may hang on the output's domain, which is set by a separate call; nothing
// here ties the two together or sends them as one step.
int IoControl::setStandardAnalogOutput(int index, double value) {
  return remoteCall<int>(d, "setStandardAnalogOutput", [&] {
    return Params{{"index", index}, {"value", value}};
  });
}
int IoControl::setToolAnalogOutput(int index, double value) {
  return remoteCall<int>(d, "setToolAnalogOutput", [&] {
    return Params{{"index", index}, {"value", value}};
  });
}

// Analog domains (controller codes) and the tool supply voltage in volts.
int IoControl::getStandardAnalogInputDomain(int index) {
  return remoteCall<int>(d, "getStandardAnalogInputDomain", [&] {
    return Params{{"index", index}};
  });
}
// The parameter is named domain here but value in setStandardAnalogOutput. Both setters start with
// index, so a block copied from one to the other needs its second name changed too.
int IoControl::setStandardAnalogInputDomain(int index, int domain) {
  return remoteCall<int>(d, "setStandardAnalogInputDomain", [&] {
    return Params{{"index", index}, {"domain", domain}};
  });
}
int IoControl::getStandardAnalogOutputDomain(int index) {
  return remoteCall<int>(d, "getStandardAnalogOutputDomain", [&] {
    return Params{{"index", index}};
  });
}
int IoControl::setStandardAnalogOutputDomain(int index, int domain) {
  return remoteCall<int>(d, "setStandardAnalogOutputDomain", [&] {
    return Params{{"index", index}, {"domain", domain}};
  });
}
int IoControl::getToolAnalogInputDomain(int index) {
  return remoteCall<int>(d, "getToolAnalogInputDomain", [&] { return Params{{"index", index}}; });
}
int IoControl::setToolAnalogInputDomain(int index, int domain) {
  return remoteCall<int>(d, "setToolAnalogInputDomain", [&] {
    return Params{{"index", index}, {"domain", domain}};
  });
}
int IoControl::getToolAnalogOutputDomain(int index) {
  return remoteCall<int>(d, "getToolAnalogOutputDomain", [&] { return Params{{"index", index}}; });
}
int IoControl::setToolAnalogOutputDomain(int index, int domain) {
  return remoteCall<int>(d, "setToolAnalogOutputDomain", [&] {
    return Params{{"index", index}, {"domain", domain}};
  });
}
// Takes no index, unlike the analog domain getters, as there is a single setting for the whole
// tool.
int IoControl::getToolVoltageOutputDomain() {
  return remoteCall<int>(d, "getToolVoltageOutputDomain");
}
int IoControl::setToolVoltageOutputDomain(int domain) {
  return remoteCall<int>(d, "setToolVoltageOutputDomain", [&] {
    return Params{{"domain", domain}};
  });
}

// Output run states.
StandardOutputRunState IoControl::getStandardDigitalOutputRunstate(int index) {
  // The result type is the one the run-state setters take, so a state read from one output can be
  // passed straight to a setter, even that of another group.
  return remoteCall<StandardOutputRunState>(d, "getStandardDigitalOutputRunstate", [&] {
    return Params{{"index", index}};
  });
}
int IoControl::setStandardDigitalOutputRunstate(int index, StandardOutputRunState runstate) {
  return remoteCall<int>(d, "setStandardDigitalOutputRunstate", [&] {
    // namedParameter supplies a whole member, name and value together, so the wire name of the run
    // state is not spelled out here. Changing it there changes the requests of the run-state
    // setters that use it.
    return Params{{"index", index}, namedParameter(runstate)};
  });
}
StandardOutputRunState IoControl::getToolDigitalOutputRunstate(int index) {
  return remoteCall<StandardOutputRunState>(d, "getToolDigitalOutputRunstate", [&] {
    return Params{{"index", index}};
  });
}
int IoControl::setToolDigitalOutputRunstate(int index, StandardOutputRunState runstate) {
  return remoteCall<int>(d, "setToolDigitalOutputRunstate", [&] {
    return Params{{"index", index}, namedParameter(runstate)};
  });
}
StandardOutputRunState IoControl::getConfigurableDigitalOutputRunstate(int index) {
  return remoteCall<StandardOutputRunState>(d, "getConfigurableDigitalOutputRunstate", [&] {
    return Params{{"index", index}};
  });
}
int IoControl::setConfigurableDigitalOutputRunstate(int index, StandardOutputRunState runstate) {
  return remoteCall<int>(d, "setConfigurableDigitalOutputRunstate", [&] {
    return Params{{"index", index}, namedParameter(runstate)};
  });
}
StandardOutputRunState IoControl::getStandardAnalogOutputRunstate(int index) {
  return remoteCall<StandardOutputRunState>(d, "getStandardAnalogOutputRunstate", [&] {
    return Params{{"index", index}};
  });
}
// An analog output takes the same StandardOutputRunState as a digital one, so the compiler does
// not notice when the two setters are mixed up.
int IoControl::setStandardAnalogOutputRunstate(int index, StandardOutputRunState runstate) {
  return remoteCall<int>(d, "setStandardAnalogOutputRunstate", [&] {
    return Params{{"index", index}, namedParameter(runstate)};
  });
}
StandardOutputRunState IoControl::getToolAnalogOutputRunstate(int index) {
  return remoteCall<StandardOutputRunState>(d, "getToolAnalogOutputRunstate", [&] {
    return Params{{"index", index}};
  });
}
int IoControl::setToolAnalogOutputRunstate(int index, StandardOutputRunState runstate) {
  return remoteCall<int>(d, "setToolAnalogOutputRunstate", [&] {
    return Params{{"index", index}, namedParameter(runstate)};
  });
}
// Takes no index and no state: which outputs are reset, and to what, is settled on the remote
// side. To change one output, use the setter of its group.
int IoControl::setDigitalOutputRunstateDefault() {
  return remoteCall<int>(d, "setDigitalOutputRunstateDefault");
}

// Digital input actions.
StandardInputAction IoControl::getStandardDigitalInputAction(int index) {
  return remoteCall<StandardInputAction>(d, "getStandardDigitalInputAction", [&] {
    return Params{{"index", index}};
  });
}
int IoControl::setStandardDigitalInputAction(int index, StandardInputAction action) {
  return remoteCall<int>(d, "setStandardDigitalInputAction", [&] {
    // As with the run states, the overload of namedParameter follows from the argument's type,
    // here StandardInputAction, and brings the parameter name with it.
    return Params{{"index", index}, namedParameter(action)};
  });
}
StandardInputAction IoControl::getToolDigitalInputAction(int index) {
  return remoteCall<StandardInputAction>(d, "getToolDigitalInputAction", [&] {
    return Params{{"index", index}};
  });
}
int IoControl::setToolDigitalInputAction(int index, StandardInputAction action) {
  return remoteCall<int>(d, "setToolDigitalInputAction", [&] {
    return Params{{"index", index}, namedParameter(action)};
  });
}
StandardInputAction IoControl::getConfigurableDigitalInputAction(int index) {
  return remoteCall<StandardInputAction>(d, "getConfigurableDigitalInputAction", [&] {
    return Params{{"index", index}};
  });
}
int IoControl::setConfigurableDigitalInputAction(int index, StandardInputAction action) {
  return remoteCall<int>(d, "setConfigurableDigitalInputAction", [&] {
    return Params{{"index", index}, namedParameter(action)};
  });
}
// The counterpart of setDigitalOutputRunstateDefault for input actions; the two are separate
// requests, so resetting one does not send the other.
int IoControl::setDigitalInputActionDefault() {
  return remoteCall<int>(d, "setDigitalInputActionDefault");
}

// Static-link IO: read-only masks (counts above).
uint32_t IoControl::getStaticLinkInputs() { return remoteCall<uint32_t>(d, "getStaticLinkInputs"); }
uint32_t IoControl::getStaticLinkOutputs() {
  return remoteCall<uint32_t>(d, "getStaticLinkOutputs");
}

// Encoder input.
bool IoControl::hasEncoderSensor() { return remoteCall<bool>(d, "hasEncoderSensor"); }
// Read as a signed int, so a count below zero can be returned as well.
int IoControl::getEncTickCount() { return remoteCall<int>(d, "getEncTickCount"); }
int IoControl::setEncTickCount(int tick) {
  return remoteCall<int>(d, "setEncTickCount", [&] { return Params{{"tick", tick}}; });
}
// The arithmetic is done remotely: delta_count goes out unchanged and the int that comes back is
// returned as it is. This method does not read the current tick count first.
int IoControl::unwindEncDeltaTickCount(int delta_count) {
  return remoteCall<int>(d, "unwindEncDeltaTickCount", [&] {
    return Params{{"delta_count", delta_count}};
  });
}
int IoControl::getEncDecoderType() { return remoteCall<int>(d, "getEncDecoderType"); }
// Sends type and range_id together, but getEncDecoderType returns a single int, so a caller that
// needs both values later has to remember range_id itself.
int IoControl::setEncDecoderType(int type, int range_id) {
  return remoteCall<int>(d, "setEncDecoderType", [&] {
    return Params{{"type", type}, {"range_id", range_id}};
  });
}

}  // namespace common_interface
}  // namespace kesh
