#!/usr/bin/python3
"""Checks that every rs_ and print_ function declared with ZUDIRO_API in the
robot service's C headers (robot_service/rs_*.h) is a defined dynamic symbol
of the shared library. The C++ tests link the library's objects, so a
function that lacks the export macro would pass them and still be missing
for C programs.

Usage: check_exports.py LIBRARY HEADER_DIR
"""

import glob
import os
import re
import subprocess
import sys

DECL = re.compile(r"ZUDIRO_API\s+[^;{}()]*?\b((?:rs|print)_\w+)\s*\(")


def main():
    library, header_dir = sys.argv[1], sys.argv[2]
    declared = set()
    for path in sorted(glob.glob(os.path.join(header_dir, "rs_*.h"))):
        with open(path, encoding="utf-8") as f:
            declared.update(DECL.findall(f.read()))
    if not declared:
        sys.exit("no rs_/print_ declarations found in %s" % header_dir)
    out = subprocess.run(["nm", "-D", "--defined-only", library], check=True,
                         capture_output=True, text=True).stdout
    exported = {line.split()[-1] for line in out.splitlines()
                if len(line.split()) >= 3 and line.split()[1] == "T"}
    missing = sorted(declared - exported)
    if missing:
        sys.exit("declared but not exported by %s: %s" % (library, ", ".join(missing)))
    print("%d rs_/print_ functions exported" % len(declared))


if __name__ == "__main__":
    main()
