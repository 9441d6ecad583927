#pragma once

/// \file
/// Inputs and outputs of one robot: IoControl.

#include <cstdint>

#include "common_interface/export.h"
#include "common_interface/type_def.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

/// Digital and analog IO of one robot: counts, values, pulses, the tool IO
/// direction, analog domains and the tool supply voltage, output run states,
/// input actions, the read-only static-link IO and the encoder input.
/// Per-robot: one object per robot of a client; remote names robot name +
/// ".IoControl." + method.
///
/// An index selects one IO of a group, counted from 0; a mask holds a whole
/// group, bit n for IO n. Every method makes one remote call and returns the
/// controller's answer; no argument is checked, and setters return the
/// controller's code unchanged (non-zero included). Results: int and uint32_t
/// keep an integer's low 32 bits (a float truncated toward zero first,
/// booleans 0/1), double refuses booleans, bool only from a JSON boolean; run
/// states and actions read by name and never fail (anything unknown is None
/// or Default). Run states and actions are sent by name, 8 as
/// "InternalEmergencyStop" and 9 as "ExternalEmergencyStop".
/// Failures throw VornException with the bare method name in front of the
/// text: a JSON-RPC error keeps the server's code, everything else (transport,
/// a result of the wrong JSON type) has code -1. Thread-safe: calls meet at
/// the connection's request lock. A facade made without implementation throws
/// VornException(-1) from every method.
class ZUDIRO_API IoControl {
 public:
  IoControl() = default;
  virtual ~IoControl();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  IoControl(const IoControl&) = delete;
  IoControl& operator=(const IoControl&) = delete;

  // Number of IO in each group.
  /// Reads the number of standard digital inputs.
  int getStandardDigitalInputNum();
  /// Reads the number of standard digital outputs.
  int getStandardDigitalOutputNum();
  /// Reads the number of tool digital inputs.
  int getToolDigitalInputNum();
  /// Reads the number of tool digital outputs.
  int getToolDigitalOutputNum();
  /// Reads the number of configurable digital inputs.
  int getConfigurableDigitalInputNum();
  /// Reads the number of configurable digital outputs.
  int getConfigurableDigitalOutputNum();
  /// Reads the number of standard analog inputs.
  int getStandardAnalogInputNum();
  /// Reads the number of standard analog outputs.
  int getStandardAnalogOutputNum();
  /// Reads the number of tool analog inputs.
  int getToolAnalogInputNum();
  /// Reads the number of tool analog outputs.
  int getToolAnalogOutputNum();
  /// Reads the number of static-link inputs.
  int getStaticLinkInputNum();
  /// Reads the number of static-link outputs.
  int getStaticLinkOutputNum();

  // Digital IO: whole groups as masks, single IO, outputs and pulses.
  /// Reads all standard digital inputs as one bit mask: bit n is IO n, 1 for on.
  uint32_t getStandardDigitalInputs();
  /// Reads all standard digital outputs as one bit mask: bit n is IO n, 1 for on.
  uint32_t getStandardDigitalOutputs();
  /// Reads all tool digital inputs as one bit mask: bit n is IO n, 1 for on.
  uint32_t getToolDigitalInputs();
  /// Reads all tool digital outputs as one bit mask: bit n is IO n, 1 for on.
  uint32_t getToolDigitalOutputs();
  /// Reads all configurable digital inputs as one bit mask: bit n is IO n, 1 for on.
  uint32_t getConfigurableDigitalInputs();
  /// Reads all configurable digital outputs as one bit mask: bit n is IO n, 1 for on.
  uint32_t getConfigurableDigitalOutputs();
  /// Reads standard digital input index: true when on.
  bool getStandardDigitalInput(int index);
  /// Reads standard digital output index: true when on.
  bool getStandardDigitalOutput(int index);
  /// Reads tool digital input index: true when on.
  bool getToolDigitalInput(int index);
  /// Reads tool digital output index: true when on.
  bool getToolDigitalOutput(int index);
  /// Reads configurable digital input index: true when on.
  bool getConfigurableDigitalInput(int index);
  /// Reads configurable digital output index: true when on.
  bool getConfigurableDigitalOutput(int index);
  /// Sets standard digital output index to value; 0 for success.
  int setStandardDigitalOutput(int index, bool value);
  /// Sets tool digital output index to value; 0 for success.
  int setToolDigitalOutput(int index, bool value);
  /// Sets configurable digital output index to value; 0 for success.
  int setConfigurableDigitalOutput(int index, bool value);
  /// Gives standard digital output index the value for duration; 0 for success.
  /// The unit of duration is the controller's.
  int setStandardDigitalOutputPulse(int index, bool value, double duration);
  /// Gives tool digital output index the value for duration; 0 for success.
  /// The unit of duration is the controller's.
  int setToolDigitalOutputPulse(int index, bool value, double duration);
  /// Gives configurable digital output index the value for duration; 0 for success.
  /// The unit of duration is the controller's.
  int setConfigurableDigitalOutputPulse(int index, bool value, double duration);

  // Direction of a tool digital IO; true: it is an input.
  /// Tells whether tool digital IO index is an input (true) or an output (false).
  bool isToolIoInput(int index);
  /// Makes tool digital IO index an input (true) or an output (false).
  /// 0 for success.
  int setToolIoInput(int index, bool input);

