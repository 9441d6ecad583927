#!/usr/bin/env python3
"""Every public function of an installed header has its documentation comment.

The installed headers are those of cmake/PublicHeaders.cmake. A public
function (a public member, a constructor with parameters, a static member,
a free or extern "C" function; not destructors, deleted or defaulted
members, operators) needs `///` lines right above its declaration, the
first a summary ending with a full stop: that text is also its Python
docstring (scripts/gen_docstrings.py reads the same parse). Prints each
offence as file:line: name; exit 1 if any.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from header_docs import parse_header  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def public_headers():
    with open(os.path.join(ROOT, "cmake", "PublicHeaders.cmake"), encoding="utf-8") as f:
        text = f.read()
    block = re.search(r"set\(ZUDIRO_PUBLIC_HEADERS(.*?)\)", text, re.S).group(1)
    return block.split()


def offences(decls):
    for d in decls:
        if not d.needs_doc:
            continue
        if not d.doc:
            yield f"{d.path}:{d.line}: {d.qualified}: no /// comment"
        elif not re.search(r"\.[\"')]*$", d.doc[0].rstrip()):
            yield f"{d.path}:{d.line}: {d.qualified}: the summary (first /// line) ends without a full stop"


def main():
    found = []
    for h in public_headers():
        found += offences(parse_header(os.path.join(ROOT, h), h))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} public functions of the installed headers lack their documentation"
              " comment", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
