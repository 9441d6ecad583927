#pragma once

// The service's error convention: how a remote failure becomes a service
// result code, and the texts of those codes. Shared by ServiceInterface and
// the rs_ call boundary. Internal to the library.

#include "common_interface/vorn_exception.h"

namespace kesh {
namespace robot_service {

// The result of an operation this service does not offer.
constexpr int kUnsupported = 30000;

// Writes what() and a newline to standard error (flushed) and returns the
// service code of the exception's transport code when it has one, else of its
// code. Never throws. Thread-safe.
int mapVornException(const common_interface::VornException& e) noexcept;

// The text of a service result code, "" for a code without one. The pointer
// stays valid for the process. Never throws (the table is built on first use,
// thread-safe).
const char* errorDescription(int code) noexcept;

}  // namespace robot_service
}  // namespace kesh
