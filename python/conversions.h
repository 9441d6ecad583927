#pragma once

// Conversions shared by every binding file of the module: each binding file
// includes this header, so every translation unit sees the same type casters
// (a caster that differs between units would break the one-definition rule).

#include <pybind11/functional.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

namespace zudiro_py {
namespace py = pybind11;
}  // namespace zudiro_py
