"""The header parser that both the docstring generator and the documentation
check read (scripts/header_docs.py), on declarations of the shapes the
installed headers use."""

import os
import sys

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "scripts"))

import check_docs  # noqa: E402
from header_docs import parse_classes, parse_fields, parse_namespaces, parse_text  # noqa: E402

HEADER = r'''#pragma once
#include <string>
#define ZUDIRO_MACRO(x) \
  int x(int a);

namespace kesh {
namespace sample {

/// A free function.
/// Second line, "quoted".
ZUDIRO_API int freeFunction(int a, const std::string& b = "x;{");

// A plain comment is no documentation.
void undocumented(double value);

/// Separated by a blank line: not this declaration's.

void separated();

/// Followed by a plain comment: not this declaration's.
// plain
void interrupted();

template <class T, int N = 3>
/// Inside the template head: not the declaration's first line.
T misplaced(T value);

/// A template.
template <class T, int N = (3 > 2)>
T templated(const std::vector<T>& values, int n = N);

class ZUDIRO_API Sample : public Base<int, 2> {
  int hidden(int x);  // private: class members are private first

 public:
  Sample() = default;
  /// Made with a name.
  explicit Sample(std::string name) : name_{std::move(name)}, count_(0) {}
  Sample(const Sample&) = delete;
  Sample& operator=(const Sample&) = delete;
  virtual ~Sample();
  bool operator==(const Sample& other) const;

  /// Spread over lines.
  int multiLine(int first,
                std::function<void(int, double)> callback,
                const std::vector<std::vector<double>>& rows = {{1.0}, {2.0}},
                double scale = std::max(1.0, 2.0));
  /// Const.
  std::string name() const { return name_; }
  /// Virtual.
  virtual int run(int times) = 0;
  /// Static.
  static Sample make(int n);
  /// The first form.
  Sample& push(int value);
  /// The second form.
  Sample& push(const std::string& value);
  /// Unnamed parameters.
  void unnamed(int, const std::string&, std::vector<double>);
  /// Arrays and function pointers.
  void pointers(double values[6], void (*done)(int code));
  /// Callbacks whose function types name their own parameters.
  int subscribe(std::function<void(const std::string& name, const std::string& value)> callback,
                const std::function<void(int& data)>& on_error, int (*rows)[6]);
  int count_ = 0;
  std::string label_{"a;b"};
  std::function<void()> hook_ = [] { return; };
  using Callback = std::function<void(int)>;
  typedef void (*Raw)(int);
  friend void swap(Sample& a, Sample& b);

  struct Nested {
    /// A nested struct's member: public by default.
    int nested(int level);
  };

 protected:
  /// Protected: not public.
  int guarded(int x);

 private:
  class Inner {
   public:
    int innerOfPrivate(int x);
  };
  std::string name_;
};

struct Derived final : Sample {
  Derived();
  /// Override.
  int run(int times) override;
};

enum class Kind { A = 1, B = 2 };

}  // namespace sample
}  // namespace kesh

extern "C" {
/// A C function.
int rs_sample(unsigned short handle, double* out);
}
extern "C" int rs_single(int handle);  /// trailing: not documentation
'''


@pytest.fixture(scope="module")
def decls():
    return {d.qualified + "/" + str(len(d.params)): d for d in parse_text(HEADER, "sample.h")}


def test_what_is_found(decls):
    assert sorted(decls) == sorted([
        "kesh::sample::freeFunction/2", "kesh::sample::undocumented/1",
        "kesh::sample::separated/0", "kesh::sample::interrupted/0",
        "kesh::sample::misplaced/1", "kesh::sample::templated/2",
        "kesh::sample::Sample::Sample/1", "kesh::sample::Sample::multiLine/4",
        "kesh::sample::Sample::name/0", "kesh::sample::Sample::run/1",
        "kesh::sample::Sample::make/1", "kesh::sample::Sample::push/1",
        "kesh::sample::Sample::unnamed/3", "kesh::sample::Sample::pointers/2",
        "kesh::sample::Sample::subscribe/3",
        "kesh::sample::Sample::Nested::nested/1", "kesh::sample::Derived::run/1",
        "rs_sample/2", "rs_single/1",
        # A constructor without parameters is found but needs no comment.
        "kesh::sample::Derived::Derived/0",
    ])
    # Both push forms, in order.
    pushes = [d for d in parse_text(HEADER) if d.name == "push"]
    assert [(p.params[0].type, p.doc) for p in pushes] == [
        ("int", ["The first form."]), ("const std :: string &", ["The second form."])]


