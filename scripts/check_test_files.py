#!/usr/bin/env python3
"""The test files compile in groups, one file after another in one unit.

Each must keep its code in a namespace named after the file, opened after
its includes and closed at its end, and undefine every macro it defines, so
that nothing of one file reaches the next. Outside that namespace only
preprocessor lines, comments and blank lines may stand: a helper or a
`using namespace` there would reach every later file of the group. The one
exception is the definition of a class that a library header names as its
friend (`friend struct X;`), which has to stand at the global scope.
Prints each offence; exit 1 if any.

  check_test_files.py [ROOT]    the tree to check, by default this one
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
LIBRARY = ["common_interface", "robot_math", "src", "jsonrpc_client", "python", "robot_service"]
FRIEND = re.compile(r"^\s*friend\s+(?:struct|class)\s+(\w+)\s*;", re.M)


def library_friends(root):
    """The classes the library's headers name as friends."""
    names = set()
    for folder in LIBRARY:
        for header in (root / folder).rglob("*.h"):
            names.update(FRIEND.findall(header.read_text()))
    return names


def code_outside(lines, name, friends):
    """(line number, text) of each line of code outside the file's namespace:
    not a preprocessor line (or its continuation), a comment or blank; the
    definition of a friend class (up to its `};`) aside."""
    opening, closing = f"namespace {name} {{", f"}}  // namespace {name}"
    found = []
    inside = comment = continued = False
    friend = None
    for number, line in enumerate(lines, 1):
        if line == opening:
            inside = True
        elif line == closing:
            inside = False
        if inside or line == closing:
            continue
        if friend:
            friend = line != "};"
            continue
        text = line.strip()
        if continued:
            continued = text.endswith("\\")
            continue
        if comment:
            if "*/" not in text:
                continue
            comment, text = False, text.split("*/", 1)[1].strip()
        while text.startswith("/*"):
            if "*/" not in text:
                comment, text = True, ""
            else:
                text = text.split("*/", 1)[1].strip()
        if not text or text.startswith("//"):
            continue
        if text.startswith("#"):
            continued = text.endswith("\\")
            continue
        m = re.match(r"(?:struct|class)\s+(\w+)\s*\{$", text)
        if m and m.group(1) in friends and not line.startswith(" "):
            friend = True
            continue
        found.append((number, text))
    return found


def offences(path, friends=frozenset()):
    name = path.stem
    lines = path.read_text().splitlines()
    opening = f"namespace {name} {{"
    closing = f"}}  // namespace {name}"
    found = []
    if opening not in lines:
        found.append(f"no line '{opening}'")
    else:
        start = lines.index(opening)
        late = [i + 1 for i, line in enumerate(lines) if i > start and line.startswith("#include")]
        if late:
            found.append(f"#include inside the file's namespace at line {late[0]}")
        for number, text in code_outside(lines, name, friends):
            found.append(f"code outside the file's namespace at line {number}, which reaches the"
                         f" next file of its group: {text}")
    body = [line for line in lines if line.strip()]
    if not body or body[-1] != closing:
        found.append(f"does not end with '{closing}'")
    for macro in re.findall(r"^#define (\w+)", "\n".join(lines), re.M):
        if f"#undef {macro}" not in lines:
            found.append(f"#define {macro} without '#undef {macro}'")
    return found


def main(argv):
    root = pathlib.Path(argv[0]).resolve() if argv else ROOT
    friends = library_friends(root)
    bad = 0
    for path in sorted((root / "tests").glob("*.cpp")):
        for text in offences(path, friends):
            print(f"{path.relative_to(root)}: {text}")
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
