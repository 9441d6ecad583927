#!/usr/bin/python3
"""Checks that the code shown in README.md is the code of examples/.

A snippet is marked in the README by a line `<!-- example: PATH -->` right
before its fenced block; it must equal, line for line, the region of PATH
between the lines that hold "[quickstart]" and "[/quickstart]", with the
region's common indentation removed. `<!-- example: PATH NAME -->` marks
the region between "[NAME]" and "[/NAME]" instead (`head`: the includes and
helpers before main). Every region in REQUIRED is shown, and every Python
block is such a snippet (so scripts/check_typing.py type-checks it in its
example). A
C++ snippet that names the library's namespaces without "kesh::" holds its
`using namespace kesh;` line itself, so it compiles when pasted into a
function. Prints a diff and exits 1 on any difference.
"""

import difflib
import os
import re
import sys
import textwrap

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
QUICKSTART = "quickstart"
REQUIRED = [("examples/cpp/basic_client.cpp", "head"), ("examples/cpp/basic_client.cpp", QUICKSTART),
            ("examples/c/basic_client.c", "head"), ("examples/c/basic_client.c", QUICKSTART),
            ("examples/python/basic_client.py", QUICKSTART),
            ("examples/python/closed_loop.py", QUICKSTART)]
MARK = re.compile(r"^<!-- example: (\S+)(?: (\w+))? -->$")
# A namespace of the library named without "kesh::" in front.
BARE_NAMESPACE = re.compile(r"(?<![\w:])(vorn_sdk|common_interface|robot_math)::")
USING_KESH = re.compile(r"^\s*using namespace kesh;")


def lacks_using(path, code):
    """True for a C++ snippet that needs `using namespace kesh;` and lacks it."""
    if not path.endswith(".cpp"):
        return False
    return (any(BARE_NAMESPACE.search(l) for l in code)
            and not any(USING_KESH.match(l) for l in code))


def region(path, name=QUICKSTART):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        lines = f.read().splitlines()
    starts = [i for i, l in enumerate(lines) if "[%s]" % name in l]
    ends = [i for i, l in enumerate(lines) if "[/%s]" % name in l]
    if len(starts) != 1 or len(ends) != 1 or ends[0] <= starts[0]:
        raise SystemExit("%s: needs one [%s] ... [/%s] region" % (path, name, name))
    return textwrap.dedent("\n".join(lines[starts[0] + 1:ends[0]])).splitlines()


def snippets(readme):
    lines = readme.splitlines()
    found = []
    for i, line in enumerate(lines):
        m = MARK.match(line)
        if not m:
            continue
        if i + 1 >= len(lines) or not lines[i + 1].startswith("```"):
            raise SystemExit("README.md:%d: the marker must precede a fenced block" % (i + 1))
        end = next((j for j in range(i + 2, len(lines)) if lines[j].startswith("```")), None)
        if end is None:
            raise SystemExit("README.md:%d: unclosed block" % (i + 2))
        found.append((i + 1, m.group(1), lines[i + 2:end], m.group(2) or QUICKSTART))
    return found


def main():
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    shown = snippets(readme)
    failed = False
    for lineno, path, code, name in shown:
        want = region(path, name)
        if lacks_using(path, code):
            failed = True
            print("README.md:%d: the snippet of %s names the library's namespaces "
                  "without its `using namespace kesh;` line" % (lineno, path))
        if code != want:
            failed = True
            print("README.md:%d differs from %s:" % (lineno, path))
            sys.stdout.writelines(l + "\n" for l in difflib.unified_diff(
                want, code, path, "README.md", lineterm=""))
    marked = {lineno + 1 for lineno, _, _, _ in shown}  # the fence after each marker
    for i, line in enumerate(readme.splitlines(), 1):
        if line.strip() == "```python" and i not in marked:
            failed = True
            print("README.md:%d: a Python block that is no example's snippet" % i)
    missing = sorted(set(REQUIRED) - {(p, name) for _, p, _, name in shown})
    if missing:
        failed = True
        print("README.md shows no snippet of: " + ", ".join("%s [%s]" % m for m in missing))
    if failed:
        sys.exit(1)
    print("README snippets match examples/ (%d)" % len(shown))


if __name__ == "__main__":
    main()
