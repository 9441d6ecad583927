/*
 * Runs the simulator as a child process and talks to it in lines of JSON over two pipes. The
 * constructor spawns it and reads its first line, the ports; after that exchange() writes one
 * command line and takes one reply line from readLine(). Only their order ties replies to
 * commands, so a reply left unread would be taken for the next command's. stop() ends the child,
 * both on destruction and after a failed start.
 */
#include "tests/support/sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace zudiro_test {
namespace {

// With SIGPIPE ignored, writing to a simulator that has exited fails with EPIPE, which exchange()
// turns into an exception; the signal would end the whole test program.
struct IgnoreSigpipe {
  IgnoreSigpipe() { ::signal(SIGPIPE, SIG_IGN); }
} ignore_sigpipe;

std::vector<std::string> childEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    // A sanitizer runtime preloaded into the test must not reach the child.
    if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0) env.emplace_back(*e);
  }
  return env;
}

}  // namespace

SimProcess::SimProcess() : SimProcess(std::vector<std::string>{}) {}

SimProcess::SimProcess(const std::vector<std::string>& flags) {
  for (const auto& flag : flags) serve_ = serve_ || flag == "--serve";
  int in[2], out[2];
  // Close-on-exec keeps the parent's pipe ends out of the child, while the dup2 copies on 0 and 1
  // stay open. A child holding the write end of its own stdin would never see it end.
  if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    throw std::runtime_error("pipe2 failed");
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);

  std::string python = ZUDIRO_TEST_PYTHON;
  std::string script = ZUDIRO_TEST_SIM;
  std::vector<std::string> args = flags;
  // argv and envp hold bare pointers into python, script, args and env, which must stay alive and
  // unchanged until posix_spawn returns.
  std::vector<char*> argv{python.data(), script.data()};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto env = childEnvironment();
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int rc = ::posix_spawn(&pid_, python.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  ::close(in[0]);
  ::close(out[1]);
  to_child_ = in[1];
  from_child_ = out[0];
  // posix_spawn returns the error number. With pid_ at -1, stop() closes the pipes without
  // signalling or reaping anything.
  if (rc != 0) {
    pid_ = -1;
    stop();
    throw std::runtime_error(std::string("cannot start the simulator: ") + std::strerror(rc));
  }
  try {
    ports_ = nlohmann::json::parse(readLine(std::chrono::seconds(10)));
  } catch (...) {
    // No destructor runs when this constructor throws, so the child and the pipes are released
    // here.
    stop();
    throw;
  }
}

SimProcess::~SimProcess() { stop(); }

void SimProcess::stop() {
  if (to_child_ >= 0) ::close(to_child_);
  to_child_ = -1;
  if (pid_ > 0) {
    // The child exits on end of stdin (serve mode: on SIGTERM); its stdout
    // reaching end of file tells us it is gone.
    if (serve_) ::kill(pid_, SIGTERM);
    bool gone = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    char buf[4096];
    // Discarding leftover output lets a child blocked on a full pipe finish. The 2 s cover the
    // whole loop, not each poll.
    while (!gone) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) break;
      pollfd p{from_child_, POLLIN, 0};
      int n = ::poll(&p, 1, static_cast<int>(left));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      ssize_t r = ::read(from_child_, buf, sizeof buf);
      if (r <= 0) gone = true;
    }
    if (!gone) ::kill(pid_, SIGKILL);
    int status = 0;
    // Reaps the child, killed or not, so that no zombie remains.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  if (from_child_ >= 0) ::close(from_child_);
  from_child_ = -1;
}

std::string SimProcess::readLine(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto nl = pending_.find('\n');
    if (nl != std::string::npos) {
      std::string line = pending_.substr(0, nl);
      // What follows the newline stays in pending_ for the next call.
      pending_.erase(0, nl + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) throw std::runtime_error("simulator: no reply in time");
    pollfd p{from_child_, POLLIN, 0};
    int n = ::poll(&p, 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) continue;
    char buf[65536];
    ssize_t r = ::read(from_child_, buf, sizeof buf);
    if (r <= 0) throw std::runtime_error("simulator: its output ended");
    pending_.append(buf, static_cast<size_t>(r));
  }
}

nlohmann::json SimProcess::exchange(const nlohmann::json& cmd, std::chrono::milliseconds timeout) {
  std::string line = cmd.dump() + "\n";
  size_t off = 0;
  while (off < line.size()) {
    // write() may take only part of the line, so off advances by what it took.
    ssize_t w = ::write(to_child_, line.data() + off, line.size() - off);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) throw std::runtime_error("simulator: cannot write a command");
    off += static_cast<size_t>(w);
  }
  return nlohmann::json::parse(readLine(timeout));
}

nlohmann::json SimProcess::command(const nlohmann::json& cmd, std::chrono::milliseconds timeout) {
  auto reply = exchange(cmd, timeout);
  if (!reply.value("ok", false))
    throw std::runtime_error("simulator refused " + cmd.dump() + ": " + reply.dump());
  return reply;
}

void SimProcess::setAction(const std::string& method, const nlohmann::json& action) {
  command({{"cmd", "set"}, {"method", method}, {"action", action}});
}

void SimProcess::script(const std::string& method, const nlohmann::json& actions) {
  command({{"cmd", "script"}, {"method", method}, {"actions", actions}});
}

nlohmann::json SimProcess::requests() { return command({{"cmd", "requests"}})["requests"]; }

bool SimProcess::waitRequests(int n, int timeout_ms) {
  // Goes through exchange() so that "ok": false is returned, not thrown. The extra 5 s let the
  // simulator's own time-out answer first.
  return exchange({{"cmd", "wait_requests"}, {"n", n}, {"timeout_ms", timeout_ms}},
                  std::chrono::milliseconds(timeout_ms + 5000))
      .value("ok", false);
}

void SimProcess::setByParam(const std::string& method, const std::string& param,
                            const nlohmann::json& cases, const nlohmann::json& fallback) {
  setAction(method, {{"by_param", {{"param", param}, {"cases", cases}, {"default", fallback}}}});
}

std::string typeOneFrame(const std::string& payload) {
  std::string f = "SOF\x01";
  // Big-endian length: a 300-byte payload gives 00 00 01 2C, the cast keeping the low 8 bits of
  // each shift.
  for (int shift = 24; shift >= 0; shift -= 8)
    f.push_back(static_cast<char>(payload.size() >> shift));
  return f + payload;
}

std::string toHex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // Unsigned, so that bytes from 0x80 up do not become negative indexes; 0xAF gives "af".
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

std::string fromHex(const std::string& hex) {
  std::string out;
  // An odd last digit is dropped: "4a5" gives the single byte 0x4A.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

}  // namespace zudiro_test
