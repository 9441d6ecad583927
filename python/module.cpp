#include <pybind11/pybind11.h>

namespace py = pybind11;

PYBIND11_MODULE(zudiro_rur, m) { m.doc() = "Client SDK of the robot controller"; }
