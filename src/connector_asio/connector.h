#pragma once

#include <string>

#include "common_interface/export.h"
#include "common_interface/logging.h"
#include "jsonrpc_client/jsonrpccxx/iclientconnector.h"

namespace kesh {
namespace vorn_sdk {

// The JSON-RPC channel as the RPC client sees it: the request path (Send) plus
// the connection's small state.
class ZUDIRO_API Connector : public jsonrpccxx::IClientConnector {
 public:
  ~Connector() override = default;
  std::string Send(const std::string& request) override = 0;
  virtual void setLogHandler(LogHandler handler) = 0;
  virtual int connect(const std::string& ip, int port) = 0;
  virtual bool hasConnected() = 0;
  virtual int login(const std::string& user, const std::string& passwd) = 0;
  virtual bool hasLogined() = 0;
  virtual int setRequestTimeout(int milliseconds) = 0;
  virtual int logout() = 0;
  virtual int disconnect() = 0;
  virtual void setSkipLoginCheck(bool skip) = 0;
  virtual LogHandler getLogHandler() = 0;
};

}  // namespace vorn_sdk
}  // namespace kesh
