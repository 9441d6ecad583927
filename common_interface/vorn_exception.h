#pragma once

#include <exception>
#include <memory>
#include <string>

#include "common_interface/export.h"

namespace kesh {
namespace common_interface {

// The one error type of the remote API, the JSON-RPC transport and the
// robot-service layer: an integer code and a ready-made text.
//
// Thrown and caught by value; copying never throws (the text is shared between
// copies and never changed; there is no move, so no copy is ever left empty).
// Constructors throw only std::bad_alloc. All const members are safe to call
// from several threads at once.
class ZUDIRO_API VornException : public std::exception {
 public:
  // Text: prefix, "-", message. A remote method passes its bare name as the
  // prefix, so a failed "moveLine" reads "moveLine-<failure>".
  VornException(int code, const std::string& prefix, const std::string& message);
  // Text: the message unchanged (the transport's own failures).
  VornException(int code, const std::string& message);
  ~VornException() override;

  const char* what() const noexcept override;
  // The error code: a JSON-RPC error code, a transport code or -1.
  int code() const noexcept { return code_; }

 private:
  int code_;
  std::shared_ptr<const std::string> text_;
};

}  // namespace common_interface
}  // namespace kesh