  // Analog IO values.
  /// Reads standard analog input index, in the controller's unit.
  double getStandardAnalogInput(int index);
  /// Reads standard analog output index, in the controller's unit.
  double getStandardAnalogOutput(int index);
  /// Reads tool analog input index, in the controller's unit.
  double getToolAnalogInput(int index);
  /// Reads tool analog output index, in the controller's unit.
  double getToolAnalogOutput(int index);
  /// Sets standard analog output index to value, in the controller's unit; 0 for success.
  int setStandardAnalogOutput(int index, double value);
  /// Sets tool analog output index to value, in the controller's unit; 0 for success.
  int setToolAnalogOutput(int index, double value);

  // Analog domains (controller codes) and the tool supply voltage in volts.
  /// Reads the domain of standard analog input index: a controller code for its signal range.
  int getStandardAnalogInputDomain(int index);
  /// Sets the domain (a controller code for the signal range) of standard analog input index.
  /// 0 for success.
  int setStandardAnalogInputDomain(int index, int domain);
  /// Reads the domain of standard analog output index: a controller code for its signal range.
  int getStandardAnalogOutputDomain(int index);
  /// Sets the domain (a controller code for the signal range) of standard analog output index.
  /// 0 for success.
  int setStandardAnalogOutputDomain(int index, int domain);
  /// Reads the domain of tool analog input index: a controller code for its signal range.
  int getToolAnalogInputDomain(int index);
  /// Sets the domain (a controller code for the signal range) of tool analog input index.
  /// 0 for success.
  int setToolAnalogInputDomain(int index, int domain);
  /// Reads the domain of tool analog output index: a controller code for its signal range.
  int getToolAnalogOutputDomain(int index);
  /// Sets the domain (a controller code for the signal range) of tool analog output index.
  /// 0 for success.
  int setToolAnalogOutputDomain(int index, int domain);
  /// Reads the tool's supply voltage in volts: 0, 12 or 24.
  int getToolVoltageOutputDomain();
  /// Sets the tool's supply voltage in volts (0, 12 or 24); 0 for success.
  int setToolVoltageOutputDomain(int domain);

  // Output run states.
  /// Reads the run state of standard digital output index: the robot condition tied to it.
  StandardOutputRunState getStandardDigitalOutputRunstate(int index);
  /// Ties standard digital output index to the robot condition runstate; 0 for success.
  int setStandardDigitalOutputRunstate(int index, StandardOutputRunState runstate);
  /// Reads the run state of tool digital output index: the robot condition tied to it.
  StandardOutputRunState getToolDigitalOutputRunstate(int index);
  /// Ties tool digital output index to the robot condition runstate; 0 for success.
  int setToolDigitalOutputRunstate(int index, StandardOutputRunState runstate);
  /// Reads the run state of configurable digital output index: the robot condition tied to it.
  StandardOutputRunState getConfigurableDigitalOutputRunstate(int index);
  /// Ties configurable digital output index to the robot condition runstate; 0 for success.
  int setConfigurableDigitalOutputRunstate(int index, StandardOutputRunState runstate);
  /// Reads the run state of standard analog output index: the robot condition tied to it.
  StandardOutputRunState getStandardAnalogOutputRunstate(int index);
  /// Ties standard analog output index to the robot condition runstate; 0 for success.
  int setStandardAnalogOutputRunstate(int index, StandardOutputRunState runstate);
  /// Reads the run state of tool analog output index: the robot condition tied to it.
  StandardOutputRunState getToolAnalogOutputRunstate(int index);
  /// Ties tool analog output index to the robot condition runstate; 0 for success.
  int setToolAnalogOutputRunstate(int index, StandardOutputRunState runstate);
  /// Sets every digital output back to its default run state; 0 for success.
  int setDigitalOutputRunstateDefault();

  // Digital input actions.
  /// Reads the action bound to standard digital input index.
  StandardInputAction getStandardDigitalInputAction(int index);
  /// Binds action to standard digital input index; 0 for success.
  int setStandardDigitalInputAction(int index, StandardInputAction action);
  /// Reads the action bound to tool digital input index.
  StandardInputAction getToolDigitalInputAction(int index);
  /// Binds action to tool digital input index; 0 for success.
  int setToolDigitalInputAction(int index, StandardInputAction action);
  /// Reads the action bound to configurable digital input index.
  StandardInputAction getConfigurableDigitalInputAction(int index);
  /// Binds action to configurable digital input index; 0 for success.
  int setConfigurableDigitalInputAction(int index, StandardInputAction action);
  /// Sets every digital input back to its default action; 0 for success.
  int setDigitalInputActionDefault();

  // Static-link IO: read-only masks (counts above).
  /// Reads all static-link inputs as one bit mask: bit n is IO n, 1 for on.
  uint32_t getStaticLinkInputs();
  /// Reads all static-link outputs as one bit mask: bit n is IO n, 1 for on.
  uint32_t getStaticLinkOutputs();

  // Encoder input.
  /// Tells whether an encoder sensor is present.
  bool hasEncoderSensor();
  /// Reads the encoder's tick count.
  int getEncTickCount();
  /// Sets the encoder's tick count to tick; 0 for success.
  int setEncTickCount(int tick);
  /// Unwinds the encoder's tick count by the signed delta_count; 0 for success.
  int unwindEncDeltaTickCount(int delta_count);
  /// Reads the decoder type of the encoder input (a controller code).
  int getEncDecoderType();
  /// Sets the decoder type of the encoder input and its range_id (controller codes).
  /// 0 for success.
  int setEncDecoderType(int type, int range_id);

 protected:
  /// The implementation the methods call through; null: every method throws VornException(-1).
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
