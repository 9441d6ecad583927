#pragma once

// Conversions shared by every binding file of the module. Each binding file
// includes this header before any registration, so every translation unit
// sees the same type casters (a caster that differs between units would
// break the one-definition rule).
//
// Callables: the library's callback types get a caster of our own in place of
// pybind11's stock one, which casts `T&` arguments by copy (a copy of a
// reader or writer is useless, and the script writer cannot be copied).

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "common_interface/logging.h"
#include "common_interface/motion_control.h"
#include "common_interface/safety_parameters.h"
#include "common_interface/traj_config.h"
#include "src/connector_rtde_tcp/rtde_packet.h"
#include "src/connector_script_tcp/script_writer.h"

namespace zudiro_py {
namespace py = pybind11;

// Interpreter exit. The interpreter unwinds a thread that asks for the lock
// once it finalises; met by a destructor or a catch-all that unwinding aborts
// the process. So an exit hook (registered at import) raises a process-wide
// flag and waits until no other thread is inside, entering or re-entering
// Python through the module; from then on only the hook's thread enters.
// Each such entry counts itself first and tests the flag second, so the hook
// misses none. Once the interpreter has finalised, the threads of clients it
// never freed are stopped (they would outlive the statics they use), and no
// thread enters any more.
class PyEntry {
 public:
  PyEntry();
  ~PyEntry();
  PyEntry(const PyEntry&) = delete;
  PyEntry& operator=(const PyEntry&) = delete;
  // False once the interpreter is shutting down, on every thread but the
  // exit hook's; on that one too once it has finalised.
  static bool allowed();
  // Whether this thread entered before this entry (it runs a callable).
  static bool nested();
};

// A Python exception taken out of the interpreter (Pending), its references
// owned; empty when type is null.
struct KeptError {
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* trace = nullptr;
};

// The call guard of the client methods: the library call runs with the
// interpreter lock released, so a client thread that needs the lock (a log
// record for a Python handler, a Python subscriber) while holding a client
// lock cannot deadlock against the Python caller waiting for that client
// lock. Argument and result conversions stay outside it, under the lock.
// Once the interpreter shuts down, a program thread (a daemon thread) does
// not take the lock back but waits for the process to end; a client thread
// that called a client method from a callable does, the hook waiting for it
// (unless the interpreter has finalised meanwhile).
//
// An exception that Pending kept during the call is raised by the guard once
// it has the lock back: the call raises it instead of returning. A guard
// outside a bound call (`in_call` false: the holder's deleter) and one left
// by an exception of the call itself hand it to Pending::raiseLater.
class ReleaseGuard {
 public:
  explicit ReleaseGuard(bool in_call = true);
  // NOLINTNEXTLINE(bugprone-exception-escape): raises the kept exception (above), by design
  ~ReleaseGuard() noexcept(false);
  ReleaseGuard(const ReleaseGuard&) = delete;
  ReleaseGuard& operator=(const ReleaseGuard&) = delete;

 private:
  bool retake();
  PyThreadState* state_;
  bool in_call_;
  int exceptions_;  // std::uncaught_exceptions() when the call began
  // What an enclosing guard of this thread had kept, set aside while this
  // one runs.
  KeptError outer_;
};

// The exceptions a program must see even when they come up inside a
// callable that the library cannot pass them out of: a BaseException that is
// no Exception (KeyboardInterrupt: the interpreter turns a Ctrl-C into one
// wherever Python code runs next on the main thread, which may be a log
// handler; SystemExit). A log handler's exception ends in the library's log
// stream, so such an exception would be lost. Instead it stays pending on
// the thread of the Python caller that waits for the library call, and is
// raised when that call returns to Python; of several, the first. Ordinary
// exceptions keep their documented fate (a log handler's is dropped with its
// record), and on the library's own threads, where no caller waits, nothing
// is kept. Everything here runs on the thread concerned, holding the lock.
class Pending {
 public:
  // Counts the callables running on this thread, for raiseLater; one lives
  // for each call of a callable.
  class Scope {
   public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };

