#pragma once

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

// Typed registers, named variables and modbus signals of the controller.
// Controller-wide: one object per client; remote names "RegisterControl." +
// method, no robot name (the two modbus methods that name a robot send it as
// "robot_name").
//
// Every method makes one remote call and returns the controller's answer;
// no argument is checked. Values travel in the JSON form of their declared
// type: int16_t signed, unsigned types unsigned, float widened exactly to
// double, char as a signed byte, uint8_t as an unsigned byte, the enums by
// name. Results: integers keep their low bits (a float truncated toward zero
// first), float is the nearest single-precision value, bool only from a JSON
// boolean, double and vectors refuse booleans and non-arrays.
// Failures throw VornException with the bare method name in front of the
// text: a JSON-RPC error keeps the server's code, everything else (transport,
// a result of the wrong JSON type, a string argument that is not UTF-8 and so
// is never sent) has code -1. Thread-safe: calls meet at the connection's
// request lock. A facade made without implementation throws
// VornException(-1) from every method.
class ZUDIRO_API RegisterControl {
 public:
  RegisterControl() = default;
  virtual ~RegisterControl();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  RegisterControl(const RegisterControl&) = delete;
  RegisterControl& operator=(const RegisterControl&) = delete;

  // Modbus signals, known by name. The four lists answer for all signals.
  int modbusSetSignalUpdateFrequency(const std::string& signal_name, int update_frequency);
  int modbusSetOutputSignalPulse(const std::string& signal_name, uint16_t value, double duration);
  int modbusSetOutputSignal(const std::string& signal_name, uint16_t value);
  int modbusSetOutputRunstate(const std::string& robot_name, const std::string& signal_name,
                              StandardOutputRunState runstate);
  int modbusSetDigitalInputAction(const std::string& robot_name, const std::string& signal_name,
                                  StandardInputAction action);
  int modbusSendCustomCommand(const std::string& IP, int slave_number, int function_code,
                              const std::vector<uint8_t>& data);
  std::vector<int> modbusGetSignalErrors();
  std::vector<int> modbusGetSignalValues();
  std::vector<int> modbusGetSignalTypes();
  std::vector<std::string> modbusGetSignalNames();
  int modbusGetSignalStatus(const std::string& signal_name);
  int modbusDeleteAllSignals();
  int modbusDeleteSignal(const std::string& signal_name);
  int modbusAddSignal(const std::string& device_info, int slave_number, int signal_address,
                      int signal_type, const std::string& signal_name, bool sequential_mode);

  // Named variables. A getter sends the caller's default beside the key, in
  // the setter's form, and returns the controller's answer.
  int clearNamedVariable(const std::string& key);
  int setString(const std::string& key, const std::string& value);
  std::string getString(const std::string& key, const std::string& default_value);
  int setVecDouble(const std::string& key, const std::vector<double>& value);
  std::vector<double> getVecDouble(const std::string& key,
                                   const std::vector<double>& default_value);
  int setDouble(const std::string& key, double value);
  double getDouble(const std::string& key, double default_value);
  int setVecFloat(const std::string& key, const std::vector<float>& value);
  std::vector<float> getVecFloat(const std::string& key, const std::vector<float>& default_value);
  int setFloat(const std::string& key, float value);
  float getFloat(const std::string& key, float default_value);
  int setVecInt32(const std::string& key, const std::vector<int>& value);
  std::vector<int> getVecInt32(const std::string& key, const std::vector<int>& default_value);
  int setInt32(const std::string& key, int value);
  int getInt32(const std::string& key, int default_value);
  int setVecChar(const std::string& key, const std::vector<char>& value);
  std::vector<char> getVecChar(const std::string& key, const std::vector<char>& default_value);
  int setBool(const std::string& key, bool value);
  bool getBool(const std::string& key, bool default_value);
  std::string getNamedVariableType(const std::string& key);
  bool hasNamedVariable(const std::string& key);
  bool variableUpdated(const std::string& key, uint64_t since);

  // Registers by unsigned 32-bit address: 16-bit integers, and an output and
  // an input bank of double, float, int32 and bool.
  int setInt16Register(uint32_t address, int16_t value);
  int16_t getInt16Register(uint32_t address);
  int setDoubleOutput(uint32_t address, double value);
  double getDoubleOutput(uint32_t address);
  int setFloatOutput(uint32_t address, float value);
  float getFloatOutput(uint32_t address);
  int setInt32Output(uint32_t address, int value);
  int getInt32Output(uint32_t address);
  int setBoolOutput(uint32_t address, bool value);
  bool getBoolOutput(uint32_t address);
  int setDoubleInput(uint32_t address, double value);
  double getDoubleInput(uint32_t address);
  int setFloatInput(uint32_t address, float value);
  float getFloatInput(uint32_t address);
  int setInt32Input(uint32_t address, int value);
  int getInt32Input(uint32_t address);
  int setBoolInput(uint32_t address, bool value);
  bool getBoolInput(uint32_t address);

 protected:
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
