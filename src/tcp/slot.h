#pragma once

// One connection slot per channel: the link (socket) of the current
// connection and its state, one way to cut a connect short, probe-and-drop,
// and the token that tells a stale completion from the current connection's.
// Every public call that uses the channel counts from its start (Use): the
// owner's end (stop) cuts each short and waits for it to leave, so nothing
// it uses is freed under it. A connect call (Call, run by connectCall) also
// takes the connect turn: a cut (disconnect, the destruction) ends every
// connect that began before it, whether it waits for its turn, connects, or
// runs a handshake on the link it published (Hold).
// Each channel gives a small policy (its socket options; a blocking or a
// cancellable connect; what ending a link does to its descriptor) and
// derives its connection type from one of the links below; it keeps its
// protocol, its reads and its writes.
//
// The slot's lock is the channel's socket lock: every call on a published
// link's socket object is made under it (a link not yet published belongs
// to the thread that connects it), and nothing waits under it. It is a leaf.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <asio/error_code.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include "src/tcp/connection.h"
#include "src/tcp/held.h"
#include "src/tcp/log_slot.h"

namespace kesh {
namespace vorn_sdk {
namespace tcp {

enum class SlotState { none, connecting, connected, lost, closing };

// Which connection a completion, a write or a connect belongs to: every
// connect takes a new one.
using Token = std::uint64_t;

// How a connect waits for the handshake. blocking: in the kernel (a peer
// that accepts and resets at once still gives a connection); a cut shuts the
// socket down. cancellable: in poll beside a wake-up descriptor that a cut
// writes; the channel's further waits (a table to read) are cut the same way.
enum class ConnectMode { blocking, cancellable };

// What ending a link (a loss, the user's disconnect, a new connect) does to
// its descriptor, and so which lock covers its use. close: every use of the
// descriptor is made under the slot's lock, or by the one thread that holds
// the channel's request lock (JSON-RPC), so the ender closes it at once.
// shut: a blocking call uses the descriptor outside every lock (the script
// channel's send): the ender shuts it down, which ends that call at once and
// keeps the number valid, and the link's last holder closes it.
// The owner's end (shutAll) only shuts the current link down, whatever the
// policy: a call still on it leaves first; the slot closes it last.
enum class LinkEnd { close, shut };

struct SlotPolicy {
  ChannelOptions options;
  ConnectMode connect = ConnectMode::blocking;
  LinkEnd end = LinkEnd::close;
};

// Who ended a connection: this client's own call (disconnect, a new connect,
// the destruction), or the peer or the network.
enum class Ending { own, lost };

// What every link carries, under the slot's lock.
struct LinkState {
  Token token = 0;
  bool ended = false;
  Ending ending = Ending::lost;
  // Ended by this client's own call: what its reads leave on the way is no
  // failure.
  bool endedByUs() const { return ended && ending == Ending::own; }
};

// A link whose socket lives on the channel's event loop (real-time, script).
class SocketLink : public LinkState {
 public:
  explicit SocketLink(asio::io_context& io) : socket(io) {}
  asio::ip::tcp::socket socket;
  // Its read (LinkReader): one in flight, into its own buffer, both under
  // the slot's lock; the failures in a row, on the polling thread only.
  bool reading = false;
  std::vector<char> read_buffer;
  int read_failures = 0;

  void open(const ChannelOptions& options) { openSocket(socket, options); }
  int fd() { return socket.is_open() ? socket.native_handle() : -1; }
  bool isOpen() const { return socket.is_open(); }
  // Cancels the socket's operations and shuts the stream down: a blocking
  // call on it elsewhere ends at once, the descriptor stays valid.
  asio::error_code shut() noexcept;
  asio::error_code close() noexcept;
};

// A link without an event loop (JSON-RPC): a plain descriptor, closed once.
class DescriptorLink : public LinkState {
 public:
  void open(const ChannelOptions& options) { descriptor_.reset(openDescriptor(options)); }
  int fd() const { return descriptor_.get(); }
  bool isOpen() const { return descriptor_.get() >= 0; }
  asio::error_code shut() noexcept;
  asio::error_code close() noexcept { return descriptor_.close(); }

 private:
  Descriptor descriptor_{-1};
};

// The part of a slot that does not depend on the link type.
class SlotCore {
 public:
  // Throws std::system_error when a cancellable slot's wake-up descriptor
  // cannot be made.
  explicit SlotCore(ConnectMode mode);
  ~SlotCore();
  SlotCore(const SlotCore&) = delete;
  SlotCore& operator=(const SlotCore&) = delete;