  // Whether `e` is such an exception.
  static bool mustSurface(const py::error_already_set& e);
  // Keeps `e` for the Python caller waiting on this thread, if any: a bound
  // call with the lock released gets it from its guard; one that keeps the
  // lock (`lock_was_held`: an interface method) by raiseLater.
  static void keep(const py::error_already_set& e, bool lock_was_held);
  // Raises `kept` (its references taken over) in this thread's Python code
  // when the interpreter next checks for signals outside the callables now
  // running: on the main thread the very exception, on another one (whose
  // check the module cannot steer) its type, at the next check.
  static void raiseLater(KeptError kept);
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
      ReleaseGuard unlocked(false);  // no bound call to raise from
      delete p;
    } else {
      delete p;
    }
  });
}

// One strong reference to a Python callable. Copying, assigning and dropping
// it take the interpreter lock, whatever thread the library does it on.
// After the exit hook, off its thread, a copy holds no reference of its own
// and a drop leaks (the interpreter is going away).
class PyRef {
 public:
  explicit PyRef(py::handle h) : obj_(h) { obj_.inc_ref(); }  // caller holds the lock
  PyRef(const PyRef& o) : obj_(o.obj_), owned_(o.owned_ && change(o.obj_, +1)) {}
  PyRef(PyRef&& o) noexcept : obj_(o.obj_), owned_(o.owned_) { o.owned_ = false; }
  PyRef& operator=(const PyRef& o) {
    PyRef copy(o);
    std::swap(obj_, copy.obj_);
    std::swap(owned_, copy.owned_);
    return *this;
  }
  // NOLINTNEXTLINE(bugprone-exception-escape): the lock throws only when out of memory
  ~PyRef() {
    if (owned_) change(obj_, -1);
  }
  py::handle get() const { return obj_; }

 private:
  // Whether the count changed.
  static bool change(py::handle h, int delta) {
    PyEntry entry;
    if (!PyEntry::allowed()) return false;
    py::gil_scoped_acquire gil;
    if (!PyEntry::allowed()) return false;  // the flag came while it waited
    delta > 0 ? h.inc_ref() : h.dec_ref();
    return true;
  }

