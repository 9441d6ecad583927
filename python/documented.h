#pragma once

// The one-line method binding. `.method("name", &C::name)` binds the member
// function and shows it in Python the way its declaration reads: the
// parameter names and the `///` text of the installed header (the generated
// table, python/docstrings.h), the parameters positional-only as before
// (`/` in the signature; a keyword call raises TypeError), each typed by
// what its conversion takes (taking, Takes in python/conversions.h). Nothing
// is written twice: a text changes in the header only.
//
// A class shows the `///` text above its definition as its docstring: Bound
// sets it, and an enumeration or the exception passes classDoc<T>() where it
// is made.
//
// Every class and enumeration is created before any method is bound
// (module.cpp), so each signature names Python classes, never C++ types.

#include <cstddef>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include <pybind11/pybind11.h>

#include "python/conversions.h"
#include "python/docstrings.h"

namespace zudiro_py {

// The declaration a binding is shown as: its table and its parameter types.
template <class F>
struct Declared;
template <class C, class R, class... A>
struct Declared<R (C::*)(A...)> {
  static constexpr std::size_t arity = sizeof...(A);
  static const docs::Entry* table() { return docs::Of<C>::entries; }
  static const std::type_info& types() { return docs::paramsOf<A...>(); }
};
template <class C, class R, class... A>
struct Declared<R (C::*)(A...) const> : Declared<R (C::*)(A...)> {};
template <class R, class... A>
struct Declared<R (*)(A...)> {
  static constexpr std::size_t arity = sizeof...(A);
  static const docs::Entry* table() { return docs::functions; }
  static const std::type_info& types() { return docs::paramsOf<A...>(); }
};

// The `///` text of T's definition; nullptr when there is none (the surface
// test names the class).
template <class T>
const char* classDoc() {
  const char* doc = docs::Of<T>::doc;
  return doc != nullptr && *doc != '\0' ? doc : nullptr;
}

// The entry of `name` with these parameters; nullptr when the headers have
// none (the table is then out of step with them: the surface test names it).
inline const docs::Entry* findDoc(const docs::Entry* e, const char* name, std::size_t arity,
                                  const std::type_info& types) {
  for (; e->name != nullptr; ++e) {
    if (std::strcmp(e->name, name) == 0 && static_cast<std::size_t>(e->arity) == arity &&
        (e->types == nullptr || e->types() == types))
      return e;
  }
  return nullptr;
}

// pybind11's own name for a parameter the header leaves unnamed.
inline const char* paramName(const docs::Entry* e, std::size_t i) {
  if (e != nullptr && e->params[i] != nullptr) return e->params[i];
  static std::deque<std::string> fallback;  // under the interpreter lock, at import
  while (fallback.size() <= i) fallback.push_back("arg" + std::to_string(fallback.size()));
  return fallback[i].c_str();
}

// A C string result reaches Python as None when it is null, so its
// signature says Optional[str] (pybind11's own cast of a const char* says
// str either way), unless the function promises a text (textFunction); any
// other function is bound as it is.
inline std::optional<std::string> nullableText(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}
template <class F>
F shownResult(F f) {
  return f;
}
template <class... A>
auto shownResult(const char* (*f)(A...)) {
  return [f](A... a) { return nullableText(f(std::forward<A>(a)...)); };
}
template <class C, class... A>
auto shownResult(const char* (C::*f)(A...)) {
  return [f](C& self, A... a) { return nullableText((self.*f)(std::forward<A>(a)...)); };
}
template <class C, class... A>
auto shownResult(const char* (C::*f)(A...) const) {
  return [f](const C& self, A... a) { return nullableText((self.*f)(std::forward<A>(a)...)); };
}

// Each parameter as what its conversion takes (Takes, python/conversions.h):
// a parameter whose shown type differs arrives as Taken<T> and is handed on
// as the declaration takes it; the others pass as they are. Self is the bound
// class for a member function (pybind11 loads the receiver as that class), or
// void for a module function; a lambda brings its own receiver.
template <class A>
using ShownParam = std::conditional_t<Takes<std::decay_t<A>>::differs, Taken<std::decay_t<A>>, A>;

template <class A, class P>
A&& handOn(P& p) {
  if constexpr (Takes<std::decay_t<A>>::differs) {
    return static_cast<A&&>(p.value);
  } else {
    return static_cast<A&&>(p);
  }
}

template <class Self, class R, class C, class... A>
auto taking(R (C::*f)(A...)) {
  return [f](Self& self, ShownParam<A>... a) -> R { return (self.*f)(handOn<A>(a)...); };
}
template <class Self, class R, class C, class... A>
auto taking(R (C::*f)(A...) const) {
  return [f](const Self& self, ShownParam<A>... a) -> R { return (self.*f)(handOn<A>(a)...); };
}
template <class Self, class R, class... A>
auto taking(R (*f)(A...)) {
  return [f](ShownParam<A>... a) -> R { return f(handOn<A>(a)...); };
}
template <class F, class R, class L, class... A>
auto takingCall(F f, R (L::*)(A...) const) {
  return [f](ShownParam<A>... a) -> R { return f(handOn<A>(a)...); };
}
template <class Self, class F>
auto taking(F f) {
  return takingCall(std::move(f), &F::operator());
}

template <class Target, class F, std::size_t... I, class... Extra>
void defShown(Target& target, const char* name, F&& f, const docs::Entry* e,
              std::index_sequence<I...>, const Extra&... extra) {
  const char* doc = e != nullptr && *e->doc != '\0' ? e->doc : nullptr;
  if constexpr (sizeof...(I) == 0) {
    target.def(name, std::forward<F>(f), doc, extra...);
  } else {
    target.def(name, std::forward<F>(f), doc, py::arg(paramName(e, I))..., py::pos_only(),
               extra...);
  }
}

// Binds f under `name`, shown as the declaration `declared` (f itself, or
// the member function that a Python-only form stands for).
template <class Self, class Target, class F, class D, class... Extra>
void defDocumented(Target& target, const char* name, F&& f, D declared, const Extra&... extra) {
  (void)declared;
  using T = Declared<D>;
  defShown(target, name, taking<Self>(shownResult(std::forward<F>(f))),
           findDoc(T::table(), name, T::arity, T::types()), std::make_index_sequence<T::arity>(),
           extra...);
}

// A module function: `function(m, "name", &name)`.
template <class R, class... A, class... Extra>
void function(py::module_& m, const char* name, R (*f)(A...), const Extra&... extra) {
  defDocumented<void>(m, name, f, f, extra...);
}

// A module function whose C string result is never null (its header says
// so): shown as str, not Optional[str].
template <class... A, class... Extra>
void textFunction(py::module_& m, const char* name, const char* (*f)(A...), const Extra&... extra) {
  defDocumented<void>(
      m, name, [f](A... a) { return f(std::forward<A>(a)...); }, f, extra...);
}

// The `///<` text of C's data member `name`; nullptr when the headers have
// none (the surface test names the field).
template <class C>
const char* fieldDocOf(const char* name) {
  for (const docs::Field* f = docs::Of<C>::fields; f->name != nullptr; ++f) {
    if (std::strcmp(f->name, name) == 0) return *f->doc != '\0' ? f->doc : nullptr;
  }
  return nullptr;
}

// A class being bound: its __init__, methods and fields, one line each.
template <class C, class... Options>
class Bound {
 public:
  explicit Bound(py::class_<C, Options...> cls) : cls_(std::move(cls)) {
    if (const char* doc = classDoc<C>()) cls_.doc() = doc;
  }