DOCS = [
    ("kesh::sample::freeFunction/2", ["A free function.", 'Second line, "quoted".']),
    ("kesh::sample::undocumented/1", []),
    ("kesh::sample::separated/0", []),
    ("kesh::sample::interrupted/0", []),
    ("kesh::sample::misplaced/1", []),
    ("kesh::sample::templated/2", ["A template."]),
    ("kesh::sample::Sample::Sample/1", ["Made with a name."]),
    ("kesh::sample::Sample::multiLine/4", ["Spread over lines."]),
    ("kesh::sample::Sample::name/0", ["Const."]),
    ("kesh::sample::Sample::run/1", ["Virtual."]),
    ("kesh::sample::Sample::make/1", ["Static."]),
    ("kesh::sample::Derived::run/1", ["Override."]),
    ("kesh::sample::Sample::Nested::nested/1", ["A nested struct's member: public by default."]),
    ("rs_sample/2", ["A C function."]),
    ("rs_single/1", []),
]


@pytest.mark.parametrize("name,doc", DOCS, ids=[d[0] for d in DOCS])
def test_documentation_lines(decls, name, doc):
    assert decls[name].doc == doc


PARAMS = [
    ("kesh::sample::freeFunction/2", ["a", "b"]),
    ("kesh::sample::templated/2", ["values", "n"]),
    ("kesh::sample::Sample::multiLine/4", ["first", "callback", "rows", "scale"]),
    ("kesh::sample::Sample::unnamed/3", [None, None, None]),
    ("kesh::sample::Sample::pointers/2", ["values", "done"]),
    ("kesh::sample::Sample::subscribe/3", ["callback", "on_error", "rows"]),
    ("rs_sample/2", ["handle", "out"]),
]


@pytest.mark.parametrize("name,params", PARAMS, ids=[p[0] for p in PARAMS])
def test_parameter_names(decls, name, params):
    assert [p.name for p in decls[name].params] == params


def test_marks_and_lines(decls):
    d = decls["kesh::sample::Sample::name/0"]
    assert d.const and not d.static and d.cls == "kesh::sample::Sample"
    assert decls["kesh::sample::Sample::make/1"].static
    assert decls["kesh::sample::templated/2"].template
    assert decls["rs_sample/2"].extern_c and decls["rs_single/1"].extern_c
    assert decls["kesh::sample::freeFunction/2"].cls is None
    lines = HEADER.split("\n")
    for d in decls.values():
        assert d.name in lines[d.line - 1], d.qualified
    assert not decls["kesh::sample::Derived::Derived/0"].needs_doc
    assert decls["kesh::sample::Sample::Sample/1"].needs_doc


def test_check_lists_the_undocumented_with_file_and_line():
    found = list(check_docs.offences(parse_text(HEADER, "sample.h")))
    names = [f.split(": ")[1] for f in found]
    assert names == ["kesh::sample::undocumented", "kesh::sample::separated",
                     "kesh::sample::interrupted", "kesh::sample::misplaced", "rs_single"]
    line = HEADER.split("\n").index("void undocumented(double value);") + 1
    assert f"sample.h:{line}: kesh::sample::undocumented: no /// comment" in found


def test_a_summary_needs_its_full_stop():
    text = ("/// No full stop\nint f(int a);\n/// Quoted \"end.\"\nint g(int a);\n"
            "/// A sentence.\n/// More without stop\nint h(int a);\n")
    found = list(check_docs.offences(parse_text(text, "x.h")))
    assert found == ["x.h:2: f: the summary (first /// line) ends without a full stop"]


CLASSES = r'''#pragma once
namespace kesh {
namespace sample {
/// A documented class.
/// Second line.
class ZUDIRO_API Documented : public Base<int, 2> {
 public:
  /// A nested struct.
  struct Nested {
    int x;
  };

 private:
  /// Private: not a user's.
  struct Hidden {};
};
// A plain comment is no documentation.
struct Plain {};
/// An enumeration.
enum class Kind : int { A = 1, B = 2 };
/// A template.
template <class T>
struct Holder {
  T value;
};
/// A declaration only: no definition, no entry.
class Forward;
/// Separated by a blank line: not the class's.

class Separated {};
}  // namespace sample
}  // namespace kesh
extern "C" {
/// A C record.
struct rs_record {
  int n;
};
}
'''


def test_class_documentation():
    found = {c.qualified: c for c in parse_classes(CLASSES, "classes.h")}
    assert {q: (c.kind, c.doc, c.template) for q, c in found.items()} == {
        "kesh::sample::Documented": ("class", ["A documented class.", "Second line."], False),
        "kesh::sample::Documented::Nested": ("struct", ["A nested struct."], False),
        "kesh::sample::Plain": ("struct", [], False),
        "kesh::sample::Kind": ("enum", ["An enumeration."], False),
        "kesh::sample::Holder": ("struct", ["A template."], True),
        "kesh::sample::Separated": ("class", [], False),
        "rs_record": ("struct", ["A C record."], False),
    }
    lines = CLASSES.split("\n")
    for c in found.values():
        assert c.name in lines[c.line - 1] or lines[c.line - 1].startswith("template"), c.qualified
    # The functions of the same text are found as before.
    assert parse_text(CLASSES) == []


