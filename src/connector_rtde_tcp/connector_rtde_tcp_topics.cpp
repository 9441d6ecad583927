// The real-time transport's topics on control chanel 100, the keep-alive and
// the receive watchdog.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>

#include "src/connector_rtde_tcp/connector_rtde_tcp.h"

namespace kesh {
namespace vorn_sdk {
namespace rtde {

using common_interface::RtdeRecipe;

namespace {

constexpr int kControlChanel = 100;
constexpr auto kKeepAlivePeriod = std::chrono::seconds(1);
constexpr auto kWatchdogPeriod = std::chrono::seconds(5);
const std::vector<std::uint8_t> kKeepAlive{'_', '_', 'p', 'i', 'n', 'g', '_', '_', 0};

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool keepAliveDue(int& silence) {
  const int noted = silence++;
  return noted > 1;
}

std::string watchdogWarning(int chanel, int count, const RtdeRecipe* topic) {
  const double f = topic ? topic->frequency : 0.0;
  double expected = std::ceil((5.0 * f) * 0.8);
  // A message topic delivers only when there is something to say.
  if (topic && topic->segments.size() == 1 && endsWith(topic->segments[0], "_message"))
    expected = 0;
  if (!(count < expected)) return std::string();
  std::ostringstream s;
  s << "The chanel " << chanel << " of RTDE received " << count << " packages "
    << "less than " << 5.0 * f << " in " << 5 << " seconds";
  return s.str();
}

namespace {

// The first of `names` that `map` lacks; null when it has them all.
const std::string* missingName(const std::vector<std::string>& names,
                               const std::map<std::string, int>& map) {
  for (const auto& name : names) {
    if (map.find(name) == map.end()) return &name;
  }
  return nullptr;
}

// Whether a request for `a` asks for exactly what one for `b` did.
bool sameRequest(const RtdeRecipe& a, const RtdeRecipe& b) {
  return a.to_server == b.to_server && a.chanel == b.chanel && a.frequency == b.frequency &&
         a.trigger == b.trigger && a.segments == b.segments;
}

}  // namespace

bool AsioTcp::checkRecipe(const std::vector<std::string>& names,
                          const std::map<std::string, int>& map) {
  const std::string* missing = missingName(names, map);
  if (missing)
    TCP_RECORD(kLogFile, log_, 1) << "Cannot find " << *missing << " in input/output map";
  return missing == nullptr;
}

std::unordered_map<int, RtdeRecipe> AsioTcp::recipesOf(const Topics& topics) {
  std::unordered_map<int, RtdeRecipe> out;
  out.reserve(topics.size());
  for (const auto& t : topics) out.emplace(t.first, t.second.recipe);
  return out;
}

void AsioTcp::keepTopics(Subscriptions& dropped) {
  // A new connection: the topics an earlier one left are asked for again at
  // the next login, each under its chanel, unless this controller's table
  // lacks one of their names.
  std::lock_guard<tcp::Mutex> rl(registry_mutex_);
  for (Topics* topics : {&input_topics_, &output_topics_}) {
    const bool to_server = topics == &input_topics_;
    const auto& map = to_server ? input_map_ : output_map_;
    std::vector<int> refused;
    for (auto& t : *topics) {
      const std::string* missing = missingName(t.second.recipe.segments, map);
      if (missing == nullptr) {
        t.second.kept = true;
        t.second.requested = false;
        continue;
      }
      TCP_RECORD(kLogFile, log_, 1)
          << "RTDE kept topic of chanel " << t.first << " dropped: Cannot find " << *missing
          << " in input/output map";
      refused.push_back(t.first);
    }
    for (const int chanel : refused) {
      auto subscription = dropTopicLocked(to_server, chanel);
      if (subscription) dropped.emplace(chanel, std::move(subscription));
    }
  }
}

std::shared_ptr<const SubscriberCallback> AsioTcp::dropTopicLocked(bool to_server, int chanel) {
  // Only topic chanels go back: 100 or a negative number handed out later
  // would make the controller read a topic's packets as requests.
  if (chanel >= 0 && chanel < kControlChanel)
    (to_server ? free_input_ : free_output_).insert(chanel);
  (to_server ? input_topics_ : output_topics_).erase(chanel);
  std::shared_ptr<const SubscriberCallback> subscription;
  if (!to_server) {
    auto it = subscriptions_.find(chanel);
    if (it != subscriptions_.end()) {
      subscription = std::move(it->second);
      subscriptions_.erase(it);
    }
    counts_.erase(chanel);
  }
  return subscription;
}

const RtdeRecipe* AsioTcp::nextDueLocked() const {
  // Inputs first, then outputs, each by chanel.
  for (const Topics* topics : {&input_topics_, &output_topics_}) {
    const RtdeRecipe* due = nullptr;
    for (const auto& t : *topics) {
      if (!t.second.requested && (!due || t.first < due->chanel)) due = &t.second.recipe;
    }
    if (due) return due;
  }
  return nullptr;
}

int AsioTcp::requestKeptTopics() {
  // One deadline for every request: a controller that stops reading holds
  // the login for one send time-out, not one per topic.
  const Clock::time_point deadline = sendDeadline();
  const std::shared_ptr<Conn> conn = currentConn();
  for (;;) {
    // The transport lock per request, as setTopic holds it: a topic set
    // meanwhile is asked for once, by whichever comes first.
    std::lock_guard<tcp::RecursiveMutex> lock(mutex_);
    // Ended meanwhile (disconnect, the destruction): nothing more is asked,
    // and what was kept is gone with it.
    if (endedByUs(conn)) return -1;
    RtdeRecipe recipe;
    {
      std::lock_guard<tcp::Mutex> rl(registry_mutex_);
      const RtdeRecipe* due = nextDueLocked();
      if (!due) return 0;
      recipe = *due;
    }
    if (publishUntil(
            kControlChanel, [&recipe](OutputBuilder& b) { b.push(recipe); }, deadline, conn) != 0) {
      if (endedByUs(conn)) return -1;
      std::lock_guard<tcp::Mutex> rl(registry_mutex_);
      int left = 0;
      for (const Topics* topics : {&input_topics_, &output_topics_}) {
        for (const auto& t : *topics) left += t.second.requested ? 0 : 1;
      }
      return left;
    }
    markRequested(recipe);
  }
}

void AsioTcp::markRequested(const RtdeRecipe& recipe) {
  std::lock_guard<tcp::Mutex> rl(registry_mutex_);
  Topics& topics = recipe.to_server ? input_topics_ : output_topics_;
  auto it = topics.find(recipe.chanel);
  // Unless it was removed or set anew meanwhile.
  if (it != topics.end() && sameRequest(it->second.recipe, recipe)) it->second.requested = true;
}

int AsioTcp::setTopic(bool to_server, const std::vector<std::string>& names, double frequency,
                      int chanel) {
  Use use(slot_);
  if (!hasConnected()) {
    TCP_RECORD(kLogFile, log_, 1) << "setTopic: RTDE client has not connected";
    return -1;
  }
  if (!worker_.logined()) {
    TCP_RECORD(kLogFile, log_, 1) << "setTopic: RTDE client has not logined";
    return -1;
  }
  const std::shared_ptr<Conn> conn = currentConn();
  std::lock_guard<tcp::RecursiveMutex> lock(mutex_);
  if (!checkRecipe(names, to_server ? input_map_ : output_map_)) {
    TCP_RECORD(kLogFile, log_, 1) << "Check recipe FAILED";
    return -1;
  }
  RtdeRecipe recipe{to_server, -1, frequency, 0, names};
  bool ask = true;
  {
    std::lock_guard<tcp::Mutex> rl(registry_mutex_);
    auto& free = to_server ? free_input_ : free_output_;
    Topics& topics = to_server ? input_topics_ : output_topics_;
    // The program setting up again after a loss finds its own kept topic by
    // its names, on whatever chanel it wishes: it keeps that chanel and its
    // subscription, and is asked for only when it changed or was not asked
    // for on this connection yet, so its packets never come twice.
    const auto kept = findKeptLocked(topics, names, chanel);
    if (kept != topics.end()) {
      Topic& topic = kept->second;
      recipe.chanel = kept->first;
      ask = !topic.requested || !sameRequest(topic.recipe, recipe);
      topic = Topic{recipe, /*kept=*/false, /*requested=*/!ask};
    } else if (!free.empty()) {
      // Any other topic takes a free chanel: never one a kept topic holds.
      recipe.chanel = free.count(chanel) ? chanel : *free.begin();
      free.erase(recipe.chanel);
      topics[recipe.chanel] = Topic{recipe, /*kept=*/false, /*requested=*/false};
    }
  }
  if (recipe.chanel < 0) {
    TCP_RECORD(kLogFile, log_, 1) << (to_server ? "setTopic: Run out of input chanels."
                                                : "setTopic: Run out of Output chanels.");
    return -2;
  }
  if (!ask) return recipe.chanel;
  // The registry lock is released: the "rtde" thread needs it for every
  // packet while publish waits for the send.
  if (publishUntil(
          kControlChanel, [&recipe](OutputBuilder& b) { b.push(recipe); }, sendDeadline(), conn) !=
      0)
    return -1;
  markRequested(recipe);
  return recipe.chanel;
}

AsioTcp::Topics::iterator AsioTcp::findKeptLocked(Topics& topics,
                                                  const std::vector<std::string>& names,
                                                  int chanel) {
  auto found = topics.end();
  for (auto it = topics.begin(); it != topics.end(); ++it) {
    if (!it->second.kept || it->second.recipe.segments != names) continue;
    // The wished-for chanel first, else the lowest: two kept copies of the
    // same names are found one by one.
    if (it->first == chanel) return it;
    if (found == topics.end() || it->first < found->first) found = it;
  }
  return found;
}

int AsioTcp::removeTopic(bool to_server, int chanel) {
  Use use(slot_);
  if (!hasConnected()) {
    TCP_RECORD(kLogFile, log_, 1) << "RTDE client has not connected";
    return 1;
  }
  if (!worker_.logined()) {
    TCP_RECORD(kLogFile, log_, 1) << "RTDE client has not logined";
    return 1;
  }
  const RtdeRecipe recipe{to_server, chanel, 0.0, 0, {}};
  std::shared_ptr<const SubscriberCallback> dropped;
  {
    std::lock_guard<tcp::Mutex> rl(registry_mutex_);
    // Packets of a chanel this client had may still be on the way.
    if (!to_server && (subscriptions_.count(chanel) || output_topics_.count(chanel)))
      withdraw(chanel, Clock::now());
    dropped = dropTopicLocked(to_server, chanel);
  }
  publish(kControlChanel, [&recipe](OutputBuilder& b) { b.push(recipe); });
  return 0;
}

void AsioTcp::withdraw(int chanel, Clock::time_point now) {
  // Bounded by the chanels given up within the grace: the expired go first.
  const std::chrono::milliseconds grace(withdrawn_grace_ms_.load());
  for (auto it = withdrawn_.begin(); it != withdrawn_.end();) {
    it = now - it->second >= grace ? withdrawn_.erase(it) : std::next(it);
  }
  withdrawn_[chanel] = now;
}

bool AsioTcp::withdrawn(int chanel, Clock::time_point now) const {
  auto it = withdrawn_.find(chanel);
  return it != withdrawn_.end() &&
         now - it->second < std::chrono::milliseconds(withdrawn_grace_ms_.load());
}

void AsioTcp::armKeepAlive() {
  keepalive_timer_.expires_after(kKeepAlivePeriod);
  keepalive_timer_.async_wait([this](const asio::error_code& ec) { timeout(ec); });
}

void AsioTcp::armWatchdog() {
  watchdog_timer_.expires_after(kWatchdogPeriod);
  watchdog_timer_.async_wait([this](const asio::error_code& ec) { watchdog(ec); });
}

void AsioTcp::timeout(const asio::error_code& /*ec*/) {
  int silence = silence_;
  const bool due = keepAliveDue(silence);
  silence_ = silence;
  const std::shared_ptr<Conn> conn = due ? currentConn() : nullptr;
  // Never waits on the "rtde" thread: a writer holding the lock is writing,
  // and a connection still owing the rest of a frame gets no ping between.
  std::unique_lock<RecursiveTimedMutex> lock(write_mutex_, std::defer_lock);
  if (conn && lock.try_lock() && conn->pending.empty()) {
    std::size_t written = 0;
    const asio::error_code ec =
        writeSome(*conn, kKeepAlive.data(), kKeepAlive.size(), Clock::now(), written);
    if (ec == asio::error::would_block && written > 0)
      conn->pending.assign(kKeepAlive.begin() + static_cast<std::ptrdiff_t>(written),
                           kKeepAlive.end());
    const bool pending = !conn->pending.empty();
    lock.unlock();
    if (ec && ec != asio::error::would_block) {
      writeFailed(conn, ec);
    } else if (pending) {
      armFlush(conn);
    }
  }
  armKeepAlive();
}

void AsioTcp::watchdog(const asio::error_code& /*ec*/) {
  std::vector<std::string> warnings;
  {
    std::lock_guard<tcp::Mutex> lock(registry_mutex_);
    for (auto& entry : counts_) {
      auto it = output_topics_.find(entry.first);
      std::string w = watchdogWarning(entry.first, entry.second,
                                      it == output_topics_.end() ? nullptr : &it->second.recipe);
      if (!w.empty()) warnings.push_back(std::move(w));
      entry.second = 0;
    }
  }
  for (const auto& w : warnings) TCP_RECORD(kLogFile, log_, 2) << w;
  armWatchdog();
}

}  // namespace rtde
}  // namespace vorn_sdk
}  // namespace kesh
