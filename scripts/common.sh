# Shared by the project's scripts: paths, the interpreter, configure + build.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Debian's interpreter: a pyenv python3 without pytest or cbor2 may come first on PATH.
PYTHON=/usr/bin/python3
JOBS=${JOBS:-$(nproc)}

die() { echo "$(basename "$0"): $*" >&2; exit 1; }

# build_tree DIR [cmake options...]: configure (once) and build.
build_tree() {
  local dir=$1; shift
  # ZUDIRO_WERROR=ON in the environment (CI) makes every warning an error.
  cmake -S "$ROOT" -B "$dir" -G Ninja -DPython_EXECUTABLE="$PYTHON" \
    -DZUDIRO_WERROR="${ZUDIRO_WERROR:-OFF}" "$@" >/dev/null \
    || die "configure of $dir failed"
  cmake --build "$dir" -j "$JOBS" || die "build of $dir failed"
}
