// Records, the exception type and the error-text functions.

#include "common_interface/error_code_texts.h"
#include "common_interface/type_def.h"
#include "common_interface/vorn_error_codes.h"
#include "common_interface/vorn_exception.h"
#include "python/bindings.h"
#include "python/conversions.h"
#include "python/documented.h"

namespace zudiro_py {
namespace ci = kesh::common_interface;

Methods registerRecords(py::module_& m) {
  Bound msg(py::class_<ci::RobotMsg>(m, "RobotMsg"));
  Bound recipe(py::class_<ci::RtdeRecipe>(m, "RtdeRecipe"));
  // Fields (as def_readwrite, with their `///<` texts): lists read as fresh
  // copies; `level` reads as a reference into the record that keeps the
  // record alive.
  return [=]() mutable {
    msg.init(py::init<>())
        .field("timestamp", &ci::RobotMsg::timestamp)
        .field("code", &ci::RobotMsg::code)
        .field("source", &ci::RobotMsg::source)
        .field("args", &ci::RobotMsg::args)
        .field("level", &ci::RobotMsg::level);
    recipe.init(py::init<>())
        .field("to_server", &ci::RtdeRecipe::to_server)
        .field("chanel", &ci::RtdeRecipe::chanel)
        .field("frequency", &ci::RtdeRecipe::frequency)
        .field("trigger", &ci::RtdeRecipe::trigger)
        .field("segments", &ci::RtdeRecipe::segments);
  };
}

void registerException(py::module_& m) {
  // Base Exception, not RuntimeError: a remote failure is not mistaken for a
  // local one by `except RuntimeError`.
  py::register_exception<ci::VornException>(m, "VornException", PyExc_Exception).doc() =
      classDoc<ci::VornException>();
}

void registerFunctions(py::module_& m) {
  textFunction(m, "errorCode2Str", &ci::errorCode2Str);  // never null
  function(m, "returnValue2Str", &ci::returnValue2Str);
}

}  // namespace zudiro_py
