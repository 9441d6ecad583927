#pragma once

// How the channels that read on their own thread (real-time, script) read a
// link and lose it. One read in flight per link (the flag and the buffer are
// the link's, under the slot's lock); the token tells a stale completion;
// one table of outcomes:
//   bytes                       -> the channel; then the next read
//   an error that may pass      -> recorded and read again, a few times
//   end of stream, other error  -> the link dropped as lost, one Error record
//   a stale completion, one of
//   a link already ended        -> one Debug record, nothing else
// Every loss, found by a read, a write, the channel's own check of what it
// read or the probe, goes the same way: the link dropped as lost and ended
// as the slot's policy says (Slot::endLocked), its topics and subscriptions
// staying with the channel, the login cleared, the polling round ended;
// never a "disconnected" record, which is for the user's own disconnect.
// A link this client ended (disconnect, a new connect, the destruction) is
// no loss.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <asio/buffer.hpp>
#include <asio/error.hpp>
#include <asio/error_code.hpp>

#include "src/tcp/channel_worker.h"
#include "src/tcp/connection.h"
#include "src/tcp/held.h"
#include "src/tcp/log_slot.h"
#include "src/tcp/slot.h"
#include "src/tcp/socket_options.h"

namespace kesh {
namespace vorn_sdk {
namespace tcp {

// Whether a read error may pass (the stream goes on): a signal, a full
// buffer, a shortage of memory. Anything else (a reset, the end of the
// stream, a time-out) ends the stream for good.
inline bool readErrorMayPass(const asio::error_code& ec) noexcept {
  return ec == asio::error::interrupted || ec == asio::error::try_again ||
         ec == asio::error::would_block || ec == asio::error::no_buffer_space ||
         ec == asio::error::no_memory;
}

// Link derives from SocketLink.
template <class Link>
class LinkReader {
 public:
  using Ptr = std::shared_ptr<Link>;

  struct Options {
    const char* file = "";            // the channel's header, in its records
    std::size_t buffer_bytes = 1024;  // each read takes at most this many bytes
    // Reads again after an error that may pass, this many times in a row.
    int retries = 0;
    // Reads taken straight from the socket after bytes arrived, before the
    // next read goes back to the event loop (which costs a wait of its own).
    int burst = 0;
    const char* failed = "";         // "... recv package failed: " + the error
    const char* not_connected = "";  // a stale completion that brought bytes
    const char* retries_used = "";   // once the retries are used up
  };
  struct Channel {
    // Bytes of `link` (the current one, or one lost after it read them).
    // False stops reading it (the channel dropped it).
    std::function<bool(const Ptr& link, const char* data, std::size_t n)> bytes;
    // A read error that may pass, before the read is made again.
    std::function<void(const Ptr& link, const char* data, std::size_t n)> retrying;
    // After a read, a write or the probe dropped a link as lost, before the
    // loss's record; issued once the thread holds no client lock (Held).
    std::function<void()> lost;
  };

  LinkReader(Slot<Link>& slot, ChannelWorker& worker, const LogSlot& log, Options options,
             Channel channel)
      : slot_(slot), worker_(worker), log_(log), options_(options), channel_(std::move(channel)) {}
  LinkReader(const LinkReader&) = delete;
  LinkReader& operator=(const LinkReader&) = delete;

  // Starts the read of `link` unless one is in flight, it is not open or it
  // is not the current link: false then. Its completion runs on the thread
  // that polls the event loop. Thread-safe.
  bool start(const Ptr& link) {
    if (!link) return false;
    std::lock_guard<Mutex> lock(slot_.mutex());
    if (link->reading || !link->isOpen() || slot_.currentLocked() != link) return false;
    link->reading = true;
    if (link->read_buffer.size() != options_.buffer_bytes)
      link->read_buffer.assign(options_.buffer_bytes, 0);
    asio::error_code ignored;
    setIntOption(link->socket, IPPROTO_TCP, TCP_QUICKACK, 1, ignored);
    link->socket.async_read_some(
        asio::buffer(link->read_buffer),
        [this, link](const asio::error_code& ec, std::size_t n) { completed(link, ec, n); });
    return true;
  }

  // A read of `link` completed: the table above. Returns 0, or -1 for a
  // failed read. On the polling thread (or a test's, while nobody polls).
  int completed(const Ptr& link, const asio::error_code& ec, std::size_t n) {
    if (!worker_.running()) return 0;  // being destroyed
    bool current;
    bool ended;
    bool connected;
    {
      std::lock_guard<Mutex> lock(slot_.mutex());
      // A lost link keeps its token until the next connect: bytes it read
      // before the loss was seen still count.
      current = link->token != 0 && link->token == slot_.token();
      ended = link->ended;
      connected = slot_.connected();
      // The buffer of the current link stays this read's until what it holds
      // is taken (doneReading): a start() from another thread meanwhile must
      // not read into it.
      if (!current) link->reading = false;
    }
    if (!current || ended) {
      // Bytes a lost link read before its loss was seen still count.
      const bool last_bytes = current && !ec && n > 0;
      if (last_bytes) channel_.bytes(link, link->read_buffer.data(), n);
      if (current) doneReading(link);
      if (last_bytes) return 0;
      // A read of a link this client ended or replaced, or one whose loss
      // was found and recorded already: no failure of its own.
      TCP_RECORD(options_.file, log_, 4)
          << (ec && connected ? std::string(options_.failed) + ec.message()
                              : std::string(options_.not_connected));
      return 0;
    }
    if (!ec) {
      link->read_failures = 0;
      const bool more = n == 0 || channel_.bytes(link, link->read_buffer.data(), n);
      doneReading(link);
      if (more) readOn(link);
      return 0;
    }
    if (readErrorMayPass(ec)) {
      TCP_RECORD(options_.file, log_, 1) << options_.failed << ec.message();
      if (channel_.retrying) channel_.retrying(link, link->read_buffer.data(), n);
      doneReading(link);
      if (++link->read_failures <= options_.retries) {
        start(link);
        return -1;
      }
      if (!lose(link)) return -1;
      if (options_.retries > 0) TCP_RECORD(options_.file, log_, 1) << options_.retries_used;
    } else {
      doneReading(link);
      // Dropped first, and the channel told, so whoever reads the record
      // finds the loss complete.
      if (!lose(link)) return -1;
      TCP_RECORD(options_.file, log_, 1) << options_.failed << ec.message();
    }
    return -1;
  }