  // py::init<>() or a factory; takes no parameters.
  template <class Init, class... Extra>
  Bound& init(Init&& i, const Extra&... extra) {
    cls_.def(std::forward<Init>(i), extra...);
    return *this;
  }

  template <class M, class... Extra>
  Bound& method(const char* name, M m, const Extra&... extra) {
    defDocumented<C>(cls_, name, m, m, extra...);
    return *this;
  }

  // A reader or writer method, refused outside its callback (liveOnly).
  template <class M, class... Extra>
  Bound& live(const char* name, M m, const Extra&... extra) {
    defDocumented<C>(cls_, name, liveOnly(m), m, extra...);
    return *this;
  }

  // A form only Python has, shown as the member function it stands for.
  template <class F, class M, class... Extra>
  Bound& wrapping(const char* name, F f, M declared, const Extra&... extra) {
    defDocumented<C>(cls_, name, std::move(f), declared, extra...);
    return *this;
  }

  // A read-write field, shown with the `///<` text of its declaration. As
  // def_readwrite: the getter returns a new object for a value converted by
  // copy, one that refers into the record (and keeps it alive) for a class;
  // the setter takes what its conversion takes (taking).
  template <class D>
  Bound& field(const char* name, D C::*member) {
    const char* doc = fieldDocOf<C>(name);
    py::cpp_function get([member](const C& c) -> const D& { return c.*member; },
                         py::is_method(cls_));
    py::cpp_function set(taking<C>([member](C& c, const D& value) { c.*member = value; }),
                         py::is_method(cls_));
    cls_.def_property(name, get, set, py::return_value_policy::reference_internal, doc);
    return *this;
  }

 private:
  py::class_<C, Options...> cls_;
};

template <class C, class... Options>
Bound(py::class_<C, Options...>) -> Bound<C, Options...>;

}  // namespace zudiro_py
