// ServiceInterface: the offline track, position streaming and the
// dynamic-identification placeholders.

#include <fcntl.h>
#include <locale.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <deque>
#include <iostream>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "common_interface/motion_control.h"
#include "robot_service/service_impl.h"
#include "robot_service/service_offline.h"

namespace ns = vorn_robot_namespace;

namespace kesh {
namespace robot_service {

namespace {

std::atomic<int> pollLimit{kOfflineTrackPollLimit};

// The controller's path buffer of the offline track.
const char* const kTrackBuffer = "rec";
// Joint lists per append request of a track start.
constexpr std::size_t kAppendGroup = 10;
// Bytes read from a track file at a time.
constexpr std::size_t kReadPiece = std::size_t{64} * 1024;
// The answer of an operation the service does not offer.
constexpr int kNotAvailable = 30000;

// Blank in the classic locale: space, \t, \n, \v, \f, \r.
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A number that std::from_chars finds out of range, converted as the stream
// converts it: an overflow fails, an underflow gives 0 or a subnormal value.
bool convertOutOfRange(const char* begin, const char* end, double& value) {
  static const locale_t classic = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (classic == static_cast<locale_t>(nullptr)) return false;
  try {
    const std::string text(begin, end);
    value = ::strtod_l(text.c_str(), nullptr, classic);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return std::isfinite(value);
}

// One number the way the formatted extraction of a double reads it (classic
// locale): blanks skipped, then the longest text of the form [sign] digits
// with at most one point [e|E [sign] digits], the exponent only after a
// digit; that text must be a number in range as a whole. The text is taken
// whether or not it is one; false (value untouched) when it is not.
bool readNumber(const char*& p, const char* end, double& value) {
  while (p < end && isBlank(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  const char* const begin = p;
  bool digit = false;
  bool point = false;
  for (; p < end; ++p) {
    if (isDigit(*p)) {
      digit = true;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digit) return false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    while (p < end && isDigit(*p)) ++p;
  }
  double v = 0.0;
  const std::from_chars_result r = std::from_chars(begin, p, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    if (!convertOutOfRange(begin, p, v)) return false;
  } else if (r.ec != std::errc() || r.ptr != p) {
    return false;  // "1e", "1e+": the exponent has no digits
  }
  value = negative ? -v : v;
  return true;
}

// Closes a file descriptor at scope end.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

enum class ReadEnd { Done, LineTooLong, Failed };

struct ReadOutcome {
  ReadEnd end;
  std::size_t lines;  // lines handed over; with LineTooLong the long one is lines + 1
  int error;          // errno of a failed read
};

// Hands each line of the file (without its line feed; a last line without
// one counts) to onLine(begin, end), reading kReadPiece bytes at a time. A
// line that lies whole in one piece is handed over in place; only a line
// across pieces is gathered, and never beyond kOfflineTrackFileMaxLineLength
// characters, so the memory used is two pieces' worth whatever the file.
template <typename OnLine>
ReadOutcome forEachLine(int fd, OnLine&& onLine) {
  std::vector<char> piece(kReadPiece);
  std::string gathered;  // the start of a line begun in an earlier piece
  std::size_t lines = 0;
  for (;;) {
    const ssize_t n = ::read(fd, piece.data(), piece.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return {ReadEnd::Failed, lines, errno};
    }
    if (n == 0) break;
    const char* p = piece.data();
    const char* const end = p + n;
    while (p < end) {
      const char* const feed =
          static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      const char* const stop = feed != nullptr ? feed : end;
      if (gathered.size() + static_cast<std::size_t>(stop - p) > kOfflineTrackFileMaxLineLength) {
        return {ReadEnd::LineTooLong, lines, 0};
      }
      if (feed == nullptr) {
        gathered.append(p, end);
        break;
      }
      if (gathered.empty()) {
        onLine(p, feed);
      } else {
        gathered.append(p, feed);
        onLine(gathered.data(), gathered.data() + gathered.size());
        gathered.clear();
      }
      ++lines;
      p = feed + 1;
    }
  }
  if (!gathered.empty()) {
    onLine(gathered.data(), gathered.data() + gathered.size());
    ++lines;
  }
  return {ReadEnd::Done, lines, 0};
}

// Cuts the track back to the size it had, unless the append was kept: an
// append that fails part-way (a refused file, an allocation) leaves the
// track as it found it.
struct TrackRollback {
  std::deque<OfflineJoints>& track;
  const std::size_t size = track.size();
  bool keep = false;
  ~TrackRollback() {
    if (!keep) track.resize(size);
  }
};

}  // namespace

void parseTrackLine(const char* p, const char* end, double q[6]) noexcept {
  for (int i = 0; i < 6; ++i) {
    if (i > 0) {
      while (p < end && isBlank(*p)) ++p;
      if (p == end) return;
      ++p;  // the separator: any one character, a digit included
    }
    double value;
    if (!readNumber(p, end, value)) return;
    q[i] = value;
  }
}

OfflineTrackLimits offlineTrackLimits() noexcept { return {pollLimit.load()}; }

OfflineTrackLimits setOfflineTrackLimits(OfflineTrackLimits limits) noexcept {
  return {pollLimit.exchange(limits.polls)};
}

}  // namespace robot_service
}  // namespace kesh

using kesh::robot_service::OfflineJoints;
using kesh::robot_service::underConvention;

int ServiceInterface::robotServiceOfflineTrackWaypointAppend(
    const std::vector<ns::wayPoint_S>& waypoints) {
  std::lock_guard<std::mutex> lock(impl_->offlineTrackMutex);
  kesh::robot_service::TrackRollback rollback{impl_->offlineTrack};
  for (const auto& wp : waypoints) {
    OfflineJoints q;
    std::copy(wp.jointAngles, wp.jointAngles + 6, q.begin());
    impl_->offlineTrack.push_back(q);
  }
  rollback.keep = true;
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceOfflineTrackWaypointAppend(const char* path) {
  using kesh::robot_service::ReadEnd;
  const kesh::robot_service::FileDescriptor file{
      path == nullptr ? -1 : ::open(path, O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) {
    std::cout << "sdk log: file not exist." << '\n' << std::flush;
    return ns::ErrCode_ParamError;
  }
  // The file is read into the track directly, one compact joint vector per
  // line, under the track lock, so that its waypoints stay together; a file
  // refused part-way is taken out again.
  std::lock_guard<std::mutex> lock(impl_->offlineTrackMutex);
  auto& track = impl_->offlineTrack;
  kesh::robot_service::TrackRollback rollback{track};
  const kesh::robot_service::ReadOutcome read =
      kesh::robot_service::forEachLine(file.fd, [&](const char* begin, const char* end) {
        OfflineJoints q{};
        kesh::robot_service::parseTrackLine(begin, end, q.data());
        track.push_back(q);
      });
  switch (read.end) {
    case ReadEnd::LineTooLong:
      std::cout << "sdk log: track file line " << read.lines + 1 << " is longer than "
                << kesh::robot_service::kOfflineTrackFileMaxLineLength << " characters." << '\n'
                << std::flush;
      return ns::ErrCode_ParamError;
    case ReadEnd::Failed:
      std::cout << "sdk log: track file cannot be read: "
                << std::generic_category().message(read.error) << '\n'
                << std::flush;
      return ns::ErrCode_ParamError;
    case ReadEnd::Done:
      break;
  }
  rollback.keep = true;
  return read.lines == 0 ? ns::ErrCode_Failed : ns::ErrCode_Success;
}

int ServiceInterface::robotServiceOfflineTrackWaypointClear() {
  std::lock_guard<std::mutex> lock(impl_->offlineTrackMutex);
  impl_->offlineTrack.clear();
  return underConvention([&]() -> int {
    impl_->robot().getMotionControl()->pathBufferFree(kesh::robot_service::kTrackBuffer);
    return ns::ErrCode_Success;
  });
}

int ServiceInterface::robotServiceOfflineTrackMoveStartup(bool /*flag*/) {
  using kesh::robot_service::kAppendGroup;
  using kesh::robot_service::kTrackBuffer;
  impl_->offlineTrackRunning = true;
  return underConvention([&]() -> int {
    std::lock_guard<std::mutex> lock(impl_->offlineTrackMutex);
    auto motion = impl_->robot().getMotionControl();
    const auto& track = impl_->offlineTrack;
    motion->pathBufferAlloc(kTrackBuffer, 2, static_cast<int>(track.size()));
    std::vector<std::vector<double>> group;
    group.reserve(kAppendGroup);
    for (const auto& q : track) {
      group.emplace_back(q.begin(), q.end());
      if (group.size() == kAppendGroup) {
        motion->pathBufferAppend(kTrackBuffer, group);
        group.clear();
      }
    }
    if (!group.empty()) motion->pathBufferAppend(kTrackBuffer, group);
    motion->pathBufferEval(kTrackBuffer, {}, {}, 0.005);
    // Bounded: a controller that never validates the buffer must not hold the
    // caller (and the track lock) for good.
    const int limit = kesh::robot_service::offlineTrackLimits().polls;
    for (int poll = 1; poll <= limit; ++poll) {
      if (motion->pathBufferValid(kTrackBuffer)) {
        motion->movePathBuffer(kTrackBuffer);
        return ns::ErrCode_Success;
      }
      std::cout << "pathBufferValid " << '\n' << std::flush;
      if (poll < limit) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::cerr << "offline track: path buffer \"" << kTrackBuffer << "\" not valid after " << limit
              << " polls" << '\n'
              << std::flush;
    return ns::ErrCode_Failed;
  });
}

int ServiceInterface::robotServiceOfflineTrackMoveStop() {
  impl_->offlineTrackRunning = false;
  (void)robotMoveStop();  // its failure is already reported on standard error
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceSetRobotPosData2Canbus(double* jointAngles) {
  if (jointAngles == nullptr) return -1;
  return underConvention([&] {
    return impl_->robot().getMotionControl()->servoJoint(
        std::vector<double>(jointAngles, jointAngles + 6), 0.2, 0.2, 0.0, 0.0, 0.0);
  });
}

int ServiceInterface::robotServiceSetRobotPosData2Canbus(
    const std::vector<ns::wayPoint_S>& waypoints) {
  for (const auto& wp : waypoints) {
    double q[6];
    std::copy(wp.jointAngles, wp.jointAngles + 6, q);
    const int result = robotServiceSetRobotPosData2Canbus(q);
    if (result != 0) return result;
    if (!impl_->tcp2CanbusMode) {
      std::cout << "Leave Tcp2Canbus Mode!" << '\n' << std::flush;
      return ns::ErrCode_Success;
    }
  }
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceEnterTcp2CanbusMode() {
  impl_->tcp2CanbusMode = true;
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceLeaveTcp2CanbusMode() {
  impl_->tcp2CanbusMode = false;
  return ns::ErrCode_Success;
}

int ServiceInterface::getDynIdentifyResultsService(std::vector<int>& /*results*/) {
  std::cout << "getDynIdentifyResultsService接口尚未实现！" << '\n' << std::flush;
  return kesh::robot_service::kNotAvailable;
}

int ServiceInterface::startupOfflineExcitTrajService(const char* /*path*/,
                                                     ns::Robot_Dyn_identify_traj /*kind*/,
                                                     int /*count*/, bool /*flag*/) {
  std::cout << "startupOfflineExcitTrajService接口尚未实现！" << '\n' << std::flush;
  return kesh::robot_service::kNotAvailable;
}

int ServiceInterface::robotSetReducePara(double /*ratio*/, const double* /*values*/,
                                         int /*count*/) {
  return ns::ErrCode_Success;
}