  // One public call that uses the channel (a send, a publish, a login, a
  // topic call, a connect), counted from its start to its end: the owner's
  // stop() waits for it to leave. The owner's end comes first (shutAll and
  // the channel's own wake-ups: its sockets shut down, its waits woken), so
  // the call leaves at once unless it runs the user's own code (a builder,
  // a writer, a log handler), which it may finish. A call must begin before
  // the destruction does. Not thread-safe itself: one per call and thread.
  class Use {
   public:
    explicit Use(SlotCore& slot);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    // Whether the owner's end came: the call fails (-1) instead of going on.
    bool stopped() const { return slot_.stopped_; }

   protected:
    SlotCore& slot_;
  };

  // What a connect call found when it asked for its turn.
  enum class Turn {
    taken,
    cut,  // disconnect() or the destruction came first
    // Started inside this thread's own connect: one that holds the turn, or
    // a connect already started from another connect's records.
    reentered,
  };

  // One connect call, from its start to its end: a Use that also takes the
  // connect turn. It notes the cuts when it begins, so a cut while it waits
  // for its turn, connects or runs its handshake ends it. Not thread-safe
  // itself: one call belongs to one thread.
  class Call : public Use {
   public:
    explicit Call(SlotCore& slot);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    // Waits for the turn (one call at a time holds it, so a second connect
    // waits for the first and then finds its connection). Without the turn
    // when this call is cut short meanwhile or already was; at once when
    // this thread holds the turn itself (it would wait for itself), and
    // when this call is the third connect of the slot nested on this thread
    // (a log handler may connect again from a connect's records once, not
    // from that connect's records in turn: no handler recurses).
    Turn takeTurn();
    // Gives the turn back before the call ends, and issues what waited for
    // it (Held). No-op without the turn.
    void giveBackTurn();
    // Whether disconnect() or the destruction came since this call began.
    bool cutShort() const { return slot_.cutSince(noted_); }

   private:
    unsigned noted_ = 0;
    bool turn_ = false;  // this thread's only
    const Call* outer_;  // the connect call this one runs inside, on this thread
  };

  // One connect call, the one skeleton of every channel's connect: counted,
  // one at a time. The turn counts as a client lock (Held), so the records
  // the connect writes reach the handler once it gives the turn back, and a
  // log handler may connect again (once: see takeTurn).
  // `run(call)` runs with the turn and returns the result; a connect cut
  // short before it had the turn returns `cut(call)` (its Debug record and
  // the channel's failure result). A connect started inside this thread's
  // own connect (takeTurn: reentered) returns `refused` at once, without a
  // record, so a handler that reconnects on every failure cannot recurse.
  // Throws what run throws (the records still issued).
  template <typename Run, typename Cut>
  int connectCall(int refused, Run&& run, Cut&& cut) {
    Call call(*this);
    switch (call.takeTurn()) {
      case Turn::reentered:
        return refused;
      case Turn::cut:
        return cut(call);
      case Turn::taken:
        break;
    }
    const int result = run(call);
    call.giveBackTurn();
    return result;
  }

  SlotState state() const { return state_; }
  bool connected() const { return state_ == SlotState::connected; }
  // Whether the owner's end came (shutAll or stop).
  bool stopped() const { return stopped_; }
  // The socket lock.
  Mutex& mutex() const { return mutex_; }
  // Whether a connect call is in progress (a cut now ends it), and how many.
  bool connecting() const { return connectCalls() > 0; }
  int connectCalls() const;
  // The public calls in progress (connects included).
  int calls() const;
  // The owner's end: every call in progress and every later one is cut
  // short (see Use). Then waits for those in progress to leave: a cut call
  // leaves at once, so only the user's code it runs on its way out (a
  // builder, a writer, a log handler) delays this. Must not run inside one
  // of the slot's own calls on this thread.
  void stop();
  // Cuts every connect call in progress short. Thread-safe; never waits.
  void cut();

 protected:
  // Under mutex_. The link a connect works on: a cut shuts its socket down
  // (blocking mode) and marks it ended by us, until released (the connect
  // published it and needs nothing more, or the link was taken out).
  void holdLocked(LinkState* link, int fd);
  void releaseLocked(const LinkState* link);
  void cutLocked();
  bool cutSince(unsigned noted) const { return cuts_ != noted || stopped_; }
  // Without mutex_.
  asio::error_code connectFd(int fd, const asio::ip::tcp::endpoint& endpoint, const Call& call);
  asio::error_code waitFd(int fd, short events, const Clock::time_point* deadline,
                          const Call& call);

  const ConnectMode mode_;
  mutable Mutex mutex_;
  std::atomic<SlotState> state_{SlotState::none};
  Token next_token_ = 0;  // under mutex_
  std::atomic<bool> stopped_{false};

