// The real-time data and script channel classes. ScriptWriter, InputParser
// and OutputBuilder only reach Python as callback arguments, owned by the
// library for the length of the callback: their holder never deletes, they
// have no constructor, and their self-returning methods hand back the same
// Python object (reference policy), so calls chain.

#include <cstring>
#include <memory>

#include "python/bindings.h"
#include "python/conversions.h"
#include "src/connector_rtde_tcp/rtde_client.h"
#include "src/connector_rtde_tcp/rtde_packet.h"
#include "src/connector_script_tcp/script_client.h"
#include "src/connector_script_tcp/script_writer.h"

namespace zudiro_py {
namespace ci = kesh::common_interface;
namespace vs = kesh::vorn_sdk;

template <class T>
using Borrowed = std::unique_ptr<T, py::nodelete>;

// append(text, count) from Python, whose text arrives NUL-terminated: a
// count beyond the text writes the whole text and never reads past its end;
// None writes nothing.
vs::ScriptWriter& appendCounted(vs::ScriptWriter& w, const char* text, std::size_t count) {
  return w.append(text, text == nullptr ? 0 : ::strnlen(text, count));
}

void registerChannelClients(py::module_& m) {
  using R = vs::RtdeClient;
  py::class_<R, std::shared_ptr<R>>(m, "RtdeClient")
      .def(py::init(&newClient<R>))
      .def("setLogHandler", &R::setLogHandler, Unlocked())
      .def("connect", &R::connect, Unlocked())
      .def("disconnect", &R::disconnect, Unlocked())
      .def("hasConnected", static_cast<bool (R::*)()>(&R::hasConnected), Unlocked())
      .def("hasConnected1", &R::hasConnected1, Unlocked())
      .def("login", &R::login, Unlocked())
      .def("logout", &R::logout, Unlocked())
      .def("hasLogined", &R::hasLogined, Unlocked())
      .def("getProtocolVersion", &R::getProtocolVersion, Unlocked())
      .def("getInputMaps", &R::getInputMaps, Unlocked())
      .def("getOutputMaps", &R::getOutputMaps, Unlocked())
      .def("setTopic", &R::setTopic, Unlocked())
      .def("removeTopic", &R::removeTopic, Unlocked())
      .def("getRegisteredInputRecipe", &R::getRegisteredInputRecipe, Unlocked())
      .def("getRegisteredOutputRecipe", &R::getRegisteredOutputRecipe, Unlocked())
      .def("subscribe", &R::subscribe, Unlocked())
      .def("publish", &R::publish, Unlocked());

  using S = vs::ScriptClient;
  py::class_<S, std::shared_ptr<S>>(m, "ScriptClient")
      .def(py::init(&newClient<S>))
      .def("setLogHandler", &S::setLogHandler, Unlocked())
      .def("connect", &S::connect, Unlocked())
      .def("disconnect", &S::disconnect, Unlocked())
      .def("hasConnected", &S::hasConnected, Unlocked())
      .def("login", &S::login, Unlocked())
      .def("logout", &S::logout, Unlocked())
      .def("hasLogined", &S::hasLogined, Unlocked())
      .def("sendFile", &S::sendFile, Unlocked())
      .def("sendString", &S::sendString, Unlocked())
      .def("send", &S::send, Unlocked())
      .def("subscribeVariableUpdate", &S::subscribeVariableUpdate, Unlocked())
      .def("subscribeScriptError", &S::subscribeScriptError, Unlocked())
      .def("subscribeScriptError2", &S::subscribeScriptError2, Unlocked());

  using W = vs::ScriptWriter;
  constexpr auto self = py::return_value_policy::reference;
  py::class_<W, Borrowed<W>>(m, "ScriptWriter")
      .def("append", liveOnly(static_cast<W& (W::*)(const std::string&)>(&W::append)), self)
      .def("append", liveOnly(&appendCounted), self)
      .def("moveJoint", liveOnly(&W::moveJoint), self)
      .def("moveLine", liveOnly(&W::moveLine), self)
      .def("ifCondition", liveOnly(&W::ifCondition), self)
      .def("elseCondition", liveOnly(&W::elseCondition), self)
      .def("elseIfCondition", liveOnly(&W::elseIfCondition), self)
      .def("whileCondition", liveOnly(&W::whileCondition), self)
      .def("end", liveOnly(&W::end), self);

  using I = vs::InputParser;
  py::class_<I, Borrowed<I>>(m, "InputParser")
      .def("popInt32", liveOnly(&I::popInt32))
      .def("popInt64", liveOnly(&I::popInt64))
      .def("popDouble", liveOnly(&I::popDouble))
      .def("popChar", liveOnly(&I::popChar))
      .def("popVectorDouble", liveOnly(&I::popVectorDouble))
      .def("popVectorJointStateType", liveOnly(&I::popVectorJointStateType))
      .def("popRobotModeType", liveOnly(&I::popRobotModeType))
      .def("popSafetyModeType", liveOnly(&I::popSafetyModeType))
      .def("popRuntimeState", liveOnly(&I::popRuntimeState))
      .def("popRobotMsgVector", liveOnly(&I::popRobotMsgVector));

  // Order matters: pybind11 tries the forms in turn, first without implicit
  // conversion, then with it, so a str never reaches the char form.
  using O = vs::OutputBuilder;
  py::class_<O, Borrowed<O>>(m, "OutputBuilder")
      .def("push", liveOnly(static_cast<O& (O::*)(int)>(&O::push)), self)
      .def("push", liveOnly(static_cast<O& (O::*)(double)>(&O::push)), self)
      .def("push", liveOnly(static_cast<O& (O::*)(const std::vector<double>&)>(&O::push)), self)
      .def("push", liveOnly(static_cast<O& (O::*)(const std::string&)>(&O::push)), self)
      .def("push", liveOnly(static_cast<O& (O::*)(char)>(&O::push)), self)
      .def("push", liveOnly(static_cast<O& (O::*)(const ci::RtdeRecipe&)>(&O::push)), self);
}

}  // namespace zudiro_py
