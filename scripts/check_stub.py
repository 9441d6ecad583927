#!/usr/bin/env python3
"""The installed type stub matches the built module: mypy's stubtest.

  check_stub.py TREE

TREE is a build tree: its module and the zudiro_rur.pyi generated beside it
(scripts/gen_stub.py, run by the build). Debian's python3-mypy ships
stubtest without a command; it runs from its module here. Only two things
are let through: the names listed in python/stubtest_allowlist.txt (which
Python cannot spell) and "metaclass differs", which stubtest reports for
every pybind11 class (pybind11's own metaclass). Anything else fails.
"""
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ALLOWLIST = os.path.join(ROOT, "python", "stubtest_allowlist.txt")
METACLASS = "is inconsistent, metaclass differs"


def stub_tree(argv, tool):
    """The build tree named by `argv` (its only argument), or None, said on
    standard error, when that tree has no stub."""
    if len(argv) != 1:
        sys.exit(f"usage: {tool}.py TREE")
    tree = os.path.abspath(argv[0])
    if not os.path.exists(os.path.join(tree, "zudiro_rur.pyi")):
        print(f"{tool}: no zudiro_rur.pyi in {tree}", file=sys.stderr)
        return None
    return tree


def main(argv):
    tree = stub_tree(argv, "check_stub")
    if tree is None:
        return 1
    env = dict(os.environ, MYPYPATH=tree, PYTHONPATH=tree)
    run = subprocess.run(
        [sys.executable, "-c", "import sys; from mypy.stubtest import main; sys.exit(main())",
         "--concise", "--allowlist", ALLOWLIST, "zudiro_rur"],
        cwd=tree, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
        timeout=600)
    lines = [line for line in run.stdout.splitlines() if line.strip()]
    metaclass = [line for line in lines if line.endswith(METACLASS)]
    rest = [line for line in lines if not line.endswith(METACLASS)]
    if run.returncode != 0 and (rest or not metaclass):
        print("\n".join(rest) or f"stubtest failed with status {run.returncode}")
        return 1
    print(f"stub matches the module ({len(metaclass)} classes with pybind11's metaclass)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
