#pragma once

// Conversions shared by every binding file of the module: each binding file
// includes this header, so a custom type caster is seen by every translation
// unit that binds a method using its type (the one-definition rule demands it).

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

namespace zudiro_py {
namespace py = pybind11;
}  // namespace zudiro_py
