#pragma once

/// \file
/// Cursors over the values of one real-time packet (a JSON array whose element
/// 0 is the chanel): InputParser reads a received packet for a subscriber,
/// OutputBuilder writes the packet that publish sends. Both start at element 1.
///
/// Each is one shared handle: copies share the packet and the position, and a
/// copy kept after its callback stays valid (it keeps the packet alive). The
/// transport makes them; there is no public constructor. Not thread-safe: one
/// packet's cursor belongs to one thread at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common_interface/export.h"
#include "common_interface/type_def.h"

namespace kesh {
namespace vorn_sdk {

namespace rtde {
struct PacketAccess;
}

/// Reads one received real-time packet for a subscriber: each pop reads the next value.
/// Past the last value a pop returns its empty value (0, 0.0, '\0', an empty list, the
/// enum's 0) and the position stays. Otherwise the position moves on by one whatever the
/// outcome, and a value of the wrong kind throws nlohmann::json::type_error; in Python a
/// RuntimeError whose text names the kinds ("[json.exception.type_error.302] type must be
/// number, but is string"). A mode or runtime state arrives as its name: read it with
/// popRobotModeType, popSafetyModeType or popRuntimeState, not popInt32.
/// Copies share the packet and the position. Not thread-safe. Python: usable only during its
/// callback (RuntimeError "InputParser used outside its callback" after it).
class ZUDIRO_API InputParser {
 public:
  /// Reads the next value as an int: a number or a boolean (1/0).
  /// A float is truncated toward zero, then its low 32 bits kept; one outside the 64-bit range
  /// or NaN throws nlohmann::json::type_error 302 (Python: RuntimeError), as a string does.
  int popInt32();
  /// Reads the next value as a 64-bit int: a number (a float truncated toward zero); no booleans.
  std::int64_t popInt64();
  /// Reads the next value as a character: a number (its low 8 bits) or a boolean.
  /// A float is truncated first. Python: a str of one character.
  char popChar();
  /// Reads the next value as a float: a number; booleans are refused.
  double popDouble();
  /// Reads the next value as a list of floats (an array of numbers), such as joints or a pose.
  std::vector<double> popVectorDouble();
  /// Reads the next value as a list of joint states, by name; unknown names read as Poweroff.
  std::vector<common_interface::JointStateType> popVectorJointStateType();
  /// Reads the next value as a runtime state, by name; any other value reads as Running.
  /// Past the end: Running (the enum's 0).
  common_interface::RuntimeState popRuntimeState();
  /// Reads the next value as a safety mode, by name; any other value reads as Undefined.
  /// Past the end: Undefined (the enum's 0).
  common_interface::SafetyModeType popSafetyModeType();
  /// Reads the next value as a robot mode, by name; any other value reads as NoController.
  /// Past the end: Disconnected (the enum's 0), not NoController.
  common_interface::RobotModeType popRobotModeType();
  /// Reads the next value as a list of controller messages (RobotMsg).
  /// A malformed message object raises the JSON library's error (type_error or out_of_range).
  std::vector<common_interface::RobotMsg> popRobotMsgVector();

  struct State;

 private:
  explicit InputParser(std::shared_ptr<State> state);
  friend struct rtde::PacketAccess;
  std::shared_ptr<State> d_;
};

/// Writes the packet that publish sends: each push appends the next value, one per name.
/// Copies share the packet and the position. Not thread-safe. Python: usable only during its
/// callback (RuntimeError "OutputBuilder used outside its callback" after it).
class ZUDIRO_API OutputBuilder {
 public:
  // Each push sets the element at the position to the value's JSON form,
  // moves on and returns this builder. Throws only std::bad_alloc.
  /// Appends an integer and returns this builder, so pushes chain.
  /// Python: an int within the signed 32-bit range, a bool (as 1 or 0) or another integer (a
  /// numpy integer).
  OutputBuilder& push(int value);
  /// Appends a floating-point number and returns this builder.
  /// Python: a float, an int outside the 32-bit range, or any other number (a numpy float32).
  OutputBuilder& push(double value);
  /// Appends a character as its code, a signed 8-bit number ('A' 65, code 200 -56).
  /// Python: never reached by a str (pushed as a string); None raises ValueError.
  OutputBuilder& push(char value);
  /// Appends a string (Python: any str, one character included, bytes or a bytearray).
  OutputBuilder& push(const std::string& value);
  /// Appends an array of floating-point numbers.
  /// Python: a list, a tuple or a 1-D numpy array of numbers.
  OutputBuilder& push(const std::vector<double>& value);
  /// Appends a topic recipe as its JSON object (the form of a topic request).
  OutputBuilder& push(const common_interface::RtdeRecipe& value);

  struct State;

 private:
  explicit OutputBuilder(std::shared_ptr<State> state);
  friend struct rtde::PacketAccess;
  std::shared_ptr<State> d_;
};

}  // namespace vorn_sdk
}  // namespace kesh
