// The real-time data and script channel classes.

#include "python/bindings.h"
#include "python/conversions.h"

namespace zudiro_py {

void registerChannelClients(py::module_&) {}

}  // namespace zudiro_py
