#!/usr/bin/env python3
"""Every public function of an installed header has its documentation comment.

The installed headers are those of cmake/PublicHeaders.cmake. A public
function (a public member, a constructor with parameters, a static member,
a free or extern "C" function; not destructors, deleted or defaulted
members, operators) needs `///` lines right above its declaration, the
first a summary ending with a full stop: that text is also its Python
docstring (scripts/gen_docstrings.py reads the same parse).

An operation the robot service does not support (one that
robot_service/service_unsupported.cpp defines, and an rs_ function whose
every service call is one of them) says its code "(30000)" in its comment.

A namespace that holds something public has `///` lines above one of its
openings (Doxygen's page of the namespace), unless the Doxyfile excludes it.
Prints each offence as file:line: name; exit 1 if any.
"""
import glob
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from header_docs import parse_classes, parse_header, parse_namespaces  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def public_headers():
    with open(os.path.join(ROOT, "cmake", "PublicHeaders.cmake"), encoding="utf-8") as f:
        text = f.read()
    block = re.search(r"set\(ZUDIRO_PUBLIC_HEADERS(.*?)\)", text, re.S).group(1)
    return block.split()


def unsupported():
    """(the ServiceInterface operations that answer 30000 and do nothing, the
    rs_ functions that call only those)."""
    with open(os.path.join(ROOT, "robot_service", "service_unsupported.cpp"),
              encoding="utf-8") as f:
        operations = set(re.findall(r"\bServiceInterface::(\w+)\(", f.read()))
    functions = set()
    for path in glob.glob(os.path.join(ROOT, "robot_service", "rs_*_api.cpp")):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        # Each rs_ definition: its head at the start of a line, its body up to
        # the `}` that starts a line.
        for m in re.finditer(r"^\w[\w\s*]*?\b(rs_\w+)\([^)]*\)\s*\{(.*?)^\}", text, re.S | re.M):
            calls = set(re.findall(r"\bs\.(\w+)\(", m.group(2)))
            if calls and calls <= operations:
                functions.add(m.group(1))
    return operations, functions


def unsupported_offences(decls, operations, functions):
    for d in decls:
        if (d.cls == "ServiceInterface" and d.name in operations) or \
                (d.extern_c and d.cls is None and d.name in functions):
            if not any("(30000)" in line for line in d.doc):
                yield (f"{d.path}:{d.line}: {d.qualified}: an unsupported operation's comment does"
                       " not give its code (30000)")


def offences(decls):
    for d in decls:
        if not d.needs_doc:
            continue
        if not d.doc:
            yield f"{d.path}:{d.line}: {d.qualified}: no /// comment"
        elif not re.search(r"\.[\"')]*$", d.doc[0].rstrip()):
            yield f"{d.path}:{d.line}: {d.qualified}: the summary (first /// line) ends without a full stop"


def excluded_symbols():
    """The Doxyfile's EXCLUDE_SYMBOLS: names its reference leaves out."""
    with open(os.path.join(ROOT, "Doxyfile"), encoding="utf-8") as f:
        m = re.search(r"^EXCLUDE_SYMBOLS\s*=((?:.*\\\n)*.*)$", f.read(), re.M)
    return m.group(1).replace("\\", " ").split() if m else []


def namespace_offences(openings, public, excluded):
    """Each namespace that holds one of the `public` qualified names, outside
    the `excluded` ones, but has no documented opening, named at its first
    opening."""
    roots = {x.rstrip("*").rstrip(":") for x in excluded}
    shown = [q for q in public if not any(q == r or q.startswith(r + "::") for r in roots)]
    documented = {o.name for o in openings if o.doc}
    first = {}
    for o in openings:
        first.setdefault(o.name, o)
    for name, o in first.items():
        if name and name not in documented and any(q.startswith(name + "::") for q in shown):
            yield f"{o.path}:{o.line}: namespace {name}: no /// comment above any of its openings"


def main():
    found = []
    operations, functions = unsupported()
    openings, public = [], set()
    for h in public_headers():
        decls = parse_header(os.path.join(ROOT, h), h)
        found += offences(decls)
        found += unsupported_offences(decls, operations, functions)
        with open(os.path.join(ROOT, h), encoding="utf-8") as f:
            text = f.read()
        openings += parse_namespaces(text, h)
        public |= {d.qualified for d in decls} | {c.qualified for c in parse_classes(text, h)}
    found += namespace_offences(openings, public, excluded_symbols())
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} public functions or namespaces of the installed headers lack their"
              " documentation comment or its code", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
