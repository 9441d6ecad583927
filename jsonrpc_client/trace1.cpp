/*
 * Sends messages, popups and alarms to the remote side and reads messages back with peek; nothing
 * is queued or logged locally.
 */
#include "jsonrpc_client/trace1.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kesh {
namespace common_interface {

using jsonrpc_client::Params;
using jsonrpc_client::remoteCall;

Trace::~Trace() = default;

int Trace::textmsg(const std::string& msg) {
  return remoteCall<int>(d, "textmsg", [&] { return Params{{"msg", msg}}; });
}
// level goes into the pairs as a TraceLevel, not a cast int, so how it is written depends on that
// type's JSON conversion. The mode value is passed on unchecked.
int Trace::popup(TraceLevel level, const std::string& title, const std::string& msg, int mode) {
  return remoteCall<int>(d, "popup", [&] {
    return Params{{"level", level}, {"title", title}, {"msg", msg}, {"mode", mode}};
  });
}
int Trace::alarm(TraceLevel level, int code, const std::vector<std::string>& args) {
  return remoteCall<int>(d, "alarm", [&] {
    return Params{{"level", level}, {"code", code}, {"args", args}};
  });
}
// Both counts stay uint64_t into the JSON value, so values above 2^63 are
// written unsigned.
std::vector<RobotMsg> Trace::peek(std::uint64_t num, std::uint64_t last_time) {
  return remoteCall<std::vector<RobotMsg>>(d, "peek", [&] {
    return Params{{"num", num}, {"last_time", last_time}};
  });
}

}  // namespace common_interface
}  // namespace kesh
