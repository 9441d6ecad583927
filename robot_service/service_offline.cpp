// ServiceInterface: the offline track, position streaming and the
// dynamic-identification placeholders.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <iostream>
#include <locale>
#include <mutex>
#include <sstream>
#include <string>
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
std::atomic<std::size_t> fileLineLimit{kOfflineTrackFileMaxLines};

// The controller's path buffer of the offline track.
const char* const kTrackBuffer = "rec";
// Joint lists per append request of a track start.
constexpr std::size_t kAppendGroup = 10;
// Waypoints per hand-over of a track file to the track.
constexpr std::size_t kFileBatch = 2000;
// The answer of an operation the service does not offer.
constexpr int kNotAvailable = 30000;

// Reads the six joint angles of one track-file line into wp (zeroed before).
// Each number goes through a temporary: a failed extraction may leave a value
// in its target (libstdc++ leaves DBL_MAX for an out-of-range number), which
// must not become a joint angle.
void parseTrackLine(std::istringstream& in, const std::string& line, ns::wayPoint_S& wp) {
  in.clear();
  in.str(line);
  for (int i = 0; i < 6; ++i) {
    if (i > 0) {
      char separator;
      if (!(in >> separator)) return;
    }
    double value;
    if (!(in >> value)) return;
    wp.jointAngles[i] = value;
  }
}

// Reads one line (without its line feed) of at most `limit` characters into
// line. false at the end of the file (no character left); a longer line sets
// tooLong and stops reading there.
bool readTrackLine(std::streambuf& file, std::string& line, std::size_t limit, bool& tooLong) {
  line.clear();
  int c = file.sbumpc();
  if (c == std::char_traits<char>::eof()) return false;
  while (c != std::char_traits<char>::eof() && c != '\n') {
    if (line.size() == limit) {
      tooLong = true;
      return true;
    }
    line.push_back(static_cast<char>(c));
    c = file.sbumpc();
  }
  return true;
}

}  // namespace

OfflineTrackLimits offlineTrackLimits() noexcept {
  return {pollLimit.load(), fileLineLimit.load()};
}

OfflineTrackLimits setOfflineTrackLimits(OfflineTrackLimits limits) noexcept {
  return {pollLimit.exchange(limits.polls), fileLineLimit.exchange(limits.fileLines)};
}

}  // namespace robot_service
}  // namespace kesh

using kesh::robot_service::underConvention;

int ServiceInterface::robotServiceOfflineTrackWaypointAppend(
    const std::vector<ns::wayPoint_S>& waypoints) {
  std::lock_guard<std::mutex> lock(impl_->offlineTrackMutex);
  impl_->offlineTrack.insert(impl_->offlineTrack.end(), waypoints.begin(), waypoints.end());
  return ns::ErrCode_Success;
}

int ServiceInterface::robotServiceOfflineTrackWaypointAppend(const char* path) {
  using kesh::robot_service::kOfflineTrackFileMaxLineLength;
  std::filebuf file;
  if (path == nullptr || file.open(path, std::ios::in | std::ios::binary) == nullptr) {
    std::cout << "sdk log: file not exist." << '\n' << std::flush;
    return ns::ErrCode_ParamError;
  }
  // The whole file is read before any of it reaches the track, so that a file
  // refused for its size leaves the track unchanged; both limits bound what a
  // file can make the service hold.
  const std::size_t maxLines = kesh::robot_service::offlineTrackLimits().fileLines;
  std::vector<ns::wayPoint_S> read;
  std::string line;
  std::istringstream parser;
  parser.imbue(std::locale::classic());  // a caller's global locale must not change the numbers
  bool tooLong = false;
  while (kesh::robot_service::readTrackLine(file, line, kOfflineTrackFileMaxLineLength, tooLong)) {
    if (tooLong) {
      std::cout << "sdk log: track file line " << read.size() + 1 << " is longer than "
                << kOfflineTrackFileMaxLineLength << " characters." << '\n'
                << std::flush;
      return ns::ErrCode_ParamError;
    }
    if (read.size() == maxLines) {
      std::cout << "sdk log: track file holds more than " << maxLines << " lines." << '\n'
                << std::flush;
      return ns::ErrCode_ParamError;
    }
    ns::wayPoint_S wp{};
    kesh::robot_service::parseTrackLine(parser, line, wp);
    read.push_back(wp);
  }
  int result = ns::ErrCode_Failed;
  for (std::size_t at = 0; at < read.size(); at += kesh::robot_service::kFileBatch) {
    const auto end = read.begin() + static_cast<std::ptrdiff_t>(std::min(
                                        read.size(), at + kesh::robot_service::kFileBatch));
    result = robotServiceOfflineTrackWaypointAppend(
        std::vector<ns::wayPoint_S>(read.begin() + static_cast<std::ptrdiff_t>(at), end));
  }
  return result;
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
    for (const auto& wp : track) {
      group.emplace_back(wp.jointAngles, wp.jointAngles + 6);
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
