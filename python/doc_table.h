#pragma once

// The shape of the generated table (python/docstrings.h, written into the
// build tree by scripts/gen_docstrings.py): for each class and enum of the
// installed headers, its own `///` text, one entry per public member
// function, with the parameter names and the `///` text of its declaration,
// and one per public data member with its `///<` text; the free functions
// in one list.

#include <type_traits>
#include <typeinfo>

namespace zudiro_py {
namespace docs {

// The parameter types of one form, told apart by typeid (references and
// const dropped, as a binding's own types are compared the same way).
template <class... A>
struct Params {};
template <class... A>
const std::type_info& paramsOf() {
  return typeid(Params<std::decay_t<A>...>);
}

struct Entry {
  const char* name;  // nullptr ends a table
  int arity;
  const char* const* params;  // arity names; nullptr for an unnamed one
  const char* doc;            // "" when the declaration has no comment
  // Set where a name has several forms in its scope; then it must match.
  const std::type_info& (*types)();
};

struct Field {
  const char* name;  // nullptr ends a table
  const char* doc;   // "" when the member has no comment
};

// Class C's text ("" when its definition has no comment), its functions and
// its data members; a class without public ones has none. A type the headers
// do not define has no text (nullptr).
template <class C>
struct Of {
  static constexpr const char* doc = nullptr;
  static constexpr Entry entries[] = {{nullptr, 0, nullptr, nullptr, nullptr}};
  static constexpr Field fields[] = {{nullptr, nullptr}};
};

}  // namespace docs
}  // namespace zudiro_py
