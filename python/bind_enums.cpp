// The enumerations and their module-level value names.

#include "python/bindings.h"
#include "python/conversions.h"

namespace zudiro_py {

void registerEnums(py::module_&) {}

}  // namespace zudiro_py
