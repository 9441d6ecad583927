#!/usr/bin/python3
"""Type-checks Python code against the stub of a build tree: mypy --strict.

  check_typing.py TREE

One mypy run, with TREE's zudiro_rur.pyi (scripts/gen_stub.py) as the module,
over:
- the Python examples, among them every one the README shows (its Python
  snippets are those examples' code line for line: scripts/check_readme.py);
- tests/typing/calls_ok.py, correct calls of every parameter kind: no error;
- tests/typing/calls_wrong.py, plain mistakes, each on a line of its own that
  ends with `# type: ignore[<code>]`, the error mypy must report there. An
  ignore that no error needs is itself an error (--warn-unused-ignores), and
  an error of another code is not ignored, so a mistake the stub lets
  through, or reports otherwise, fails the check.
"""
import glob
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_readme  # noqa: E402
from check_stub import stub_tree  # noqa: E402

ROOT = check_readme.ROOT
CALLS_OK = "tests/typing/calls_ok.py"
CALLS_WRONG = "tests/typing/calls_wrong.py"
MISTAKE = re.compile(r"# type: ignore\[[\w-]+\]$")


def files():
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        shown = [p for _, p, _, _ in check_readme.snippets(f.read()) if p.endswith(".py")]
    examples = sorted(os.path.relpath(p, ROOT)
                      for p in glob.glob(os.path.join(ROOT, "examples", "python", "*.py")))
    return sorted(set(shown) | set(examples)) + [CALLS_OK, CALLS_WRONG]


def mistakes():
    with open(os.path.join(ROOT, CALLS_WRONG), encoding="utf-8") as f:
        return sum(1 for line in f if MISTAKE.search(line.rstrip()))


def main(argv):
    tree = stub_tree(argv, "check_typing")
    if tree is None:
        return 1
    checked = files()
    # No cache: the stub changes with every build, and the run is short.
    # mypy never loads the module, so it runs without a sanitizer's runtime
    # (pytest of a sanitizer tree preloads one).
    env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    env["MYPYPATH"] = tree
    run = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--warn-unused-ignores",
         "--show-error-codes", "--no-error-summary", "--cache-dir", os.devnull, *checked],
        cwd=ROOT, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
        timeout=600)
    if run.returncode != 0 or run.stdout.strip():
        print(run.stdout.rstrip() or f"mypy failed with status {run.returncode}")
        return 1
    print(f"mypy --strict: {len(checked) - 2} examples and {CALLS_OK} pass, "
          f"the {mistakes()} mistakes of {CALLS_WRONG} are reported")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
