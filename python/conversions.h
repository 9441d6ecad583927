#pragma once

// Conversions shared by every binding file of the module. Each binding file
// includes this header before any registration, so every translation unit
// sees the same type casters (a caster that differs between units would
// break the one-definition rule).
//
// Callables: the library's callback types get a caster of our own in place of
// pybind11's stock one, which casts `T&` arguments by copy (a copy of a
// reader or writer is useless, and the script writer cannot be copied).

#include <functional>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <string>
#include <utility>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "common_interface/logging.h"
#include "src/connector_rtde_tcp/rtde_packet.h"
#include "src/connector_script_tcp/script_writer.h"

namespace zudiro_py {
namespace py = pybind11;

// The call guard of the client methods: the library call runs with the
// interpreter lock released, so a client thread that needs the lock (a log
// record for a Python handler, a Python subscriber) while holding a client
// lock cannot deadlock against the Python caller waiting for that client
// lock. Argument and result conversions stay outside it, under the lock.
// Our own guard rather than pybind11's, so exit handling can take part.
class ReleaseGuard {
 public:
  ReleaseGuard() : state_(PyEval_SaveThread()) {}
  ~ReleaseGuard() { PyEval_RestoreThread(state_); }
  ReleaseGuard(const ReleaseGuard&) = delete;
  ReleaseGuard& operator=(const ReleaseGuard&) = delete;

 private:
  PyThreadState* state_;
};

using Unlocked = py::call_guard<ReleaseGuard>;

// The holder of a client with a thread of its own: destruction joins that
// thread, which may be waiting for the interpreter lock to run a Python
// callable (or to copy a Python log handler), so the lock is released while
// the destructor runs. A thread without the lock (the library dropping the
// last reference) has nothing to release.
template <class T>
std::shared_ptr<T> newClient() {
  return std::shared_ptr<T>(new T(), [](T* p) {
    if (PyGILState_Check()) {
      ReleaseGuard unlocked;
      delete p;
    } else {
      delete p;
    }
  });
}

// One strong reference to a Python callable. Copying, assigning and dropping
// it take the interpreter lock, whatever thread the library does it on.
class PyRef {
 public:
  explicit PyRef(py::handle h) : obj_(h) { obj_.inc_ref(); }  // caller holds the lock
  PyRef(const PyRef& o) : obj_(o.obj_) {
    py::gil_scoped_acquire gil;
    obj_.inc_ref();
  }
  PyRef& operator=(const PyRef& o) {
    if (this != &o) {
      py::gil_scoped_acquire gil;
      o.obj_.inc_ref();
      obj_.dec_ref();
      obj_ = o.obj_;
    }
    return *this;
  }
  ~PyRef() {
    py::gil_scoped_acquire gil;
    obj_.dec_ref();
  }
  py::handle get() const { return obj_; }

