/*
 * Forwards the public client calls one for one to a transport object held behind a pointer, so
 * callers of the header need none of the transport's types. Results and exceptions pass through
 * unchanged, and no state or lock is kept here. Creating the client starts the transport, and
 * destroying it shuts the transport down.
 */
#include "src/connector_rtde_tcp/rtde_client.h"

#include "src/connector_rtde_tcp/connector_rtde_tcp.h"

namespace kesh {
namespace vorn_sdk {

struct RtdeClient::Impl {
  using AsioTcp = rtde::AsioTcp;
  // Shared with the "rtde" thread, which may outlive the client when the
  // client is destroyed on that thread.
  std::shared_ptr<AsioTcp> tcp = std::make_shared<AsioTcp>();

  // The member initializer has already filled tcp when this body runs. If start throws, ~Impl does
  // not run, so shutdown is not called.
  Impl() { AsioTcp::start(tcp); }
  // Shutdown must be explicit: releasing this pointer ends nothing while the thread still holds
  // its share.
  ~Impl() { tcp->shutdown(); }
};

RtdeClient::RtdeClient() : impl_(new Impl) {}
// Defaulted here because unique_ptr needs the complete Impl to delete it.
RtdeClient::~RtdeClient() = default;

int RtdeClient::connect(const std::string& ip, int port) { return impl_->tcp->connect(ip, port); }
int RtdeClient::disconnect() { return impl_->tcp->disconnect(); }
bool RtdeClient::hasConnected() { return impl_->tcp->hasConnected(); }
bool RtdeClient::hasConnected(std::function<void(bool)> callback) {
  return impl_->tcp->hasConnected1(std::move(callback));
}
bool RtdeClient::hasConnected1(std::function<void(bool)> callback) {
  return impl_->tcp->hasConnected1(std::move(callback));
}
// Both arguments are unnamed and dropped.
int RtdeClient::login(const std::string&, const std::string&) { return impl_->tcp->login(); }
int RtdeClient::logout() { return impl_->tcp->logout(); }
bool RtdeClient::hasLogined() { return impl_->tcp->hasLogined(); }
int RtdeClient::getProtocolVersion() { return impl_->tcp->getProtocolVersion(); }
std::map<std::string, int> RtdeClient::getInputMaps() { return impl_->tcp->getInputMaps(); }
std::map<std::string, int> RtdeClient::getOutputMaps() { return impl_->tcp->getOutputMaps(); }
std::unordered_map<int, common_interface::RtdeRecipe> RtdeClient::getRegisteredInputRecipe() {
  return impl_->tcp->getRegisteredInputRecipe();
}
std::unordered_map<int, common_interface::RtdeRecipe> RtdeClient::getRegisteredOutputRecipe() {
  return impl_->tcp->getRegisteredOutputRecipe();
}
// Callers must use the returned chanel: wishing for 5 when it is taken and 0 is free yields 0.
int RtdeClient::setTopic(bool to_server, const std::vector<std::string>& names, double frequency,
                         int chanel) {
  return impl_->tcp->setTopic(to_server, names, frequency, chanel);
}
int RtdeClient::removeTopic(bool to_server, int chanel) {
  return impl_->tcp->removeTopic(to_server, chanel);
}
int RtdeClient::subscribe(int chanel, std::function<void(InputParser&)> callback) {
  return impl_->tcp->subscribe(chanel, std::move(callback));
}
// NOLINTNEXTLINE(performance-unnecessary-value-param): the installed header's signature
int RtdeClient::publish(int chanel, std::function<void(OutputBuilder&)> callback) {
  return impl_->tcp->publish(chanel, callback);
}
void RtdeClient::setLogHandler(LogHandler handler) {
  impl_->tcp->setLogHandler(std::move(handler));
}

}  // namespace vorn_sdk
}  // namespace kesh