 private:
  int held_fd_ = -1;                // under mutex_
  LinkState* held_link_ = nullptr;  // under mutex_
  int wake_fd_ = -1;
  std::atomic<unsigned> cuts_{0};
  // The calls in progress and the turn; a leaf below mutex_.
  mutable std::mutex calls_mutex_;
  std::condition_variable calls_changed_;
  int calls_ = 0;            // under calls_mutex_: every Use
  int connects_ = 0;         // under calls_mutex_: the Calls among them
  bool turn_taken_ = false;  // under calls_mutex_
};

// The slot over the channel's link type (derived from SocketLink or
// DescriptorLink).
template <class Link>
class Slot : public SlotCore {
 public:
  using Ptr = std::shared_ptr<Link>;

  explicit Slot(const SlotPolicy& policy) : SlotCore(policy.connect), policy_(policy) {}

  // The current link; null when none.
  Ptr current() const {
    std::lock_guard<Mutex> lock(mutex_);
    return current_;
  }
  // The same under mutex().
  const Ptr& currentLocked() const { return current_; }
  // Whether a link is held and open: a polling round ends when not.
  bool linkOpen() const {
    std::lock_guard<Mutex> lock(mutex_);
    return current_ && current_->isOpen();
  }
  bool isCurrent(const Link* link) const {
    std::lock_guard<Mutex> lock(mutex_);
    return link != nullptr && current_.get() == link;
  }
  // The token of the current link, or of the last one when it was lost; 0
  // after our own end.
  Token token() const { return token_; }

  // One connect of `call` (which holds the turn): the constructor opens
  // `fresh` with the policy's options (throws as openSocket) and takes the
  // slot's previous link out, ended by us (`replaced`, for the channel to
  // close or release). The link is published only by commit(); a connect
  // cut short fails with operation_aborted. The attempt ends with this
  // object.
  class Attempt {
   public:
    Attempt(Slot& slot, const Call& call, Ptr fresh, Ptr& replaced)
        : slot_(slot), call_(call), link_(std::move(fresh)) {
      link_->open(slot_.policy_.options);
      std::lock_guard<Mutex> lock(slot_.mutex_);
      replaced = slot_.takeLocked(Ending::own, SlotState::connecting);
      link_->token = ++slot_.next_token_;
      slot_.holdLocked(link_.get(), link_->fd());
    }
    ~Attempt() {
      std::lock_guard<Mutex> lock(slot_.mutex_);
      slot_.releaseLocked(link_.get());
      if (!committed_ && slot_.state_ == SlotState::connecting) slot_.state_ = SlotState::none;
    }
    Attempt(const Attempt&) = delete;
    Attempt& operator=(const Attempt&) = delete;

    Link& link() { return *link_; }
    const Ptr& linkPtr() const { return link_; }
    bool cutShort() const { return call_.cutShort(); }
    asio::error_code connect(const asio::ip::tcp::endpoint& endpoint) {
      asio::error_code ec = slot_.connectFd(link_->fd(), endpoint, call_);
      // Once cut, whatever the connect returned (a blocking one fails with
      // an error of its own after the cut's shutdown) is the cut.
      if (cutShort()) ec = asio::error::operation_aborted;
      return ec;
    }
    // Waits for `events` on the link (until `deadline` when given); cut
    // short like the connect.
    asio::error_code wait(short events, const Clock::time_point* deadline) {
      return slot_.waitFd(link_->fd(), events, deadline, call_);
    }
    // Publishes the link: connected, or (`connected` false) kept open but
    // unusable until the next connect. False when the connect was cut short
    // meanwhile: the link is then closed and not published. `also` runs
    // under the lock when the link is published.
    template <typename Also>
    bool commit(bool connected, Also&& also) {
      std::lock_guard<Mutex> lock(slot_.mutex_);
      slot_.releaseLocked(link_.get());
      if (cutShort()) {
        link_->close();
        return false;
      }
      slot_.current_ = link_;
      slot_.token_ = link_->token;
      slot_.state_ = connected ? SlotState::connected : SlotState::lost;
      committed_ = true;
      also();
      return true;
    }
    bool commit(bool connected) {
      return commit(connected, [] {});
    }

   private:
    Slot& slot_;
    const Call& call_;
    Ptr link_;
    bool committed_ = false;
  };

  // The current connection, held by `call` for a handshake that follows its
  // connect: a cut ends the handshake's waits on it at once (its socket is
  // shut down and it counts as ended by us). link() is null when there is
  // no connected link or the call was cut short already.
  class Hold {
   public:
    Hold(Slot& slot, const Call& call) : slot_(slot) {
      std::lock_guard<Mutex> lock(slot_.mutex_);
      if (call.cutShort() || slot_.state_ != SlotState::connected || !slot_.current_) return;
      link_ = slot_.current_;
      slot_.holdLocked(link_.get(), link_->fd());
    }
    ~Hold() {
      std::lock_guard<Mutex> lock(slot_.mutex_);
      slot_.releaseLocked(link_.get());
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    const Ptr& link() const { return link_; }

   private:
    Slot& slot_;
    Ptr link_;
  };

