// RegisterControl: its own translation unit (a large method list).

#include <memory>

#include "common_interface/register_control.h"
#include "python/bindings.h"
#include "python/conversions.h"

namespace zudiro_py {
namespace ci = kesh::common_interface;

void registerRegisterControl(py::module_& m) {
  py::class_<ci::RegisterControl, std::shared_ptr<ci::RegisterControl>>(m, "RegisterControl").def(py::init<>());
}

}  // namespace zudiro_py
