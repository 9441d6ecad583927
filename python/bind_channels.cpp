// The real-time data and script channel classes. ScriptWriter, InputParser
// and OutputBuilder only reach Python as callback arguments, owned by the
// library for the length of the callback: their holder never deletes, they
// have no constructor, and their self-returning methods hand back the same
// Python object (reference policy), so calls chain.

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "python/bindings.h"
#include "python/conversions.h"
#include "python/documented.h"
#include "src/connector_rtde_tcp/rtde_client.h"
#include "src/connector_rtde_tcp/rtde_packet.h"
#include "src/connector_script_tcp/script_client.h"
#include "src/connector_script_tcp/script_writer.h"

namespace zudiro_py {
namespace ci = kesh::common_interface;
namespace vs = kesh::vorn_sdk;

template <class T>
using Borrowed = std::unique_ptr<T, py::nodelete>;

// append(text, count) from Python: the text (str or bytes) arrives whole,
// NUL bytes included, as the C++ form writes them; a count beyond the text
// writes the whole text and never reads past its end; None writes nothing.
vs::ScriptWriter& appendCounted(vs::ScriptWriter& w, const std::optional<std::string>& text,
                                std::size_t count) {
  if (!text) return w.append(nullptr, 0);
  return w.append(text->data(), std::min(count, text->size()));
}

// push of a whole number (WholeNumber): what is an int goes to the int
// form, anything else that converts to a number to the float form.
vs::OutputBuilder& pushWhole(vs::OutputBuilder& b, WholeNumber n) { return b.push(n.value); }

Methods registerChannelClients(py::module_& m) {
  using R = vs::RtdeClient;
  using S = vs::ScriptClient;
  using W = vs::ScriptWriter;
  using I = vs::InputParser;
  using O = vs::OutputBuilder;
  Bound rtde(py::class_<R, std::shared_ptr<R>>(m, "RtdeClient"));
  Bound script(py::class_<S, std::shared_ptr<S>>(m, "ScriptClient"));
  Bound writer(py::class_<W, Borrowed<W>>(m, "ScriptWriter"));
  Bound parser(py::class_<I, Borrowed<I>>(m, "InputParser"));
  Bound builder(py::class_<O, Borrowed<O>>(m, "OutputBuilder"));
  return [=]() mutable {
    rtde.init(py::init(&newClient<R>))
        .method("setLogHandler", &R::setLogHandler, Unlocked())
        .method("connect", &R::connect, Unlocked())
        .method("disconnect", &R::disconnect, Unlocked())
        .method("hasConnected", static_cast<bool (R::*)()>(&R::hasConnected), Unlocked())
        .method("hasConnected1", &R::hasConnected1, Unlocked())
        .method("login", &R::login, Unlocked())
        .method("logout", &R::logout, Unlocked())
        .method("hasLogined", &R::hasLogined, Unlocked())
        .method("getProtocolVersion", &R::getProtocolVersion, Unlocked())
        .method("getInputMaps", &R::getInputMaps, Unlocked())
        .method("getOutputMaps", &R::getOutputMaps, Unlocked())
        .method("setTopic", &R::setTopic, Unlocked())
        .method("removeTopic", &R::removeTopic, Unlocked())
        .method("getRegisteredInputRecipe", &R::getRegisteredInputRecipe, Unlocked())
        .method("getRegisteredOutputRecipe", &R::getRegisteredOutputRecipe, Unlocked())
        .method("subscribe", &R::subscribe, Unlocked())
        .method("publish", &R::publish, Unlocked());

    script.init(py::init(&newClient<S>))
        .method("setLogHandler", &S::setLogHandler, Unlocked())
        .method("connect", &S::connect, Unlocked())
        .method("disconnect", &S::disconnect, Unlocked())
        .method("hasConnected", &S::hasConnected, Unlocked())
        .method("login", &S::login, Unlocked())
        .method("logout", &S::logout, Unlocked())
        .method("hasLogined", &S::hasLogined, Unlocked())
        .method("sendFile", &S::sendFile, Unlocked())
        .method("sendString", &S::sendString, Unlocked())
        .method("send", &S::send, Unlocked())
        .method("subscribeVariableUpdate", &S::subscribeVariableUpdate, Unlocked())
        .method("subscribeScriptError", &S::subscribeScriptError, Unlocked())
        .method("subscribeScriptError2", &S::subscribeScriptError2, Unlocked());

    constexpr auto self = py::return_value_policy::reference;
    writer.live("append", static_cast<W& (W::*)(const std::string&)>(&W::append), self)
        .wrapping("append", liveOnly(&appendCounted),
                  static_cast<W& (W::*)(const char*, std::size_t)>(&W::append), self)
        .live("moveJoint", &W::moveJoint, self)
        .live("moveLine", &W::moveLine, self)
        .live("ifCondition", &W::ifCondition, self)
        .live("elseCondition", &W::elseCondition, self)
        .live("elseIfCondition", &W::elseIfCondition, self)
        .live("whileCondition", &W::whileCondition, self)
        .live("end", &W::end, self);

    parser.live("popInt32", &I::popInt32)
        .live("popInt64", &I::popInt64)
        .live("popDouble", &I::popDouble)
        .live("popChar", &I::popChar)
        .live("popVectorDouble", &I::popVectorDouble)
        .live("popVectorJointStateType", &I::popVectorJointStateType)
        .live("popRobotModeType", &I::popRobotModeType)
        .live("popSafetyModeType", &I::popSafetyModeType)
        .live("popRuntimeState", &I::popRuntimeState)
        .live("popRobotMsgVector", &I::popRobotMsgVector);

    // Order matters: pybind11 tries the forms in turn, first without implicit
    // conversion, then with it, so a str never reaches the char form.
    builder.wrapping("push", liveOnly(&pushWhole), static_cast<O& (O::*)(int)>(&O::push), self)
        .live("push", static_cast<O& (O::*)(double)>(&O::push), self)
        .live("push", static_cast<O& (O::*)(const std::vector<double>&)>(&O::push), self)
        .live("push", static_cast<O& (O::*)(const std::string&)>(&O::push), self)
        .live("push", static_cast<O& (O::*)(char)>(&O::push), self)
        .live("push", static_cast<O& (O::*)(const ci::RtdeRecipe&)>(&O::push), self);
  };
}

}  // namespace zudiro_py
