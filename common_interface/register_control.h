#pragma once

/// \file
/// The controller's registers, named variables and modbus signals: RegisterControl.

#include <cstdint>
#include <string>
#include <vector>

#include "common_interface/export.h"
#include "common_interface/type_def.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

/// Typed registers, named variables and modbus signals of the controller.
/// Controller-wide: one object per client; remote names "RegisterControl." +
/// method, no robot name (the two modbus methods that name a robot send it as
/// "robot_name").
///
/// Every method makes one remote call and returns the controller's answer;
/// no argument is checked. Values travel in the JSON form of their declared
/// type: int16_t signed, unsigned types unsigned, float widened exactly to
/// double, char as a signed byte, uint8_t as an unsigned byte, the enums by
/// name. Results: integers keep their low bits (a float truncated toward zero
/// first), float is the nearest single-precision value, bool only from a JSON
/// boolean, double and vectors refuse booleans and non-arrays.
/// Failures throw VornException with the bare method name in front of the
/// text: a JSON-RPC error keeps the server's code, everything else (transport,
/// a result of the wrong JSON type, a string argument that is not UTF-8 and so
/// is never sent) has code -1. Thread-safe: calls meet at the connection's
/// request lock. A facade made without implementation throws
/// VornException(-1) from every method.
class ZUDIRO_API RegisterControl {
 public:
  RegisterControl() = default;
  virtual ~RegisterControl();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  RegisterControl(const RegisterControl&) = delete;
  RegisterControl& operator=(const RegisterControl&) = delete;

  // Modbus signals, known by name. The four lists answer for all signals.
  /// Sets how often the modbus signal signal_name is updated; 0 for success.
  /// The unit of update_frequency is the controller's.
  int modbusSetSignalUpdateFrequency(const std::string& signal_name, int update_frequency);
  /// Writes value (0 to 65535) to the modbus signal signal_name for duration.
  /// 0 for success; the unit of duration is the controller's.
  int modbusSetOutputSignalPulse(const std::string& signal_name, uint16_t value, double duration);
  /// Writes value (0 to 65535) to the modbus signal signal_name; 0 for success.
  int modbusSetOutputSignal(const std::string& signal_name, uint16_t value);
  /// Sets the output run state of the modbus signal signal_name for robot_name; 0 for success.
  /// Sent by name: 8 as "InternalEmergencyStop", 9 as "ExternalEmergencyStop", unknown as "None".
  int modbusSetOutputRunstate(const std::string& robot_name, const std::string& signal_name,
                              StandardOutputRunState runstate);
  /// Binds action to the modbus signal signal_name for robot_name; 0 for success.
  /// Sent by name; a value outside the table as "Default".
  int modbusSetDigitalInputAction(const std::string& robot_name, const std::string& signal_name,
                                  StandardInputAction action);
  /// Sends a raw modbus request to the device at IP: slave number, function code and payload.
  /// data: the payload bytes, each 0 to 255. 0 for success.
  int modbusSendCustomCommand(const std::string& IP, int slave_number, int function_code,
                              const std::vector<uint8_t>& data);
  /// Lists the error code of every modbus signal.
  std::vector<int> modbusGetSignalErrors();
  /// Lists the value of every modbus signal.
  std::vector<int> modbusGetSignalValues();
  /// Lists the type code of every modbus signal.
  std::vector<int> modbusGetSignalTypes();
  /// Lists the name of every modbus signal.
  std::vector<std::string> modbusGetSignalNames();
  /// Reads the status of the modbus signal signal_name (a controller code).
  int modbusGetSignalStatus(const std::string& signal_name);
  /// Deletes every modbus signal; 0 for success.
  int modbusDeleteAllSignals();
  /// Deletes the modbus signal signal_name; 0 for success.
  int modbusDeleteSignal(const std::string& signal_name);
  /// Declares a modbus signal, known as signal_name from then on; 0 for success.
  /// device_info describes the device (its form is the controller's); slave_number, the
  /// signal's address on the device, its type code and the sequential-mode flag go as given.
  int modbusAddSignal(const std::string& device_info, int slave_number, int signal_address,
                      int signal_type, const std::string& signal_name, bool sequential_mode);

