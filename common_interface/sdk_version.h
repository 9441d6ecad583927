#pragma once

// The library's interface version: logged by RpcClient::connect and answered
// by ServiceInterface::getVersion. CMakeLists.txt takes the project version
// from this line, so the number is written here only. Internal.

namespace kesh {
namespace common_interface {

constexpr char kSdkInterfaceVersion[] = "0.22.3";

}  // namespace common_interface
}  // namespace kesh