  // Drops `link` as lost when it is still the current link: its socket
  // closed (or shut down), the login cleared, the polling round ended, the
  // channel's `lost` told. True when it was; the caller writes the record
  // naming the cause. Thread-safe.
  bool lose(const Ptr& link) {
    {
      std::lock_guard<Mutex> lock(slot_.mutex());
      // Ended already: by this client (the destruction shuts the current
      // link down), or lost and told.
      if (!link || slot_.currentLocked() != link || link->ended) return false;
      slot_.endLocked(slot_.dropLocked(Ending::lost));
    }
    lost();
    tellLost();
    return true;
  }

  // Probe-and-drop (Slot::probe), the loss going the same way, the
  // channel's `lost` included. `why` tells what ended it.
  bool probe(asio::error_code* why = nullptr) {
    Ptr dropped;
    if (slot_.probe(dropped, why)) return true;
    if (dropped) {
      lost();
      tellLost();
    }
    return false;
  }

  // The user's own end of the current link (Slot::endOwn), the other half of
  // every channel's disconnect() beside the loss: the login cleared and the
  // polling round ended when it was live. `ended` and `ec` as endOwn.
  Ptr end(bool& ended, asio::error_code& ec) {
    Ptr dropped = slot_.endOwn(ended, ec);
    if (ended) lost();
    return dropped;
  }

  // The texts of a channel's login.
  struct LoginTexts {
    const char* failed;     // "... login FAILED: " + why
    const char* done;       // once the thread acknowledged
    const char* timed_out;  // + the microseconds waited + "us"
  };
  // A channel's login: the probe (a connection the controller closed before
  // is said; before any connect nothing is), the gate opened and the
  // thread's acknowledgement awaited at most `limit`. True once
  // acknowledged; a wait the destruction ended is the user's own (Debug),
  // a time-out an Error. Thread-safe.
  bool login(std::chrono::microseconds limit, const LoginTexts& texts) {
    asio::error_code why;
    if (!probe(&why)) {
      if (why) TCP_RECORD(options_.file, log_, 1) << texts.failed << why.message();
      return false;
    }
    std::chrono::microseconds waited{};
    if (worker_.login(limit, waited)) {
      TCP_RECORD(options_.file, log_, 3) << texts.done;
      return true;
    }
    if (!worker_.running()) {
      TCP_RECORD(options_.file, log_, 4)
          << texts.failed << asio::error_code(asio::error::operation_aborted).message();
      return false;
    }
    TCP_RECORD(options_.file, log_, 1) << texts.timed_out << waited.count() << "us";
    return false;
  }

 private:
  void doneReading(const Ptr& link) {
    std::lock_guard<Mutex> lock(slot_.mutex());
    link->reading = false;
  }
  void lost() {
    worker_.clearLogined();
    worker_.requestPause();
  }
  void tellLost() {
    if (channel_.lost) Held::after(channel_.lost);
  }

  // Takes what the socket already holds, then arms the next read. A bounded
  // burst, so timers and pause requests still get their turn under a steady
  // stream.
  void readOn(const Ptr& link) {
    for (int i = 0; i < options_.burst; ++i) {
      if (!worker_.logined() || worker_.pauseRequested()) break;
      std::size_t got = 0;
      asio::error_code ec;
      {
        std::lock_guard<Mutex> lock(slot_.mutex());
        if (link->reading || !link->isOpen() || slot_.currentLocked() != link) return;
        asio::error_code ignored;
        setIntOption(link->socket, IPPROTO_TCP, TCP_QUICKACK, 1, ignored);
        ec = receive(link->socket.native_handle(), link->read_buffer.data(),
                     link->read_buffer.size(), got);
        // The buffer is this burst's until its bytes are taken.
        if (!ec) link->reading = true;
      }
      if (ec == asio::error::would_block) break;
      if (ec) {
        completed(link, ec, 0);  // the end of the stream included
        return;
      }
      const bool more = channel_.bytes(link, link->read_buffer.data(), got);
      {
        std::lock_guard<Mutex> lock(slot_.mutex());
        link->reading = false;
      }
      if (!more) return;
    }
    start(link);
  }

  Slot<Link>& slot_;
  ChannelWorker& worker_;
  const LogSlot& log_;
  const Options options_;
  const Channel channel_;
};

}  // namespace tcp
}  // namespace vorn_sdk
}  // namespace kesh
