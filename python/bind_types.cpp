// Records, the exception type and the error-text functions.

#include "common_interface/error_code_texts.h"
#include "common_interface/type_def.h"
#include "common_interface/vorn_error_codes.h"
#include "common_interface/vorn_exception.h"
#include "python/bindings.h"
#include "python/conversions.h"

namespace zudiro_py {
namespace ci = kesh::common_interface;

void registerRecords(py::module_& m) {
  // def_readwrite: list fields read as fresh copies; `level` reads as a
  // reference into the record that keeps the record alive.
  py::class_<ci::RobotMsg>(m, "RobotMsg")
      .def(py::init<>())
      .def_readwrite("timestamp", &ci::RobotMsg::timestamp)
      .def_readwrite("code", &ci::RobotMsg::code)
      .def_readwrite("source", &ci::RobotMsg::source)
      .def_readwrite("args", &ci::RobotMsg::args)
      .def_readwrite("level", &ci::RobotMsg::level);
  py::class_<ci::RtdeRecipe>(m, "RtdeRecipe")
      .def(py::init<>())
      .def_readwrite("to_server", &ci::RtdeRecipe::to_server)
      .def_readwrite("chanel", &ci::RtdeRecipe::chanel)
      .def_readwrite("frequency", &ci::RtdeRecipe::frequency)
      .def_readwrite("trigger", &ci::RtdeRecipe::trigger)
      .def_readwrite("segments", &ci::RtdeRecipe::segments);
}

void registerException(py::module_& m) {
  // Base Exception, not RuntimeError: a remote failure is not mistaken for a
  // local one by `except RuntimeError`.
  py::register_exception<ci::VornException>(m, "VornException", PyExc_Exception);
}

void registerFunctions(py::module_& m) {
  m.def("errorCode2Str", &ci::errorCode2Str, "Convert error code to string");
  m.def("returnValue2Str", &ci::returnValue2Str, "Convert return value to string");
}

}  // namespace zudiro_py
