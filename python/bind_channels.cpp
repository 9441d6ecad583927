// The real-time data and script channel classes. ScriptWriter, InputParser
// and OutputBuilder only reach Python as callback arguments, owned by the
// library for the length of the callback: their holder never deletes, they
// have no constructor, and their self-returning methods hand back the same
// Python object (reference policy), so calls chain.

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

void registerChannelClients(py::module_& m) {
  using R = vs::RtdeClient;
  py::class_<R, std::shared_ptr<R>>(m, "RtdeClient")
      .def(py::init<>())
      .def("setLogHandler", &R::setLogHandler)
      .def("connect", &R::connect)
      .def("disconnect", &R::disconnect)
      .def("hasConnected", static_cast<bool (R::*)()>(&R::hasConnected))
      .def("hasConnected1", &R::hasConnected1)
      .def("login", &R::login)
      .def("logout", &R::logout)
      .def("hasLogined", &R::hasLogined)
      .def("getProtocolVersion", &R::getProtocolVersion)
      .def("getInputMaps", &R::getInputMaps)
      .def("getOutputMaps", &R::getOutputMaps)
      .def("setTopic", &R::setTopic)
      .def("removeTopic", &R::removeTopic)
      .def("getRegisteredInputRecipe", &R::getRegisteredInputRecipe)
      .def("getRegisteredOutputRecipe", &R::getRegisteredOutputRecipe)
      .def("subscribe", &R::subscribe)
      .def("publish", &R::publish);

  using S = vs::ScriptClient;
  py::class_<S, std::shared_ptr<S>>(m, "ScriptClient")
      .def(py::init<>())
      .def("setLogHandler", &S::setLogHandler)
      .def("connect", &S::connect)
      .def("disconnect", &S::disconnect)
      .def("hasConnected", &S::hasConnected)
      .def("login", &S::login)
      .def("logout", &S::logout)
      .def("hasLogined", &S::hasLogined)
      .def("sendFile", &S::sendFile)
      .def("sendString", &S::sendString)
      .def("send", &S::send)
      .def("subscribeVariableUpdate", &S::subscribeVariableUpdate)
      .def("subscribeScriptError", &S::subscribeScriptError)
      .def("subscribeScriptError2", &S::subscribeScriptError2);

  using W = vs::ScriptWriter;
  constexpr auto self = py::return_value_policy::reference;
  py::class_<W, Borrowed<W>>(m, "ScriptWriter")
      .def("append", static_cast<W& (W::*)(const std::string&)>(&W::append), self)
      .def("append", static_cast<W& (W::*)(const char*, std::size_t)>(&W::append), self)
      .def("moveJoint", &W::moveJoint, self)
      .def("moveLine", &W::moveLine, self)
      .def("ifCondition", &W::ifCondition, self)
      .def("elseCondition", &W::elseCondition, self)
      .def("elseIfCondition", &W::elseIfCondition, self)
      .def("whileCondition", &W::whileCondition, self)
      .def("end", &W::end, self);

  using I = vs::InputParser;
  py::class_<I, Borrowed<I>>(m, "InputParser")
      .def("popInt32", &I::popInt32)
      .def("popInt64", &I::popInt64)
      .def("popDouble", &I::popDouble)
      .def("popChar", &I::popChar)
      .def("popVectorDouble", &I::popVectorDouble)
      .def("popVectorJointStateType", &I::popVectorJointStateType)
      .def("popRobotModeType", &I::popRobotModeType)
      .def("popSafetyModeType", &I::popSafetyModeType)
      .def("popRuntimeState", &I::popRuntimeState)
      .def("popRobotMsgVector", &I::popRobotMsgVector);

  // Order matters: pybind11 tries the forms in turn, first without implicit
  // conversion, then with it, so a str never reaches the char form.
  using O = vs::OutputBuilder;
  py::class_<O, Borrowed<O>>(m, "OutputBuilder")
      .def("push", static_cast<O& (O::*)(int)>(&O::push), self)
      .def("push", static_cast<O& (O::*)(double)>(&O::push), self)
      .def("push", static_cast<O& (O::*)(const std::vector<double>&)>(&O::push), self)
      .def("push", static_cast<O& (O::*)(const std::string&)>(&O::push), self)
      .def("push", static_cast<O& (O::*)(char)>(&O::push), self)
      .def("push", static_cast<O& (O::*)(const ci::RtdeRecipe&)>(&O::push), self);
}

}  // namespace zudiro_py
