#pragma once

#include <cstdint>

#include "common_interface/export.h"
#include "common_interface/type_def.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

// Digital and analog IO of one robot: counts, values, pulses, the tool IO
// direction, analog domains and the tool supply voltage, output run states,
// input actions, the read-only static-link IO and the encoder input.
// Per-robot: one object per robot of a client; remote names robot name +
// ".IoControl." + method.
//
// An index selects one IO of a group, counted from 0; a mask holds a whole
// group, bit n for IO n. Every method makes one remote call and returns the
// controller's answer; no argument is checked, and setters return the
// controller's code unchanged (non-zero included). Results: int and uint32_t
// keep an integer's low 32 bits (a float truncated toward zero first,
// booleans 0/1), double refuses booleans, bool only from a JSON boolean; run
// states and actions read by name and never fail (anything unknown is None
// or Default). Run states and actions are sent by name, 8 as
// "InternalEmergencyStop" and 9 as "ExternalEmergencyStop".
// Failures throw VornException with the bare method name in front of the
// text: a JSON-RPC error keeps the server's code, everything else (transport,
// a result of the wrong JSON type) has code -1. Thread-safe: calls meet at
// the connection's request lock. A facade made without implementation throws
// VornException(-1) from every method.
class ZUDIRO_API IoControl {
 public:
  IoControl() = default;
  virtual ~IoControl();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  IoControl(const IoControl&) = delete;
  IoControl& operator=(const IoControl&) = delete;

  // Number of IO in each group.
  int getStandardDigitalInputNum();
  int getStandardDigitalOutputNum();
  int getToolDigitalInputNum();
  int getToolDigitalOutputNum();
  int getConfigurableDigitalInputNum();
  int getConfigurableDigitalOutputNum();
  int getStandardAnalogInputNum();
  int getStandardAnalogOutputNum();
  int getToolAnalogInputNum();
  int getToolAnalogOutputNum();
  int getStaticLinkInputNum();
  int getStaticLinkOutputNum();

  // Digital IO: whole groups as masks, single IO, outputs and pulses.
  uint32_t getStandardDigitalInputs();
  uint32_t getStandardDigitalOutputs();
  uint32_t getToolDigitalInputs();
  uint32_t getToolDigitalOutputs();
  uint32_t getConfigurableDigitalInputs();
  uint32_t getConfigurableDigitalOutputs();
  bool getStandardDigitalInput(int index);
  bool getStandardDigitalOutput(int index);
  bool getToolDigitalInput(int index);
  bool getToolDigitalOutput(int index);
  bool getConfigurableDigitalInput(int index);
  bool getConfigurableDigitalOutput(int index);
  int setStandardDigitalOutput(int index, bool value);
  int setToolDigitalOutput(int index, bool value);
  int setConfigurableDigitalOutput(int index, bool value);
  int setStandardDigitalOutputPulse(int index, bool value, double duration);
  int setToolDigitalOutputPulse(int index, bool value, double duration);
  int setConfigurableDigitalOutputPulse(int index, bool value, double duration);

  // Direction of a tool digital IO; true: it is an input.
  bool isToolIoInput(int index);
  int setToolIoInput(int index, bool input);

  // Analog IO values.
  double getStandardAnalogInput(int index);
  double getStandardAnalogOutput(int index);
  double getToolAnalogInput(int index);
  double getToolAnalogOutput(int index);
  int setStandardAnalogOutput(int index, double value);
  int setToolAnalogOutput(int index, double value);

  // Analog domains (controller codes) and the tool supply voltage in volts.
  int getStandardAnalogInputDomain(int index);
  int setStandardAnalogInputDomain(int index, int domain);
  int getStandardAnalogOutputDomain(int index);
  int setStandardAnalogOutputDomain(int index, int domain);
  int getToolAnalogInputDomain(int index);
  int setToolAnalogInputDomain(int index, int domain);
  int getToolAnalogOutputDomain(int index);
  int setToolAnalogOutputDomain(int index, int domain);
  int getToolVoltageOutputDomain();
  int setToolVoltageOutputDomain(int domain);

  // Output run states.
  StandardOutputRunState getStandardDigitalOutputRunstate(int index);
  int setStandardDigitalOutputRunstate(int index, StandardOutputRunState runstate);
  StandardOutputRunState getToolDigitalOutputRunstate(int index);
  int setToolDigitalOutputRunstate(int index, StandardOutputRunState runstate);
  StandardOutputRunState getConfigurableDigitalOutputRunstate(int index);
  int setConfigurableDigitalOutputRunstate(int index, StandardOutputRunState runstate);
  StandardOutputRunState getStandardAnalogOutputRunstate(int index);
  int setStandardAnalogOutputRunstate(int index, StandardOutputRunState runstate);
  StandardOutputRunState getToolAnalogOutputRunstate(int index);
  int setToolAnalogOutputRunstate(int index, StandardOutputRunState runstate);
  int setDigitalOutputRunstateDefault();

  // Digital input actions.
  StandardInputAction getStandardDigitalInputAction(int index);
  int setStandardDigitalInputAction(int index, StandardInputAction action);
  StandardInputAction getToolDigitalInputAction(int index);
  int setToolDigitalInputAction(int index, StandardInputAction action);
  StandardInputAction getConfigurableDigitalInputAction(int index);
  int setConfigurableDigitalInputAction(int index, StandardInputAction action);
  int setDigitalInputActionDefault();

  // Static-link IO: read-only masks (counts above).
  uint32_t getStaticLinkInputs();
  uint32_t getStaticLinkOutputs();

  // Encoder input.
  bool hasEncoderSensor();
  int getEncTickCount();
  int setEncTickCount(int tick);
  int unwindEncDeltaTickCount(int delta_count);
  int getEncDecoderType();
  int setEncDecoderType(int type, int range_id);

 protected:
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