  // Named variables. A getter sends the caller's default beside the key, in
  // the setter's form, and returns the controller's answer.
  /// Clears the named variable key; 0 for success.
  int clearNamedVariable(const std::string& key);
  /// Stores value, a text, under key; 0 for success.
  int setString(const std::string& key, const std::string& value);
  /// Reads the text stored under key.
  /// default_value is passed to the controller beside key, as given; the result is the
  /// controller's answer.
  std::string getString(const std::string& key, const std::string& default_value);
  /// Stores value, a list of doubles, under key; 0 for success.
  int setVecDouble(const std::string& key, const std::vector<double>& value);
  /// Reads the list of doubles stored under key.
  /// default_value is passed to the controller beside key, as given; the result is the
  /// controller's answer.
  std::vector<double> getVecDouble(const std::string& key,
                                   const std::vector<double>& default_value);
  /// Stores value, a double, under key; 0 for success.
  int setDouble(const std::string& key, double value);
  /// Reads the double stored under key.
  /// default_value is passed to the controller beside key, as given; the result is the
  /// controller's answer.
  double getDouble(const std::string& key, double default_value);
  /// Stores value, a list of single-precision numbers, under key; 0 for success.
  int setVecFloat(const std::string& key, const std::vector<float>& value);
  /// Reads the list of single-precision numbers stored under key.
  /// default_value is passed to the controller beside key, as given; the result is the
  /// controller's answer.
  std::vector<float> getVecFloat(const std::string& key, const std::vector<float>& default_value);
  /// Stores value, a single-precision number, under key; 0 for success.
  int setFloat(const std::string& key, float value);
  /// Reads the single-precision number stored under key.
  /// default_value is passed to the controller beside key, as given; the result is the
  /// controller's answer.
  float getFloat(const std::string& key, float default_value);
  /// Stores value, a list of 32-bit integers, under key; 0 for success.
  int setVecInt32(const std::string& key, const std::vector<int>& value);
  /// Reads the list of 32-bit integers stored under key.
  /// default_value is passed to the controller beside key, as given; the result is the
  /// controller's answer.
  std::vector<int> getVecInt32(const std::string& key, const std::vector<int>& default_value);
  /// Stores value, a 32-bit integer, under key; 0 for success.
  int setInt32(const std::string& key, int value);
  /// Reads the 32-bit integer stored under key.
  /// default_value is passed to the controller beside key, as given; the result is the
  /// controller's answer.
  int getInt32(const std::string& key, int default_value);
  /// Stores value, a list of bytes, under key; 0 for success.
  /// Each byte travels as a signed integer (0xFF as -1); Python passes one-character strings.
  int setVecChar(const std::string& key, const std::vector<char>& value);
  /// Reads the bytes stored under key; Python gets one-character strings.
  /// default_value is passed to the controller beside key, as given; the result is the
  /// controller's answer.
  std::vector<char> getVecChar(const std::string& key, const std::vector<char>& default_value);
  /// Stores value, a bool, under key; 0 for success.
  int setBool(const std::string& key, bool value);
  /// Reads the bool stored under key.
  /// default_value is passed to the controller beside key, as given; the result is the
  /// controller's answer.
  bool getBool(const std::string& key, bool default_value);
  /// Reads the controller's type name of the named variable key.
  std::string getNamedVariableType(const std::string& key);
  /// Tells whether a named variable key exists.
  bool hasNamedVariable(const std::string& key);
  /// Tells whether the named variable key has been updated since the point since.
  /// since is unsigned 64-bit; its unit is the controller's.
  bool variableUpdated(const std::string& key, uint64_t since);

  // Registers by unsigned 32-bit address: 16-bit integers, and an output and
  // an input bank of double, float, int32 and bool.
  /// Writes value to the 16-bit integer register at address; 0 for success.
  int setInt16Register(uint32_t address, int16_t value);
  /// Reads the 16-bit integer register at address.
  /// An answer outside 16 bits keeps its low 16 bits (70000 reads as 4464).
  int16_t getInt16Register(uint32_t address);
  /// Writes value to the double register at address of the output bank; 0 for success.
  int setDoubleOutput(uint32_t address, double value);
  /// Reads the double register at address of the output bank.
  double getDoubleOutput(uint32_t address);
  /// Writes value to the single-precision register at address of the output bank; 0 for success.
  int setFloatOutput(uint32_t address, float value);
  /// Reads the single-precision register at address of the output bank.
  float getFloatOutput(uint32_t address);
  /// Writes value to the 32-bit integer register at address of the output bank; 0 for success.
  int setInt32Output(uint32_t address, int value);
  /// Reads the 32-bit integer register at address of the output bank.
  int getInt32Output(uint32_t address);
  /// Writes value to the bool register at address of the output bank; 0 for success.
  int setBoolOutput(uint32_t address, bool value);
  /// Reads the bool register at address of the output bank.
  bool getBoolOutput(uint32_t address);
  /// Writes value to the double register at address of the input bank; 0 for success.
  int setDoubleInput(uint32_t address, double value);
  /// Reads the double register at address of the input bank.
  double getDoubleInput(uint32_t address);
  /// Writes value to the single-precision register at address of the input bank; 0 for success.
  int setFloatInput(uint32_t address, float value);
  /// Reads the single-precision register at address of the input bank.
  float getFloatInput(uint32_t address);
  /// Writes value to the 32-bit integer register at address of the input bank; 0 for success.
  int setInt32Input(uint32_t address, int value);
  /// Reads the 32-bit integer register at address of the input bank.
  int getInt32Input(uint32_t address);
  /// Writes value to the bool register at address of the input bank; 0 for success.
  int setBoolInput(uint32_t address, bool value);
  /// Reads the bool register at address of the input bank.
  bool getBoolInput(uint32_t address);

 protected:
  /// The implementation the methods call through; null: every method throws VornException(-1).
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