  // The current link while it is connected and not ended (a cut of its
  // connect's handshake ends it); null otherwise.
  Ptr live() const {
    std::lock_guard<Mutex> lock(mutex_);
    return state_ == SlotState::connected && current_ && !current_->ended ? current_ : nullptr;
  }
  // Runs `f` under the slot's lock.
  template <typename F>
  void withLocked(F&& f) {
    std::lock_guard<Mutex> lock(mutex_);
    f();
  }
  // Takes `link` out as drop() does when it is still the current link; null
  // otherwise.
  Ptr dropIf(const Ptr& link, Ending ending) {
    std::lock_guard<Mutex> lock(mutex_);
    return link && current_ == link ? dropLocked(ending) : nullptr;
  }
  // Whether `link` was ended by this client's own call (a cut included).
  bool endedByUs(const Link& link) const {
    std::lock_guard<Mutex> lock(mutex_);
    return link.endedByUs();
  }

  // Takes the current link out, ended as `ending` (the state becomes none
  // for our own end, lost otherwise) and returns it for the channel to close
  // or release (outside its other locks when it holds callables).
  Ptr drop(Ending ending) {
    std::lock_guard<Mutex> lock(mutex_);
    return dropLocked(ending);
  }
  Ptr dropLocked(Ending ending) {
    return takeLocked(ending, ending == Ending::own ? SlotState::none : SlotState::lost);
  }

  // The user's own end of the current link (disconnect(); the destruction
  // after shutAll): taken out as ours (the state none) and, when it was
  // live or the slot closing, ended as the policy says, shut down first so
  // that a call waiting on its descriptor elsewhere ends at once. `ended`
  // tells whether it was ended here (a link a loss left, or none, is only
  // let go), `ec` the end's error. Returns the link, for the channel to
  // release outside its other locks.
  Ptr endOwn(bool& ended, asio::error_code& ec) {
    std::lock_guard<Mutex> lock(mutex_);
    ended = state_ == SlotState::connected || state_ == SlotState::closing;
    Ptr link = dropLocked(Ending::own);
    ended = ended && link;
    if (ended) {
      link->shut();
      ec = endLocked(link);
    }
    return link;
  }

  // Ends `link`, one taken out of the slot, as the policy says (LinkEnd):
  // closed; or shut down, and closed now only when the caller's is its last
  // reference. Returns the close's error (a shutdown: the cancel's). Under
  // mutex().
  asio::error_code endLocked(const Ptr& link) {
    if (!link) return {};
    if (policy_.end == LinkEnd::close || link.use_count() == 1) return link->close();
    return link->shut();
  }
  asio::error_code end(const Ptr& link) {
    std::lock_guard<Mutex> lock(mutex_);
    return endLocked(link);
  }

  // Probe-and-drop: true while the current link is connected and the peer
  // has not ended the stream (a look that takes no byte). Otherwise a link
  // found dead is dropped as lost and ended (endLocked), returned in `lost`
  // with what ended it in `why`; false.
  bool probe(Ptr& lost, asio::error_code* why = nullptr) {
    if (!connected()) return false;
    std::lock_guard<Mutex> lock(mutex_);
    if (state_ != SlotState::connected) return false;
    const asio::error_code ec = tcp::probe(current_ ? current_->fd() : -1);
    if (!ec) return true;
    if (why) *why = ec;
    lost = dropLocked(Ending::lost);
    endLocked(lost);
    return false;
  }

  // The owner's end: every call is cut short, now and later, and the
  // current link is shut down (a blocking call on it elsewhere ends at once;
  // the descriptor stays valid until the slot goes). The state becomes
  // closing for good.
  void shutAll() {
    std::lock_guard<Mutex> lock(mutex_);
    stopped_ = true;
    cutLocked();
    if (current_) {
      releaseLocked(current_.get());
      current_->ended = true;
      current_->ending = Ending::own;
      current_->shut();
    }
    state_ = SlotState::closing;
  }

 private:
  Ptr takeLocked(Ending ending, SlotState next) {
    Ptr taken = std::move(current_);
    current_.reset();
    if (taken) {
      // Its socket is the taker's to close now: a later cut must not touch
      // a descriptor number that may belong to another socket by then.
      releaseLocked(taken.get());
      taken->ended = true;
      taken->ending = ending;
    }
    // A lost connection keeps its token until the next connect commits: a
    // read that took its last bytes before the loss was seen still counts.
    if (ending == Ending::own) token_ = 0;
    if (state_ != SlotState::closing) state_ = next;
    return taken;
  }

  SlotPolicy policy_;
  Ptr current_;  // under mutex_
  std::atomic<Token> token_{0};
};

}  // namespace tcp
}  // namespace vorn_sdk
}  // namespace kesh
