/*
 * Funnels every way of building the error into the constructor that takes a code and a finished
 * text, the one place where the shared string is allocated.
 */
#include "common_interface/vorn_exception.h"

namespace kesh {
namespace common_interface {

VornException::VornException(int code, const std::string& prefix, const std::string& message)
    : VornException(code, prefix + "-" + message) {}

VornException::VornException(int code, const std::string& prefix, const std::string& message,
                             int transport_code)
    : VornException(code, prefix + "-" + message) {
  // Set in the body because a delegating constructor cannot also initialize members.
  transport_code_ = transport_code;
}

VornException::VornException(int code, const std::string& message)
    : code_(code), text_(std::make_shared<const std::string>(message)) {}

VornException VornException::transportFailure(int code, const std::string& message) {
  VornException e(code, message);
  // Without this, transportCode() would stay 0, which means no transport failure.
  e.transport_code_ = code;
  return e;
}

// Defined here so the vtable and typeinfo are emitted once, in the library.
VornException::~VornException() = default;

// The pointer stays valid while any copy of the exception lives.
const char* VornException::what() const noexcept { return text_->c_str(); }

}  // namespace common_interface
}  // namespace kesh