FIELDS = r'''
namespace kesh {
/// A record.
struct ZUDIRO_API Record {
  std::uint64_t stamp = 0;  ///< Trailing, with an initialiser.
  /// Above, over
  /// two lines.
  std::vector<std::string> names{"a;b"};
  double x, y;  ///< Two at once.
  int rows[6];  ///< An array.
  std::function<void()> hook = [] { return; };  ///< With a lambda.
  int plain;  // A plain comment is no documentation.
  static constexpr int kLimit = 3;  ///< A constant.
  using Alias = int;  ///< Not a member.
  Record& operator=(const Record&) = delete;
  void method(int n);  ///< A function, not a field.
  enum Kind { A, B };
  struct Inner {
    bool on;  ///< A nested record's.
  };

 private:
  int hidden_;  ///< Private.
};
class Closed {
  int hidden_;  ///< A class's members are private first.
};
template <class T>
struct Holder {
  T value;  ///< Inside a template.
};
}  // namespace kesh
'''


def test_fields_and_their_lines():
    found = [(f.cls, f.name, f.doc) for f in parse_fields(FIELDS, "fields.h")]
    assert found == [
        ("kesh::Record", "stamp", ["Trailing, with an initialiser."]),
        ("kesh::Record", "names", ["Above, over", "two lines."]),
        ("kesh::Record", "x", ["Two at once."]),
        ("kesh::Record", "y", ["Two at once."]),
        ("kesh::Record", "rows", ["An array."]),
        ("kesh::Record", "hook", ["With a lambda."]),
        ("kesh::Record", "plain", []),
        ("kesh::Record", "kLimit", ["A constant."]),
        ("kesh::Record::Inner", "on", ["A nested record's."]),
    ]
    lines = FIELDS.split("\n")
    for f in parse_fields(FIELDS, "fields.h"):
        assert f.name in lines[f.line - 1]


# Two headers: a namespace documented in one of its openings is documented.
NAMESPACES = [r'''
namespace kesh {
/// The documented one.
namespace api {
/// A class.
class Client {};
}  // namespace api
namespace forward {
class Declared;
}
namespace tool {
namespace detail {
/// Left out of the reference.
struct Hidden {};
}  // namespace detail
}  // namespace tool
}  // namespace kesh
''', r'''
namespace kesh {
namespace api {
/// A function.
int run(int n);
}  // namespace api
namespace math {
/// A function.
double half(double x);
}  // namespace math
}  // namespace kesh
''']


def test_a_namespace_that_holds_something_public_needs_its_line():
    openings, public = [], set()
    for k, text in enumerate(NAMESPACES):
        openings += parse_namespaces(text, "ns%d.h" % k)
        public |= {d.qualified for d in parse_text(text)}
        public |= {c.qualified for c in parse_classes(text)}
    assert [(o.path, o.line, o.name, o.doc) for o in openings[:3]] == [
        ("ns0.h", 2, "kesh", []), ("ns0.h", 4, "kesh::api", ["The documented one."]),
        ("ns0.h", 8, "kesh::forward", [])]
    # kesh holds api and math; forward only a declaration; tool only what is
    # excluded.
    assert list(check_docs.namespace_offences(openings, public, ["kesh::tool::detail::*"])) == [
        "ns0.h:2: namespace kesh: no /// comment above any of its openings",
        "ns1.h:7: namespace kesh::math: no /// comment above any of its openings",
    ]
    assert len(list(check_docs.namespace_offences(openings, public, []))) == 4  # tool, detail
    assert check_docs.excluded_symbols() == ["kesh::vorn_sdk::detail", "kesh::vorn_sdk::detail::*"]


UNSUPPORTED = r'''
class ServiceInterface {
 public:
  /// Would do a thing; unsupported (30000).
  int robotServiceSaid();
  /// Would read a thing; unsupported: value unchanged.
  int robotServiceSilent(int& value);
  /// Does a thing.
  int robotServiceSupported();
};
extern "C" {
/// Would do a thing; unsupported: 30000.
int rs_silent(unsigned short handle);
/// Would do a thing; unsupported (30000); 1002 for an unknown handle.
int rs_said(unsigned short handle);
/// Does a thing.
int rs_supported(unsigned short handle);
}
'''


