/*
 * Forwards the public client calls to one shared connector held behind Impl, which keeps the
 * connector's headers out of the client's own. Results and exceptions pass through unchanged, and
 * the locking, blocking and thread rules are the connector's. Handlers, callbacks and writers
 * arrive by value and are moved on.
 */
#include "src/connector_script_tcp/script_client.h"

#include <utility>

#include "src/connector_script_tcp/connector_script_tcp.h"

namespace kesh {
namespace vorn_sdk {

struct ScriptClient::Impl {
  // Made by create(): releasing it on its own receive thread is safe.
  std::shared_ptr<ConnectorScript> connector = ConnectorScriptTcp::create();
};

ScriptClient::ScriptClient() : impl_(std::make_unique<Impl>()) {}

// Defined here because unique_ptr can delete Impl only where that type is complete.
ScriptClient::~ScriptClient() {
  // Pauses polling before the connection goes; the connector itself is released after this body,
  // when impl_ is destroyed.
  impl_->connector->logout();
  impl_->connector->disconnect();
}

void ScriptClient::setLogHandler(LogHandler handler) {
  impl_->connector->setLogHandler(std::move(handler));
}

int ScriptClient::connect(const std::string& ip, int port) {
  return impl_->connector->connect(ip, port);
}

// The connector's event callback is not exposed here, so a caller polls this to notice a lost
// connection.
bool ScriptClient::hasConnected() { return impl_->connector->hasConnected(); }

int ScriptClient::login(const std::string& user, const std::string& passwd) {
  return impl_->connector->login(user, passwd);
}

bool ScriptClient::hasLogined() { return impl_->connector->hasLogined(); }

int ScriptClient::logout() { return impl_->connector->logout(); }

int ScriptClient::disconnect() { return impl_->connector->disconnect(); }

int ScriptClient::sendFile(const std::string& path) { return impl_->connector->sendFile(path); }

int ScriptClient::sendString(const std::string& script) {
  return impl_->connector->sendString(script);
}

// An empty writer is not checked here; the connector throws for it.
int ScriptClient::send(const std::string& name, std::function<int(ScriptWriter&)> writer) {
  return impl_->connector->send(name, std::move(writer));
}

int ScriptClient::subscribeVariableUpdate(
    std::function<void(const std::string& name, const std::string& value)> callback) {
  return impl_->connector->subscribeVariableUpdate(std::move(callback));
}

int ScriptClient::subscribeScriptError(std::function<void(const std::string& data)> callback) {
  return impl_->connector->subscribeScriptError(std::move(callback));
}

int ScriptClient::subscribeScriptError2(
    std::function<void(const std::string& data, const std::string& traceback)> callback) {
  return impl_->connector->subscribeScriptError2(std::move(callback));
}

}  // namespace vorn_sdk
}  // namespace kesh