  py::handle obj_;
  bool owned_ = true;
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
inline const char* borrowedName<kesh::vorn_sdk::InputParser>() {
  return "InputParser";
}
template <>
inline const char* borrowedName<kesh::vorn_sdk::OutputBuilder>() {
  return "OutputBuilder";
}
template <>
inline const char* borrowedName<kesh::vorn_sdk::ScriptWriter>() {
  return "ScriptWriter";
}

// A method of a reader or writer that refuses to run outside its callback.
template <typename C, typename R, typename... A>
auto liveOnly(R (C::*f)(A...)) {
  return [f](C& self, A... a) -> R {
    if (!liveArguments().count(&self))
      throw std::runtime_error(std::string(borrowedName<C>()) + " used outside its callback");
    return (self.*f)(std::forward<A>(a)...);
  };
}

// The same for a function of the object (a method with an adjusted form).
template <typename C, typename R, typename... A>
auto liveOnly(R (*f)(C&, A...)) {
  return [f](C& self, A... a) -> R {
    if (!liveArguments().count(&self))
      throw std::runtime_error(std::string(borrowedName<C>()) + " used outside its callback");
    return f(self, std::forward<A>(a)...);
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
// function (for send's writer: one that raises TypeError). Each call takes the interpreter lock on
// the calling thread (nesting when it holds it already); an int result converts with pybind11's
// cast, and a result that is no int (a writer that forgot its return) raises
// TypeError naming what it must return. The publish and send callables run on their caller's
// thread, and their Python exception leaves as py::error_already_set, so the caller gets the very
// exception; the others' leaves as a plain std::runtime_error with the same text, which can be
// read and dropped without the interpreter (a KeyboardInterrupt or SystemExit on a caller's
// thread is kept for that caller first: Pending). After the exit hook, off its thread, a
// callable does not enter Python: the void forms return, publish and send throw.
template <typename Fn>
struct CallableCaster;

template <typename R, typename... Args>
struct CallableCaster<std::function<R(Args...)>> {
  using type = std::function<R(Args...)>;
  using ret = py::detail::conditional_t<std::is_same<R, void>::value, py::detail::void_type, R>;
  static constexpr bool kOnCallersThread =
      std::is_same<R, int>::value ||
      (std::is_same<std::decay_t<Args>, kesh::vorn_sdk::OutputBuilder>::value || ...);

  // The Python type it takes, as signatures and the stub show it: None where
  // it stands for no callback (a handler or subscriber kept for later; the
  // library clears or keeps its own), not for a callable the call runs at
  // once (publish's, send's); a result the library ignores may be anything.
  static constexpr bool kTakesNone = !kOnCallersThread;
  static constexpr auto kCallable =
      py::detail::const_name("Callable[[") +
      py::detail::concat(py::detail::make_caster<Args>::name...) + py::detail::const_name("], ") +
      py::detail::const_name<std::is_void<R>::value>(py::detail::const_name("object"),
                                                     py::detail::make_caster<ret>::name) +
      py::detail::const_name("]");
  PYBIND11_TYPE_CASTER(type,
                       py::detail::const_name<kTakesNone>(py::detail::const_name("Optional[") +
                                                              kCallable +
                                                              py::detail::const_name("]"),
                                                          kCallable));

  static R refuse() {
    if constexpr (kOnCallersThread) throw std::runtime_error("interpreter is shutting down");
    if constexpr (!std::is_same<R, void>::value) return R();
  }

  bool load(py::handle src, bool convert) {
    if (src.is_none()) {
      if (!convert) return false;
      if constexpr (std::is_same<R, int>::value) {
        // The library would call an empty writer ("bad_function_call"); the
        // call still ends as usual when there is nothing to send to.
        value = [](Args...) -> R {
          throw py::type_error(
              "ScriptClient.send needs a script writer callable (it takes the "
              "ScriptWriter and returns an int, e.g. 0), not None");
        };
      } else {
        value = nullptr;
      }
      return true;
    }
    if (!PyCallable_Check(src.ptr())) return false;
    PyRef fn(src);
    value = [fn](Args... args) -> R {
      PyEntry entry;
      if (!PyEntry::allowed()) return refuse();
      const bool lock_was_held = PyGILState_Check() != 0;
      py::gil_scoped_acquire gil;
      if (!PyEntry::allowed()) return refuse();  // the flag came while it waited
      Pending::Scope scope;
      (markLive(args, 1), ...);
      struct Unmark {
        std::function<void()> f;
        ~Unmark() { f(); }
      } unmark{[&] { (markLive(args, -1), ...); }};
      try {
        py::object result = fn.get()(toPython(args)...);
        if constexpr (!std::is_same<R, void>::value) return resultOf(result);
      } catch (py::error_already_set& e) {
        if constexpr (kOnCallersThread) throw;
        if (Pending::mustSurface(e)) Pending::keep(e, lock_was_held);
        throw std::runtime_error(e.what());
      }
    };
    return true;
  }

  // The callable's result as R. Only ScriptClient.send's writer returns a
  // value (an int, which send ignores); pybind11's own cast failure would
  // say neither which callable nor what it must return.
  static R resultOf(const py::object& result) {
    py::detail::make_caster<R> conv;
    if (!conv.load(result, true)) {
      throw py::type_error(
          "the script writer passed to ScriptClient.send must return an int "
          "(e.g. 0; send ignores it), not " +
          std::string(py::str(py::type::handle_of(result).attr("__name__"))));
    }
    return py::detail::cast_op<R>(std::move(conv));
  }

  // Callables only travel into the library.
  static py::handle cast(const type&, py::return_value_policy, py::handle) {
    return py::none().release();
  }
};

// What a parameter takes, as its signature shows it (help(), the TypeError
// of a refused call, and so the stub): pybind11 names a parameter by the
// type its conversion returns (List[float], str, float, int, bool), which is
// less than the conversion takes. A list takes any sequence but a str or
// bytes, each item converted (a tuple, a numpy array: `_Sequence`, the
// protocol the stub defines, scripts/gen_stub.py), a str also bytes (a char
// one of length 1), a float anything float() takes (a numpy number), an int
// anything with __index__ (a numpy integer; an object that has only __int__
// converts too, truncated, which no checker should accept), a bool also a
// number by its truth and a numpy bool (Truth below; never None). Every
// other parameter is shown as pybind11 shows it (`differs` false).
template <class T, class = void>
struct Takes {
  static constexpr bool differs = false;
};
template <>
struct Takes<bool> {
  static constexpr bool differs = true;
  // A numpy bool has __float__ but no __index__; None has neither.
  static constexpr auto name = py::detail::const_name("Union[bool, SupportsFloat]");
};
template <class T>
struct Takes<T, std::enable_if_t<std::is_floating_point<T>::value>> {
  static constexpr bool differs = true;
  static constexpr auto name = py::detail::const_name("SupportsFloat");
};
template <class T>
struct Takes<T, std::enable_if_t<std::is_integral<T>::value && !std::is_same<T, bool>::value &&
                                 !py::detail::is_std_char_type<T>::value>> {
  static constexpr bool differs = true;
  static constexpr auto name = py::detail::const_name("SupportsIndex");
};
template <>
struct Takes<std::string> {
  static constexpr bool differs = true;
  static constexpr auto name = py::detail::const_name("Union[str, bytes]");
};
template <>
struct Takes<char> : Takes<std::string> {};

// The name of an item or of an optional value: its own when it differs.
template <class T>
constexpr auto takenName() {
  if constexpr (Takes<T>::differs) {
    return Takes<T>::name;
  } else {
    return py::detail::make_caster<T>::name;
  }
}
template <class T, class A>
struct Takes<std::vector<T, A>> {
  static constexpr bool differs = true;
  static constexpr auto name =
      py::detail::const_name("_Sequence[") + takenName<T>() + py::detail::const_name("]");
};
template <class T, std::size_t N>
struct Takes<std::array<T, N>> : Takes<std::vector<T>> {};
template <class T>
struct Takes<std::optional<T>> {
  static constexpr bool differs = Takes<T>::differs;
  static constexpr auto name =
      py::detail::const_name("Optional[") + takenName<T>() + py::detail::const_name("]");
};

// A bool parameter's value, alone or as an item of a sequence. Its caster
// (below) takes what pybind11's bool caster takes (True, False, a number by
// its truth, a numpy bool) but None, which that caster reads as False: a
// missing value (`cfg.get("gripper")`) would switch an output off instead of
// raising.
struct Truth {
  bool value = false;
  // NOLINTNEXTLINE(google-explicit-constructor): a list caster stores it into a vector<bool>
  operator bool() const { return value; }
};

}  // namespace zudiro_py

// Declared here, before Loads names it.
namespace pybind11 {
namespace detail {
template <>
struct type_caster<zudiro_py::Truth> {
  PYBIND11_TYPE_CASTER(zudiro_py::Truth, zudiro_py::Takes<bool>::name);
  bool load(handle src, bool convert) {
    make_caster<bool> truth;
    if (src.is_none() || !truth.load(src, convert)) return false;
    value.value = cast_op<bool>(truth);
    return true;
  }
  static handle cast(zudiro_py::Truth t, return_value_policy policy, handle parent) {
    return make_caster<bool>::cast(t.value, policy, parent);
  }
};
}  // namespace detail
}  // namespace pybind11

namespace zudiro_py {

// The caster that loads a parameter of type T, and the value it gives: T's
// own, but a bool, alone or in a list, goes through Truth.
template <class T>
struct Loads {
  using caster = py::detail::make_caster<T>;
  static T take(caster&& c) { return py::detail::cast_op<T>(std::move(c)); }
};
template <>
struct Loads<bool> {
  using caster = py::detail::make_caster<Truth>;
  static bool take(caster&& c) { return py::detail::cast_op<Truth>(c); }
};
template <class A>
struct Loads<std::vector<bool, A>> {
  using caster = py::detail::list_caster<std::vector<bool, A>, Truth>;
  static std::vector<bool, A> take(caster&& c) {
    return static_cast<std::vector<bool, A>&&>(std::move(c));
  }
};

// A parameter whose shown type differs: its value, converted by T's own
// caster (type_caster<Taken<T>> below, through Loads), so it takes exactly
// what T takes.
template <class T>
struct Taken {
  T value;
};

// OutputBuilder.push's int form: an int, a bool or an object with __index__
// (a numpy integer) in either pass, never one that has only __int__ (a numpy
// float32, which pybind11's int caster would truncate in the converting pass
// before the float form is tried).
struct WholeNumber {
  int value = 0;
};

// The records that have no Python class (CircleParameters, TrajConfig,
// RobotSafetyParameterRange): no Python value converts to one, so a method
// that takes one always raises TypeError. Its signature says so in Python's
// terms (NoReturn: no value can be passed) instead of the C++ type name.
template <typename T>
struct NoPythonValue {
  PYBIND11_TYPE_CASTER(T, py::detail::const_name("NoReturn"));
  bool load(py::handle, bool) { return false; }
  static py::handle cast(const T&, py::return_value_policy, py::handle) {
    PyErr_SetString(PyExc_TypeError, "this record has no Python form");
    return py::handle();
  }
};

}  // namespace zudiro_py

namespace pybind11 {
namespace detail {
template <>
struct type_caster<kesh::common_interface::CircleParameters>
    : zudiro_py::NoPythonValue<kesh::common_interface::CircleParameters> {};
template <>
struct type_caster<kesh::common_interface::TrajConfig>
    : zudiro_py::NoPythonValue<kesh::common_interface::TrajConfig> {};
template <>
struct type_caster<kesh::common_interface::RobotSafetyParameterRange>
    : zudiro_py::NoPythonValue<kesh::common_interface::RobotSafetyParameterRange> {};
template <class T>
struct type_caster<zudiro_py::Taken<T>> {
  static constexpr auto name = zudiro_py::Takes<T>::name;
  bool load(handle src, bool convert) { return inner_.load(src, convert); }
  template <class>
  using cast_op_type = zudiro_py::Taken<T>;
  // NOLINTNEXTLINE(google-explicit-constructor): pybind11's cast_op converts implicitly
  operator zudiro_py::Taken<T>() { return {zudiro_py::Loads<T>::take(std::move(inner_))}; }

 private:
  typename zudiro_py::Loads<T>::caster inner_;
};
template <>
struct type_caster<zudiro_py::WholeNumber> {
  PYBIND11_TYPE_CASTER(zudiro_py::WholeNumber, const_name("SupportsIndex"));
  bool load(handle src, bool /*convert*/) {
    make_caster<int> whole;
    if (!whole.load(src, false)) return false;
    value.value = cast_op<int>(whole);
    return true;
  }
  static handle cast(zudiro_py::WholeNumber n, return_value_policy, handle) {
    return PyLong_FromLong(n.value);
  }
};
template <>
struct type_caster<kesh::LogHandler> : zudiro_py::CallableCaster<kesh::LogHandler> {};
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
