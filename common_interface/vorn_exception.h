#pragma once

/// \file
/// The error type of the remote API, the JSON-RPC transport and the robot service.

#include <exception>
#include <memory>
#include <string>

#include "common_interface/export.h"

namespace kesh {
namespace common_interface {

/// The one error type of the remote API, the JSON-RPC transport and the
/// robot-service layer: an integer code and a ready-made text.
///
/// A failed remote method's text reads "<method>-<reason>", such as
/// "moveLine-RPC request timeout.". In C++ it carries the code (code(), with
/// transportCode() for a failure of the transport) and the text (what()). In
/// Python only the text comes along: str(e).
///
/// Thrown and caught by value; copying never throws (the text is shared between
/// copies and never changed; there is no move, so no copy is ever left empty).
/// Constructors throw only std::bad_alloc. All const members are safe to call
/// from several threads at once.
class ZUDIRO_API VornException : public std::exception {
 public:
  /// An error of code whose text is prefix, "-" and message.
  /// A remote method passes its bare name as the prefix, so a failed "moveLine" reads
  /// "moveLine-<failure>".
  VornException(int code, const std::string& prefix, const std::string& message);
  /// The same, carrying the transport code of the failure it reports (0: none; see transportCode).
  VornException(int code, const std::string& prefix, const std::string& message,
                int transport_code);
  /// An error of code whose text is message unchanged.
  VornException(int code, const std::string& message);
  ~VornException() override;

  /// A failure of the JSON-RPC transport itself (-1 not connected ... -7 receive failed).
  /// Code and transport code are both code, the text is message unchanged.
  static VornException transportFailure(int code, const std::string& message);

  /// The text: for a remote method its bare name, "-" and the failure's text.
  const char* what() const noexcept override;
  /// The error code: a JSON-RPC error code of the controller, a transport code or -1.
  /// A remote method reports every transport failure as -1.
  int code() const noexcept { return code_; }
  /// Which transport failure this is (-1 ... -7) when it came from the JSON-RPC transport.
  /// Whatever code() says; 0 for every other failure (a JSON-RPC error of the controller, an
  /// undecodable answer, a caller's mistake).
  int transportCode() const noexcept { return transport_code_; }

 private:
  int code_;
  int transport_code_ = 0;
  std::shared_ptr<const std::string> text_;
};

}  // namespace common_interface
}  // namespace kesh
