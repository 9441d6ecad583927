"""Prints the folder under PREFIX (argv[1]) where this interpreter finds a
module installed with that prefix.

The interpreter is asked, not a path guessed: the platlib folder of each of
its install schemes for PREFIX, the distribution's own scheme first (Debian's
"deb_system": PREFIX/lib/python3/dist-packages), then the upstream one, then
its default, and then the site folders it derives from PREFIX. The first that
lies under PREFIX and is on the interpreter's own module path wins. A prefix
the interpreter does not search gives the upstream folder
(PREFIX/lib/pythonX.Y/site-packages), which a user then puts on PYTHONPATH.
"""

import os
import site
import sys
import sysconfig


def candidates(prefix):
    names = sysconfig.get_scheme_names()
    schemes = [s for s in ("deb_system", "posix_prefix") if s in names]
    default = getattr(sysconfig, "get_default_scheme", lambda: None)()
    if default and default not in schemes:
        schemes.append(default)
    out = []
    for scheme in schemes:
        out.append(sysconfig.get_path("platlib", scheme,
                                      vars={"base": prefix, "platbase": prefix}))
    out.extend(site.getsitepackages([prefix]))
    return [os.path.normpath(p) for p in out]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: python_site_dir.py PREFIX")
    prefix = os.path.normpath(os.path.abspath(sys.argv[1]))
    searched = {os.path.normpath(p) for p in sys.path if p}
    found = candidates(prefix)
    under = [p for p in found if os.path.commonpath([p, prefix]) == prefix]
    for path in under:
        if path in searched:
            print(path)
            return
    fallback = sysconfig.get_path("platlib", "posix_prefix",
                                  vars={"base": prefix, "platbase": prefix})
    print(os.path.normpath(fallback))


if __name__ == "__main__":
    main()
