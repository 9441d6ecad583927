/*
 * Gives access to Modbus signals, named variables and numbered registers held by the server, with
 * one remote call for each method call. Setters send a key or address with the value and return
 * the int of the reply; getters name the type they want both in the remote name and in the type
 * argument of remoteCall, and the two must agree. No value is cached here, so a get after a set is
 * a second request. Most values go out as they are, but byte vectors pass through signedBytes and
 * the two action enums through namedParameter.
 */
#include "jsonrpc_client/register_control1.h"

#include "jsonrpc_client/byte_param.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kesh {
namespace common_interface {

using jsonrpc_client::json;
using jsonrpc_client::Params;
using jsonrpc_client::remoteCall;
using jsonrpc_client::signedBytes;
using Bytes = std::vector<char>;
using Doubles = std::vector<double>;
using Floats = std::vector<float>;
using Ints = std::vector<int>;
using Strings = std::vector<std::string>;

RegisterControl::~RegisterControl() = default;

// Modbus signals.
int RegisterControl::modbusSetSignalUpdateFrequency(const std::string& signal_name,
                                                    int update_frequency) {
  return remoteCall<int>(d, "modbusSetSignalUpdateFrequency", [&] {
    return Params{{"signal_name", signal_name}, {"update_frequency", update_frequency}};
  });
}
// value is 16 bits wide and unsigned, so a wider argument is reduced before it is sent: 65536
// arrives as 0 and -1 as 65535.
int RegisterControl::modbusSetOutputSignalPulse(const std::string& signal_name, uint16_t value,
                                                double duration) {
  return remoteCall<int>(d, "modbusSetOutputSignalPulse", [&] {
    return Params{{"signal_name", signal_name}, {"value", value}, {"duration", duration}};
  });
}
int RegisterControl::modbusSetOutputSignal(const std::string& signal_name, uint16_t value) {
  return remoteCall<int>(d, "modbusSetOutputSignal", [&] {
    return Params{{"signal_name", signal_name}, {"value", value}};
  });
}
// Both names are strings, with the robot's first; swapped arguments would compile and address the
// wrong things.
int RegisterControl::modbusSetOutputRunstate(const std::string& robot_name,
                                             const std::string& signal_name,
                                             StandardOutputRunState runstate) {
  return remoteCall<int>(d, "modbusSetOutputRunstate", [&] {
    // namedParameter returns the key together with the value, so the entry stands in the list
    // without braces or a key of its own. Its key is set there and not in this body.
    return Params{
        {"robot_name", robot_name}, {"signal_name", signal_name}, namedParameter(runstate)};
  });
}
int RegisterControl::modbusSetDigitalInputAction(const std::string& robot_name,
                                                 const std::string& signal_name,
                                                 StandardInputAction action) {
  return remoteCall<int>(d, "modbusSetDigitalInputAction", [&] {
    // The same helper as for the run state, chosen here by the type StandardInputAction; another
    // enum would need a namedParameter that accepts it.
    return Params{{"robot_name", robot_name}, {"signal_name", signal_name}, namedParameter(action)};
  });
}
// The key "IP" is in capitals, and JSON member names are case-sensitive, so "ip" would be a
// different parameter. data is unsigned bytes and needs no signedBytes, unlike the char vectors
// further down.
int RegisterControl::modbusSendCustomCommand(const std::string& IP, int slave_number,
                                             int function_code, const std::vector<uint8_t>& data) {
  return remoteCall<int>(d, "modbusSendCustomCommand", [&] {
    return Params{{"IP", IP},
                  {"slave_number", slave_number},
                  {"function_code", function_code},
                  {"data", data}};
  });
}
// Errors, values, types and names are fetched by separate requests and are not one snapshot: a
// signal added or deleted between two of the calls can leave lists of different lengths.
Ints RegisterControl::modbusGetSignalErrors() {
  return remoteCall<Ints>(d, "modbusGetSignalErrors");
}
Ints RegisterControl::modbusGetSignalValues() {
  return remoteCall<Ints>(d, "modbusGetSignalValues");
}
Ints RegisterControl::modbusGetSignalTypes() { return remoteCall<Ints>(d, "modbusGetSignalTypes"); }
Strings RegisterControl::modbusGetSignalNames() {
  return remoteCall<Strings>(d, "modbusGetSignalNames");
}
// Asks about one signal by name, which avoids matching a position in one of the lists above to a
// signal.
int RegisterControl::modbusGetSignalStatus(const std::string& signal_name) {
  return remoteCall<int>(d, "modbusGetSignalStatus", [&] {
    return Params{{"signal_name", signal_name}};
  });
}
int RegisterControl::modbusDeleteAllSignals() {
  return remoteCall<int>(d, "modbusDeleteAllSignals");
}
int RegisterControl::modbusDeleteSignal(const std::string& signal_name) {
  return remoteCall<int>(d, "modbusDeleteSignal", [&] {
    return Params{{"signal_name", signal_name}};
  });
}
// Pairs each argument with its key, since the three ints in a row could be exchanged without a
// compiler error. The order of the pairs is free, as members of a JSON object are found by name.
int RegisterControl::modbusAddSignal(const std::string& device_info, int slave_number,
                                     int signal_address, int signal_type,
                                     const std::string& signal_name, bool sequential_mode) {
  return remoteCall<int>(d, "modbusAddSignal", [&] {
    return Params{{"device_info", device_info},       {"slave_number", slave_number},
                  {"signal_address", signal_address}, {"signal_type", signal_type},
                  {"signal_name", signal_name},       {"sequential_mode", sequential_mode}};
  });
}

// Named variables.
int RegisterControl::clearNamedVariable(const std::string& key) {
  return remoteCall<int>(d, "clearNamedVariable", [&] { return Params{{"key", key}}; });
}
int RegisterControl::setString(const std::string& key, const std::string& value) {
  return remoteCall<int>(d, "setString", [&] { return Params{{"key", key}, {"value", value}}; });
}
// The default goes to the server with the key, and what comes back is returned as it is; no
// fallback is chosen here. A failed call therefore doesn't turn into default_value in this method.
std::string RegisterControl::getString(const std::string& key, const std::string& default_value) {
  return remoteCall<std::string>(d, "getString", [&] {
    return Params{{"key", key}, {"default_value", default_value}};
  });
}
int RegisterControl::setVecDouble(const std::string& key, const Doubles& value) {
  return remoteCall<int>(d, "setVecDouble", [&] { return Params{{"key", key}, {"value", value}}; });
}
// The whole default vector is part of each request, so a long one costs its length in text on
// every call, whether or not it is used.
Doubles RegisterControl::getVecDouble(const std::string& key, const Doubles& default_value) {
  return remoteCall<Doubles>(d, "getVecDouble", [&] {
    return Params{{"key", key}, {"default_value", default_value}};
  });
}
int RegisterControl::setDouble(const std::string& key, double value) {
  return remoteCall<int>(d, "setDouble", [&] { return Params{{"key", key}, {"value", value}}; });
}
double RegisterControl::getDouble(const std::string& key, double default_value) {
  return remoteCall<double>(d, "getDouble", [&] {
    return Params{{"key", key}, {"default_value", default_value}};
  });
}
int RegisterControl::setVecFloat(const std::string& key, const Floats& value) {
  return remoteCall<int>(d, "setVecFloat", [&] { return Params{{"key", key}, {"value", value}}; });
}
Floats RegisterControl::getVecFloat(const std::string& key, const Floats& default_value) {
  return remoteCall<Floats>(d, "getVecFloat", [&] {
    return Params{{"key", key}, {"default_value", default_value}};
  });
}
// A float holds about seven decimal digits: 0.1f is really about 0.100000001. Use setDouble where
// the value must keep double precision.
int RegisterControl::setFloat(const std::string& key, float value) {
  return remoteCall<int>(d, "setFloat", [&] { return Params{{"key", key}, {"value", value}}; });
}
float RegisterControl::getFloat(const std::string& key, float default_value) {
  return remoteCall<float>(d, "getFloat", [&] {
    return Params{{"key", key}, {"default_value", default_value}};
  });
}
int RegisterControl::setVecInt32(const std::string& key, const Ints& value) {
  return remoteCall<int>(d, "setVecInt32", [&] { return Params{{"key", key}, {"value", value}}; });
}
Ints RegisterControl::getVecInt32(const std::string& key, const Ints& default_value) {
  return remoteCall<Ints>(d, "getVecInt32", [&] {
    return Params{{"key", key}, {"default_value", default_value}};
  });
}
int RegisterControl::setInt32(const std::string& key, int value) {
  return remoteCall<int>(d, "setInt32", [&] { return Params{{"key", key}, {"value", value}}; });
}
// getInt32("count", 5) sends {"default_value":5,"key":"count"} as its parameters. The type is part
// of the remote name, so reading the same key with getDouble is a different remote function.
int RegisterControl::getInt32(const std::string& key, int default_value) {
  return remoteCall<int>(d, "getInt32", [&] {
    return Params{{"key", key}, {"default_value", default_value}};
  });
}
// Whether plain char is signed depends on the platform, so the bytes are passed through
// signedBytes instead of being handed to Params directly.
int RegisterControl::setVecChar(const std::string& key, const Bytes& value) {
  return remoteCall<int>(d, "setVecChar", [&] {
    return Params{{"key", key}, {"value", signedBytes(value)}};
  });
}
// The default takes the same road as the value in setVecChar, so both send bytes in one form;
// changing one without the other would make them disagree. The reply is decoded straight into a
// char vector.
Bytes RegisterControl::getVecChar(const std::string& key, const Bytes& default_value) {
  return remoteCall<Bytes>(d, "getVecChar", [&] {
    return Params{{"key", key}, {"default_value", signedBytes(default_value)}};
  });
}
int RegisterControl::setBool(const std::string& key, bool value) {
  return remoteCall<int>(d, "setBool", [&] { return Params{{"key", key}, {"value", value}}; });
}
bool RegisterControl::getBool(const std::string& key, bool default_value) {
  return remoteCall<bool>(d, "getBool", [&] {
    return Params{{"key", key}, {"default_value", default_value}};
  });
}
// Returns the type as the server's own text, without mapping it to an enum or checking it against
// the getters here.
std::string RegisterControl::getNamedVariableType(const std::string& key) {
  return remoteCall<std::string>(d, "getNamedVariableType", [&] { return Params{{"key", key}}; });
}
// The answer holds for the moment of the reply only. A get that follows is another request, and
// the key may have been cleared in between, so its default_value still matters.
bool RegisterControl::hasNamedVariable(const std::string& key) {
  return remoteCall<bool>(d, "hasNamedVariable", [&] { return Params{{"key", key}}; });
}
// since is unsigned and 64 bits wide, so a negative argument becomes a huge one: -1 is sent as
// 18446744073709551615. The comparison is made by the server.
bool RegisterControl::variableUpdated(const std::string& key, uint64_t since) {
  return remoteCall<bool>(d, "variableUpdated", [&] {
    return Params{{"key", key}, {"since", since}};
  });
}

// Registers.
int RegisterControl::setInt16Register(uint32_t address, int16_t value) {
  return remoteCall<int>(d, "setInt16Register", [&] {
    return Params{{"address", address}, {"value", value}};
  });
}
// There is no default_value for registers, unlike the named variables; the address is the whole
// request.
int16_t RegisterControl::getInt16Register(uint32_t address) {
  return remoteCall<int16_t>(d, "getInt16Register", [&] { return Params{{"address", address}}; });
}
// The address is unsigned, so -1 would be sent as 4294967295; no range is checked here.
int RegisterControl::setDoubleOutput(uint32_t address, double value) {
  return remoteCall<int>(d, "setDoubleOutput", [&] {
    return Params{{"address", address}, {"value", value}};
  });
}
// Reads with the same address argument as setDoubleOutput, but through a remote name of its own;
// type and direction are in that name and not in the parameters.
double RegisterControl::getDoubleOutput(uint32_t address) {
  return remoteCall<double>(d, "getDoubleOutput", [&] { return Params{{"address", address}}; });
}
int RegisterControl::setFloatOutput(uint32_t address, float value) {
  return remoteCall<int>(d, "setFloatOutput", [&] {
    return Params{{"address", address}, {"value", value}};
  });
}
float RegisterControl::getFloatOutput(uint32_t address) {
  return remoteCall<float>(d, "getFloatOutput", [&] { return Params{{"address", address}}; });
}
int RegisterControl::setInt32Output(uint32_t address, int value) {
  return remoteCall<int>(d, "setInt32Output", [&] {
    return Params{{"address", address}, {"value", value}};
  });
}
int RegisterControl::getInt32Output(uint32_t address) {
  return remoteCall<int>(d, "getInt32Output", [&] { return Params{{"address", address}}; });
}
int RegisterControl::setBoolOutput(uint32_t address, bool value) {
  return remoteCall<int>(d, "setBoolOutput", [&] {
    return Params{{"address", address}, {"value", value}};
  });
}
bool RegisterControl::getBoolOutput(uint32_t address) {
  return remoteCall<bool>(d, "getBoolOutput", [&] { return Params{{"address", address}}; });
}
// Inputs can be written as well as read through this interface. The Output and Input methods have
// the same signatures and differ only in the remote name, so a copied body with the old string
// would compile and reach the other set.
int RegisterControl::setDoubleInput(uint32_t address, double value) {
  return remoteCall<int>(d, "setDoubleInput", [&] {
    return Params{{"address", address}, {"value", value}};
  });
}
double RegisterControl::getDoubleInput(uint32_t address) {
  return remoteCall<double>(d, "getDoubleInput", [&] { return Params{{"address", address}}; });
}
int RegisterControl::setFloatInput(uint32_t address, float value) {
  return remoteCall<int>(d, "setFloatInput", [&] {
    return Params{{"address", address}, {"value", value}};
  });
}
float RegisterControl::getFloatInput(uint32_t address) {
  return remoteCall<float>(d, "getFloatInput", [&] { return Params{{"address", address}}; });
}
int RegisterControl::setInt32Input(uint32_t address, int value) {
  return remoteCall<int>(d, "setInt32Input", [&] {
    return Params{{"address", address}, {"value", value}};
  });
}
int RegisterControl::getInt32Input(uint32_t address) {
  return remoteCall<int>(d, "getInt32Input", [&] { return Params{{"address", address}}; });
}
// The int returned is the answer to the write and not the stored value; read it back with
// getBoolInput if the value itself is needed.
int RegisterControl::setBoolInput(uint32_t address, bool value) {
  return remoteCall<int>(d, "setBoolInput", [&] {
    return Params{{"address", address}, {"value", value}};
  });
}
bool RegisterControl::getBoolInput(uint32_t address) {
  return remoteCall<bool>(d, "getBoolInput", [&] { return Params{{"address", address}}; });
}

}  // namespace common_interface
}  // namespace kesh
