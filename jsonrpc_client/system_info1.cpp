/*
 * Fetches version, build and clock information about the control system through argument-free
 * remote calls, keeping no copy of the answers.
 */
#include "jsonrpc_client/system_info1.h"

namespace kesh {
namespace common_interface {

using jsonrpc_client::remoteCall;

SystemInfo::~SystemInfo() = default;

int SystemInfo::getInterfaceVersionCode() { return remoteCall<int>(d, "getInterfaceVersionCode"); }
int SystemInfo::getControlSoftwareVersionCode() {
  return remoteCall<int>(d, "getControlSoftwareVersionCode");
}
std::string SystemInfo::getControlSoftwareVersionHash() {
  return remoteCall<std::string>(d, "getControlSoftwareVersionHash");
}
std::string SystemInfo::getControlSoftwareBuildDate() {
  return remoteCall<std::string>(d, "getControlSoftwareBuildDate");
}
// The 64-bit type matters: an int result, as used for the version codes, would stop at 2147483647
// where int has 32 bits.
std::uint64_t SystemInfo::getControlSystemTime() {
  return remoteCall<std::uint64_t>(d, "getControlSystemTime");
}

}  // namespace common_interface
}  // namespace kesh
