// The simulator is the peer of every wire-level test: these check that it
// speaks the frame format byte for byte and records what it receives.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

#include "tests/support/sim_process.h"

namespace test_simulator {

using zudiro_test::SimProcess;
using zudiro_test::typeOneFrame;

namespace {

int connectTo(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  timeval tv{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  return fd;
}

std::string readExactly(int fd, size_t n) {
  std::string out;
  char buf[4096];
  while (out.size() < n) {
    ssize_t r = ::recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
    if (r <= 0) break;
    out.append(buf, static_cast<size_t>(r));
  }
  return out;
}

// Sends one request text in a frame and returns the payload of the reply
// frame ("" when none arrives).
std::string askOnce(int fd, const std::string& request) {
  const std::string f = typeOneFrame(request);
  ::send(fd, f.data(), f.size(), 0);
  const std::string head = readExactly(fd, 8);
  if (head.size() != 8) return std::string();
  uint32_t n;
  std::memcpy(&n, head.data() + 4, 4);
  return readExactly(fd, ntohl(n));
}

}  // namespace

TEST(Simulator, AnswersHandBuiltFrameByteExactAndRecordsIt) {
  SimProcess sim;
  int fd = connectTo(sim.rpcPort());
  ASSERT_GE(fd, 0);

  const std::string request = R"({"id":"abc","jsonrpc":"2.0","method":"getRobotNames"})";
  const std::string frame = typeOneFrame(request);
  // Split over two writes (no-delay: two segments), the first ending inside
  // the length field.
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ASSERT_EQ(::send(fd, frame.data(), 6, 0), 6);
  ASSERT_EQ(::send(fd, frame.data() + 6, frame.size() - 6, 0),
            static_cast<ssize_t>(frame.size() - 6));

  const std::string reply = R"({"id":"abc","jsonrpc":"2.0","result":["rob1"]})";
  const std::string expected =
      std::string("SOF\x01\x00\x00\x00", 7) + static_cast<char>(reply.size()) + reply;
  EXPECT_EQ(zudiro_test::toHex(readExactly(fd, expected.size())), zudiro_test::toHex(expected));

  auto reqs = sim.requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0]["raw_hex"], zudiro_test::toHex(frame));
  EXPECT_EQ(reqs[0]["text"], request);
  EXPECT_EQ(reqs[0]["json"]["method"], "getRobotNames");
  ::close(fd);
}

TEST(Simulator, UnknownMethodIsAnErrorAndScriptedResultsApply) {
  SimProcess sim;
  sim.script("rob1.RobotState.getDof", {{{"result", 6}}});
  int fd = connectTo(sim.rpcPort());
  ASSERT_GE(fd, 0);
  auto ask = [&](const std::string& method) {
    return askOnce(fd, R"({"id":"1","jsonrpc":"2.0","method":")" + method + "\"}");
  };
  EXPECT_EQ(ask("rob1.RobotState.getDof"), R"({"id":"1","jsonrpc":"2.0","result":6})");
  // The one-shot result is used up; unknown names answer -32601.
  EXPECT_EQ(ask("rob1.RobotState.getDof"),
            R"({"error":{"code":-32601,"message":"Method not found"},"id":"1","jsonrpc":"2.0"})");
  ::close(fd);
}

// Kinematics tests answer per joint configuration: the action is chosen by
// the value of one request parameter, with a default for the rest.
TEST(Simulator, ByParamChoosesTheAnswerByOneParameter) {
  SimProcess sim;
  sim.setByParam("rob1.RobotAlgorithm.forwardKinematics", "q",
                 {{{0, 0, 0, 0, 0, 0.5}, {{"result", "a"}}},
                  {{1, 2, 3, 4, 5, 6}, {{"error", {{"code", -3}, {"message", "m"}}}}}},
                 {{"result", "other"}});
  sim.script("Test.m", {{{"by_param", {{"param", "q"}, {"cases", {{1, {{"result", "one"}}}}}}}}});
  int fd = connectTo(sim.rpcPort());
  ASSERT_GE(fd, 0);
  auto ask = [&](const std::string& method, const std::string& params) {
    std::string req = R"({"id":"1","jsonrpc":"2.0","method":")" + method + "\"";
    if (!params.empty()) req += ",\"params\":" + params;
    return askOnce(fd, req + "}");
  };
  const std::string fk = "rob1.RobotAlgorithm.forwardKinematics";
  // Values compare as JSON numbers: 0.0 matches 0, 6.0 matches 6.
  EXPECT_EQ(ask(fk, R"({"q":[0.0,0,0,0,0,0.5]})"), R"({"id":"1","jsonrpc":"2.0","result":"a"})");
  EXPECT_EQ(ask(fk, R"({"q":[1,2,3,4,5,6.0]})"),
            R"({"error":{"code":-3,"message":"m"},"id":"1","jsonrpc":"2.0"})");
  EXPECT_EQ(ask(fk, R"({"q":[1,2,3,4,5,6.5]})"), R"({"id":"1","jsonrpc":"2.0","result":"other"})");
  EXPECT_EQ(ask(fk, R"({"x":1})"), R"({"id":"1","jsonrpc":"2.0","result":"other"})");
  EXPECT_EQ(ask(fk, ""), R"({"id":"1","jsonrpc":"2.0","result":"other"})");
  // A scripted table is used up by one request; without a default an
  // unmatched value is an error.
  EXPECT_EQ(
      ask("Test.m", R"({"q":2})"),
      R"({"error":{"code":-32602,"message":"no case for parameter"},"id":"1","jsonrpc":"2.0"})");
  EXPECT_EQ(ask("Test.m", R"({"q":1})"),
            R"({"error":{"code":-32601,"message":"Method not found"},"id":"1","jsonrpc":"2.0"})");
  ::close(fd);
}

}  // namespace test_simulator