def test_an_unsupported_operation_gives_its_code():
    decls = parse_text(UNSUPPORTED, "s.h")
    operations = {"robotServiceSaid", "robotServiceSilent"}
    found = list(check_docs.unsupported_offences(decls, operations, {"rs_silent", "rs_said"}))
    assert [f.split(": ")[1] for f in found] == ["ServiceInterface::robotServiceSilent", "rs_silent"]
    assert found[0] == ("s.h:7: ServiceInterface::robotServiceSilent: an unsupported operation's"
                        " comment does not give its code (30000)")


def test_the_unsupported_operations_are_read_from_the_sources():
    operations, functions = check_docs.unsupported()
    assert len(operations) == 58
    assert {"robotServiceGetRobotGravityComponent", "moveCacheTrack"} <= operations
    assert "robotServiceGetRobotCurrentState" not in operations
    # An rs_ function that calls only unsupported operations; not one that
    # also calls a supported one or none.
    assert {"rs_move_cached_track", "rs_get_gravity_component"} <= functions
    assert not {"rs_get_robot_state", "rs_set_collision_class2"} & functions


GENERATED_FIXTURE = r'''#pragma once
#include <string>
#include <vector>
namespace kesh {
namespace other {
struct Record {};
}  // namespace other
namespace sample {
/// Writes lines.
class Writer {
 public:
  int lines = 0;  ///< Lines written, "quoted".
  /// Appends a whole line.
  /// Text with "quotes", a back\slash and a tab	here.
  Writer& add(const std::string& line);
  /// Appends a record.
  Writer& add(const other::Record& record);
  Writer& add(int count, double);
  int plain(int value) const;
};
/// A free function.
inline int twice(int n) { return 2 * n; }
/// A kind, "quoted".
enum class Kind { A };
}  // namespace sample
}  // namespace kesh
'''

LOOKUP = r'''#include <cstdio>
#include <cstring>
#include "python/docstrings.h"
using namespace zudiro_py::docs;
using W = kesh::sample::Writer;
static void show(const Entry* e, const std::type_info& t) {
  for (; e->name; ++e) {
    if (e->types && e->types() != t) continue;
    std::printf("%s/%d [", e->name, e->arity);
    for (int i = 0; i < e->arity; ++i) std::printf("%s,", e->params[i] ? e->params[i] : "-");
    std::printf("] <%s>\n", e->doc);
  }
}
int main() {
  show(Of<W>::entries, paramsOf<const kesh::other::Record&>());
  show(functions, paramsOf<>());
  std::printf("<%s> <%s>\n", Of<W>::doc, Of<kesh::sample::Kind>::doc);
  for (const Field* f = Of<W>::fields; f->name; ++f) std::printf("%s <%s>\n", f->name, f->doc);
  return Of<int>::entries[0].name == nullptr && Of<int>::doc == nullptr &&
                 Of<int>::fields[0].name == nullptr && Of<kesh::sample::Kind>::fields[0].name == nullptr
             ? 0
             : 1;
}
'''


def test_generated_table_compiles_and_tells_forms_apart(tmp_path):
    import shutil
    import subprocess
    import gen_docstrings
    (tmp_path / "sample").mkdir()
    (tmp_path / "sample" / "writer.h").write_text(GENERATED_FIXTURE)
    (tmp_path / "python").mkdir()
    (tmp_path / "python" / "docstrings.h").write_text(
        gen_docstrings.generate(str(tmp_path), ["sample/writer.h"]))
    shutil.copy(os.path.join(ROOT, "python", "doc_table.h"), tmp_path / "python")
    (tmp_path / "lookup.cpp").write_text(LOOKUP)
    subprocess.run(["g++", "-std=c++17", "-Wall", "-Wextra", "-Werror", "-I", str(tmp_path),
                    str(tmp_path / "lookup.cpp"), "-o", str(tmp_path / "lookup")], check=True)
    out = subprocess.run([str(tmp_path / "lookup")], check=True, stdout=subprocess.PIPE,
                         text=True).stdout
    # Only the Record form of the overloaded `add` matches those types; the
    # names and the text (escapes included) come through as written.
    assert out == (
        "add/1 [record,] <Appends a record.>\n"
        "plain/1 [value,] <>\n"
        "twice/1 [n,] <A free function.>\n"
        "<Writes lines.> <A kind, \"quoted\".>\n"
        "lines <Lines written, \"quoted\".>\n")
    text = (tmp_path / "python" / "docstrings.h").read_text()
    assert r'"Appends a whole line.\nText with \"quotes\", a back\\slash and a tab\there."' in text
    # An unnamed parameter has no name: the binding falls back to pybind11's.
    assert '{"count", nullptr}' in text
