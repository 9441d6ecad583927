// Records, the exception type and the error-text functions.

#include "python/bindings.h"
#include "python/conversions.h"

namespace zudiro_py {

void registerRecords(py::module_&) {}
void registerException(py::module_&) {}
void registerFunctions(py::module_&) {}

}  // namespace zudiro_py
