/*
 * Reads and writes the values of a real-time packet through a shared State, which holds the JSON
 * array and the position. Pops go through next, which hands out one element and advances; the
 * result is then converted to the requested type. Pushes go through put, which stores at the
 * position and advances. Values carry no names here, so pops must follow the order in which the
 * packet was filled.
 */
#include "src/connector_rtde_tcp/rtde_packet.h"

#include <stdexcept>

#include "src/connector_rtde_tcp/connector_rtde_tcp.h"

namespace kesh {
namespace vorn_sdk {

using common_interface::JointStateType;
using common_interface::RobotModeType;
using common_interface::RobotMsg;
using common_interface::RuntimeState;
using common_interface::SafetyModeType;
using nlohmann::json;

namespace {

// The element at the position, moving on; null when past the end (the
// position then stays).
const json* next(InputParser::State& s) {
  // With three elements and position 1, two calls return elements 1 and 2 and leave position 3; a
  // third returns null and position stays 3.
  if (s.position < 0 || static_cast<std::size_t>(s.position) >= s.packet.size()) return nullptr;
  return &s.packet[static_cast<std::size_t>(s.position++)];
}

// The conversion runs after next has advanced, so when get throws, the following pop continues
// with the element behind the bad one. The empty argument serves only the past-the-end case.
template <typename T>
T read(InputParser::State& s, T empty) {
  const json* e = next(s);
  return e ? e->get<T>() : empty;
}

}  // namespace

InputParser::InputParser(std::shared_ptr<State> state) : d_(std::move(state)) {}

int InputParser::popInt32() {
  const json* e = next(*d_);
  // Not read<int>: the library's get would plainly cast a float, which is undefined when the value
  // does not fit.
  return e ? rtde::peerInteger<int>(*e) : 0;
}

std::int64_t InputParser::popInt64() {
  const json* e = next(*d_);
  return e ? rtde::peerInteger<std::int64_t>(*e) : 0;
}

char InputParser::popChar() {
  const json* e = next(*d_);
  return e ? rtde::peerInteger<char>(*e) : '\0';
}

double InputParser::popDouble() { return read<double>(*d_, 0.0); }

std::vector<double> InputParser::popVectorDouble() { return read<std::vector<double>>(*d_, {}); }

std::vector<JointStateType> InputParser::popVectorJointStateType() {
  return read<std::vector<JointStateType>>(*d_, {});
}

RuntimeState InputParser::popRuntimeState() {
  return read<RuntimeState>(*d_, static_cast<RuntimeState>(0));
}

SafetyModeType InputParser::popSafetyModeType() {
  return read<SafetyModeType>(*d_, static_cast<SafetyModeType>(0));
}

RobotModeType InputParser::popRobotModeType() {
  return read<RobotModeType>(*d_, static_cast<RobotModeType>(0));
}

std::vector<RobotMsg> InputParser::popRobotMsgVector() {
  return read<std::vector<RobotMsg>>(*d_, {});
}

OutputBuilder::OutputBuilder(std::shared_ptr<State> state) : d_(std::move(state)) {}

namespace {

OutputBuilder& put(OutputBuilder& self, OutputBuilder::State& s, json value) {
  // Assigning by index lets the array grow: nlohmann::json extends it when the position equals its
  // size.
  s.packet[s.position++] = std::move(value);
  return self;
}

}  // namespace

OutputBuilder& OutputBuilder::push(int value) { return put(*this, *d_, value); }
OutputBuilder& OutputBuilder::push(double value) { return put(*this, *d_, value); }
OutputBuilder& OutputBuilder::push(char value) {
  // Plain char is unsigned on some platforms; going through signed char gives code 200 as -56 on
  // each of them.
  return put(*this, *d_, static_cast<int>(static_cast<signed char>(value)));
}
OutputBuilder& OutputBuilder::push(const std::string& value) { return put(*this, *d_, value); }
OutputBuilder& OutputBuilder::push(const std::vector<double>& value) {
  return put(*this, *d_, value);
}
OutputBuilder& OutputBuilder::push(const common_interface::RtdeRecipe& value) {
  return put(*this, *d_, value);
}

}  // namespace vorn_sdk
}  // namespace kesh
