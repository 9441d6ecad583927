#pragma once

// The threads of the real-time and script clients, known for a program's
// exit. A client thread still running when the process exits goes on using
// the library's static objects (asio's error categories, among others) while
// exit destroys them. A program whose clients may outlive its last statement
// (the Python module: a reference cycle keeps a client alive to the end)
// stops them with stopAll() before static destruction begins. Nothing else
// calls stopAll(), so programs that do not see no change.

#include <chrono>
#include <functional>

namespace kesh {
namespace vorn_sdk {
namespace client_threads {

// Notes a client thread about to start, under the key of the object it runs
// for; `stop` asks that thread to end soon. `stop` runs with the registry
// locked: it must not wait for the thread nor call enter/leave, and it must
// stay valid until leave(). Thread-safe; throws std::bad_alloc.
void enter(const void* key, std::function<void()> stop);

// Called by the thread itself as its last use of the library, also by a
// thread that never started (its starter calls it). Thread-safe; no throw.
void leave(const void* key) noexcept;

// Leaves when destroyed, at the end of the thread's function: also when the
// thread is unwound (the Python interpreter stops threads that way).
struct Leaving {
  const void* key;
  ~Leaving() { leave(key); }
};

// Stops every noted thread and waits until all have left, at most `limit`
// (a stop itself first waits for a client call in progress to release the
// client's lock, within that call's own time-out). Returns whether they all
// left. Only for the end of the process: the clients stay but their threads
// are gone (calls fail as without a connection). Thread-safe; no throw.
bool stopAll(std::chrono::milliseconds limit) noexcept;

}  // namespace client_threads
}  // namespace vorn_sdk
}  // namespace kesh
