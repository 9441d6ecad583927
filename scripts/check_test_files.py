#!/usr/bin/env python3
"""The test files compile in groups, one file after another in one unit.

Each must keep its code in a namespace named after the file, opened after
its includes and closed at its end, and undefine every macro it defines, so
that nothing of one file reaches the next. Prints each offence; exit 1 if any.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent


def offences(path):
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
    body = [line for line in lines if line.strip()]
    if not body or body[-1] != closing:
        found.append(f"does not end with '{closing}'")
    for macro in re.findall(r"^#define (\w+)", "\n".join(lines), re.M):
        if f"#undef {macro}" not in lines:
            found.append(f"#define {macro} without '#undef {macro}'")
    return found


def main():
    bad = 0
    for path in sorted((ROOT / "tests").glob("*.cpp")):
        for text in offences(path):
            print(f"{path.relative_to(ROOT)}: {text}")
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
