// The real-time data and script channel classes. ScriptWriter, InputParser
// and OutputBuilder only reach Python as callback arguments, owned by the
// library for the length of the callback: their holder never deletes, and
// they have no constructor.

#include <memory>

#include "python/bindings.h"
#include "python/conversions.h"
#include "src/connector_rtde_tcp/rtde_client.h"
#include "src/connector_rtde_tcp/rtde_packet.h"
#include "src/connector_script_tcp/script_client.h"
#include "src/connector_script_tcp/script_writer.h"

namespace zudiro_py {
namespace vs = kesh::vorn_sdk;

template <class T>
using Borrowed = std::unique_ptr<T, py::nodelete>;

void registerChannelClients(py::module_& m) {
  py::class_<vs::RtdeClient, std::shared_ptr<vs::RtdeClient>>(m, "RtdeClient").def(py::init<>());
  py::class_<vs::ScriptClient, std::shared_ptr<vs::ScriptClient>>(m, "ScriptClient")
      .def(py::init<>());
  py::class_<vs::ScriptWriter, Borrowed<vs::ScriptWriter>>(m, "ScriptWriter");
  py::class_<vs::InputParser, Borrowed<vs::InputParser>>(m, "InputParser");
  py::class_<vs::OutputBuilder, Borrowed<vs::OutputBuilder>>(m, "OutputBuilder");
}

}  // namespace zudiro_py
