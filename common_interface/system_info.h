#pragma once

/// \file
/// The controller's system information: SystemInfo.

#include <cstdint>
#include <string>

#include "common_interface/export.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

/// What the controller runs: interface and software versions, build date and
/// system time. Controller-wide: one object per client.
///
/// Every method makes one remote call (no parameters) and throws
/// VornException on failure (code -1, or the server's JSON-RPC error code).
/// Thread-safe: calls meet at the connection's request lock. A facade made
/// without implementation throws VornException(-1) from every method.
class ZUDIRO_API SystemInfo {
 public:
  SystemInfo() = default;
  virtual ~SystemInfo();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  SystemInfo(const SystemInfo&) = delete;
  SystemInfo& operator=(const SystemInfo&) = delete;

  /// Reads the version code of the controller's remote interface.
  /// major * 1000000 + minor * 1000 + patch; connect accepts major 0 with minor 22 or later.
  int getInterfaceVersionCode();
  /// Reads the version code of the controller's control software.
  /// Its encoding is the controller's.
  int getControlSoftwareVersionCode();
  /// Reads the version hash of the controller's control software, as text.
  std::string getControlSoftwareVersionHash();
  /// Reads the build date of the controller's control software, as text.
  std::string getControlSoftwareBuildDate();
  /// Reads the controller's system time; its unit and epoch are the controller's.
  /// A negative integer is taken modulo 2^64, a non-negative float truncated toward zero;
  /// any other result, a boolean included, fails with code -1.
  std::uint64_t getControlSystemTime();

 protected:
  /// The implementation the methods call through; null: every method throws VornException(-1).
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
