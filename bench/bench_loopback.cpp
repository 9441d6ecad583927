// The physical floor of every network figure: one request/reply exchange of
// raw bytes over TCP loopback, with no framing or JSON. Other benchmarks are
// read as ratios against this one, measured in the same run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <string>
#include <thread>

namespace {

void BM_LoopbackPingPong(benchmark::State& state) {
  const size_t reply_size = static_cast<size_t>(state.range(0));
  int lfd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(lfd, reinterpret_cast<sockaddr*>(&a), len);
  ::listen(lfd, 1);
  ::getsockname(lfd, reinterpret_cast<sockaddr*>(&a), &len);

  std::thread echo([lfd, reply_size] {
    int fd = ::accept(lfd, nullptr, nullptr);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::string reply(reply_size, 'r');
    char buf[1024];
    while (::recv(fd, buf, sizeof buf, 0) > 0) ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    ::close(fd);
  });

  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ::connect(fd, reinterpret_cast<sockaddr*>(&a), len);
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::string request(100, 'q');
  char buf[4096];
  for (auto _ : state) {
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    size_t got = 0;
    while (got < reply_size) {
      ssize_t r = ::recv(fd, buf, sizeof buf, 0);
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
  }
  ::close(fd);
  echo.join();
  ::close(lfd);
}
BENCHMARK(BM_LoopbackPingPong)->Arg(200)->UseRealTime();

}  // namespace
