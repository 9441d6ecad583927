#pragma once

// Cursors over the values of one real-time packet (a JSON array whose element
// 0 is the chanel): InputParser reads a received packet for a subscriber,
// OutputBuilder writes the packet that publish sends. Both start at element 1.
//
// Each is one shared handle: copies share the packet and the position, and a
// copy kept after its callback stays valid (it keeps the packet alive). The
// transport makes them; there is no public constructor. Not thread-safe: one
// packet's cursor belongs to one thread at a time.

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

class ZUDIRO_API InputParser {
 public:
  // Every read looks at the element at the position. Past the last element it
  // returns its empty value (0, 0.0, '\0', an empty vector, the enum's 0) and
  // the position stays. Otherwise the position moves on by one whatever the
  // outcome, and an element of the wrong kind throws nlohmann::json::type_error
  // ("type must be number, but is string" and the like).

  // A number (a float truncated toward zero, then the low 32 bits) or a
  // boolean (1/0). A float outside the 64-bit range or NaN: type_error 302.
  int popInt32();
  // A number (a float truncated toward zero); booleans are refused.
  std::int64_t popInt64();
  // A number (its low 8 bits, a float truncated first) or a boolean.
  char popChar();
  // A number; booleans are refused.
  double popDouble();
  std::vector<double> popVectorDouble();
  // Names by the JointStateType table; unknown names read as Poweroff.
  std::vector<common_interface::JointStateType> popVectorJointStateType();
  // A name of the table; any other value reads as the table's first entry
  // (Running, Undefined, NoController). Past the end: the enum's 0 (for
  // RobotModeType that is Disconnected).
  common_interface::RuntimeState popRuntimeState();
  common_interface::SafetyModeType popSafetyModeType();
  common_interface::RobotModeType popRobotModeType();
  // Controller message objects; a malformed one throws the JSON library's
  // error (type_error or out_of_range).
  std::vector<common_interface::RobotMsg> popRobotMsgVector();

  struct State;

 private:
  explicit InputParser(std::shared_ptr<State> state);
  friend struct rtde::PacketAccess;
  std::shared_ptr<State> d_;
};

class ZUDIRO_API OutputBuilder {
 public:
  // Each push sets the element at the position to the value's JSON form,
  // moves on and returns this builder. Throws only std::bad_alloc.
  OutputBuilder& push(int value);
  OutputBuilder& push(double value);
  // The character's code as a signed 8-bit number ('A' 65, code 200 -56).
  OutputBuilder& push(char value);
  OutputBuilder& push(const std::string& value);
  OutputBuilder& push(const std::vector<double>& value);
  OutputBuilder& push(const common_interface::RtdeRecipe& value);

  struct State;

 private:
  explicit OutputBuilder(std::shared_ptr<State> state);
  friend struct rtde::PacketAccess;
  std::shared_ptr<State> d_;
};

}  // namespace vorn_sdk
}  // namespace kesh
