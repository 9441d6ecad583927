#pragma once

// The threads of the real-time and script clients, known for a program's
// exit. A client thread still running when the process exits goes on using
// the library's static objects (asio's error categories, among others) while
// exit destroys them. A program whose clients may outlive its last statement
// (the Python module: a reference cycle keeps a client alive to the end)
// stops them with stopAll() before static destruction begins. Nothing else
// calls stopAll(), so programs that do not see no change.
//
// start() makes the thread itself and keeps it, so stopAll() can join it (a
// thread that ended but was never joined is a leak, and its last steps may
// still touch the statics); the owner ends it with join().

#include <chrono>
#include <functional>

namespace kesh {
namespace vorn_sdk {
namespace client_threads {

// Starts a thread that runs `body`, noted under `key` (the owning object)
// with `stop`, which asks that thread to end soon. The thread leaves by
// itself when body returns or is unwound. `stop` runs with the registry
// locked: it must not wait for the thread nor call into this registry, and
// it must stay valid until join(key). Exactly one of the owner's join(key)
// and stopAll() joins the thread. Thread-safe; throws std::system_error when
// no thread can be started (nothing is noted then) and std::bad_alloc.
void start(const void* key, std::function<void()> stop, std::function<void()> body);

// The owner's end of a thread begun by start(key, ...): returns once the
// thread has ended (joined here or by stopAll()) and forgets key. Called on
// that thread itself it waits for nothing: the thread is detached and ends
// on its own. Call it before the state that `stop` uses is destroyed.
// Thread-safe; no throw.
void join(const void* key) noexcept;

// Stops every noted thread, waits until all have left and joins them, all
// within `limit`: a stop that blocks (behind a client call
// that holds the client's lock) holds up nobody beyond it. Returns whether
// every thread left and was joined. Only for the end
// of the process: the clients stay but their threads are gone (calls fail as
// without a connection). Thread-safe; no throw.
bool stopAll(std::chrono::milliseconds limit) noexcept;

}  // namespace client_threads
}  // namespace vorn_sdk
}  // namespace kesh
