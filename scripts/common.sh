# Shared by the project's scripts: paths, the interpreter, configure + build.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Debian's interpreter: a pyenv python3 without pytest or cbor2 may come first on PATH.
PYTHON=/usr/bin/python3
JOBS=${JOBS:-$(nproc)}

die() { echo "$(basename "$0"): $*" >&2; exit 1; }

# build_tree DIR [cmake options...] [-- targets...]: configure (once) and
# build the targets, or everything when none is named.
build_tree() {
  local dir=$1; shift
  local opts=() targets=()
  while (($#)); do
    if [[ $1 == -- ]]; then
      shift
      targets=(--target "$@")
      break
    fi
    opts+=("$1"); shift
  done
  # ZUDIRO_WERROR=ON in the environment (CI) makes every warning an error.
  cmake -S "$ROOT" -B "$dir" -G Ninja -DPython_EXECUTABLE="$PYTHON" \
    -DZUDIRO_WERROR="${ZUDIRO_WERROR:-OFF}" "${opts[@]}" >/dev/null \
    || die "configure of $dir failed"
  cmake --build "$dir" -j "$JOBS" "${targets[@]}" || die "build of $dir failed"
}