 private:
  py::handle obj_;
};

// Readers and writers handed to a callable are live only while it runs; the
// library frees or reuses them afterwards. Their bound methods check this set
// (guarded by the interpreter lock) before touching the object, so a kept
// reference raises instead of reading freed memory.
inline std::unordered_map<const void*, int>& liveArguments() {
  static std::unordered_map<const void*, int> live;
  return live;
}

template <typename T>
constexpr bool isBorrowed() {
  return std::is_same<std::decay_t<T>, kesh::vorn_sdk::InputParser>::value ||
         std::is_same<std::decay_t<T>, kesh::vorn_sdk::OutputBuilder>::value ||
         std::is_same<std::decay_t<T>, kesh::vorn_sdk::ScriptWriter>::value;
}

template <typename T>
void markLive(T& v, int delta) {  // caller holds the lock
  if constexpr (isBorrowed<T>()) {
    auto& live = liveArguments();
    if ((live[&v] += delta) <= 0) live.erase(&v);
  }
}

template <typename T>
const char* borrowedName();
template <>
inline const char* borrowedName<kesh::vorn_sdk::InputParser>() { return "InputParser"; }
template <>
inline const char* borrowedName<kesh::vorn_sdk::OutputBuilder>() { return "OutputBuilder"; }
template <>
inline const char* borrowedName<kesh::vorn_sdk::ScriptWriter>() { return "ScriptWriter"; }

// A method of a reader or writer that refuses to run outside its callback.
template <typename C, typename R, typename... A>
auto liveOnly(R (C::*f)(A...)) {
  return [f](C& self, A... a) -> R {
    if (!liveArguments().count(&self))
      throw std::runtime_error(std::string(borrowedName<C>()) + " used outside its callback");
    return (self.*f)(std::forward<A>(a)...);
  };
}

template <typename C, typename R, typename... A>
auto liveOnly(R (C::*f)(A...) const) {
  return [f](const C& self, A... a) -> R {
    if (!liveArguments().count(&self))
      throw std::runtime_error(std::string(borrowedName<C>()) + " used outside its callback");
    return (self.*f)(std::forward<A>(a)...);
  };
}

// A native argument as a Python object: readers and writers by reference
// (no copy, no ownership; valid while the callback runs), the rest by value
// (a null const char* as None).
template <typename T>
py::object toPython(T& v) {
  if constexpr (std::is_same<std::decay_t<T>, kesh::vorn_sdk::InputParser>::value ||
                std::is_same<std::decay_t<T>, kesh::vorn_sdk::OutputBuilder>::value ||
                std::is_same<std::decay_t<T>, kesh::vorn_sdk::ScriptWriter>::value) {
    return py::cast(&v, py::return_value_policy::reference);
  } else {
    return py::cast(v);
  }
}

// The caster of std::function<R(Args...)>: any callable, or None as the empty
// function. Each call takes the interpreter lock on the calling thread
// (nesting when it holds it already); a Python exception leaves as
// py::error_already_set; an int result converts with pybind11's cast.
template <typename Fn>
struct CallableCaster;

template <typename R, typename... Args>
struct CallableCaster<std::function<R(Args...)>> {
  using type = std::function<R(Args...)>;
  using ret = py::detail::conditional_t<std::is_same<R, void>::value, py::detail::void_type, R>;

  PYBIND11_TYPE_CASTER(type, py::detail::const_name("Callable[[") +
                                 py::detail::concat(py::detail::make_caster<Args>::name...) +
                                 py::detail::const_name("], ") +
                                 py::detail::make_caster<ret>::name +
                                 py::detail::const_name("]"));

  bool load(py::handle src, bool convert) {
    if (src.is_none()) {
      if (!convert) return false;
      value = nullptr;
      return true;
    }
    if (!PyCallable_Check(src.ptr())) return false;
    PyRef fn(src);
    value = [fn](Args... args) -> R {
      py::gil_scoped_acquire gil;
      (markLive(args, 1), ...);
      struct Unmark {
        std::function<void()> f;
        ~Unmark() { f(); }
      } unmark{[&] { (markLive(args, -1), ...); }};
      py::object result = fn.get()(toPython(args)...);
      if constexpr (!std::is_same<R, void>::value) return result.cast<R>();
    };
    return true;
  }

  // Callables only travel into the library.
  static py::handle cast(const type&, py::return_value_policy, py::handle) {
    return py::none().release();
  }
};

}  // namespace zudiro_py

namespace pybind11 {
namespace detail {
template <>
struct type_caster<kesh::LogHandler>
    : zudiro_py::CallableCaster<kesh::LogHandler> {};
template <>
struct type_caster<std::function<void(bool)>>
    : zudiro_py::CallableCaster<std::function<void(bool)>> {};
template <>
struct type_caster<std::function<void(kesh::vorn_sdk::InputParser&)>>
    : zudiro_py::CallableCaster<std::function<void(kesh::vorn_sdk::InputParser&)>> {};
template <>
struct type_caster<std::function<void(kesh::vorn_sdk::OutputBuilder&)>>
    : zudiro_py::CallableCaster<std::function<void(kesh::vorn_sdk::OutputBuilder&)>> {};
template <>
struct type_caster<std::function<int(kesh::vorn_sdk::ScriptWriter&)>>
    : zudiro_py::CallableCaster<std::function<int(kesh::vorn_sdk::ScriptWriter&)>> {};
template <>
struct type_caster<std::function<void(const std::string&, const std::string&)>>
    : zudiro_py::CallableCaster<std::function<void(const std::string&, const std::string&)>> {};
template <>
struct type_caster<std::function<void(const std::string&)>>
    : zudiro_py::CallableCaster<std::function<void(const std::string&)>> {};
}  // namespace detail
}  // namespace pybind11
