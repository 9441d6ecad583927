#!/bin/sh
# User-space instructions per call on the calling thread, counted by
# callgrind over a fixed number of calls against the in-process peer (stable
# on a busy machine, unlike times), run by hand:
#
#   bench/count_rpc_instructions.sh [build-dir] [calls] [filter...]
#
# Default cases: the remote call and the transport alone, for both request
# shapes. Each line: the case and its instructions per call. To break a case
# down (callgrind_annotate), keep the output files: ZUDIRO_KEEP_CALLGRIND=dir.
set -eu
BUILD=${1:-build}
CALLS=${2:-2000}
shift 2 2>/dev/null || shift $#
[ $# -gt 0 ] || set -- BM_RemoteCall/0/ BM_RemoteCall/1/ BM_ConnectorSend/0/ BM_ConnectorSend/1/
OUT=${ZUDIRO_KEEP_CALLGRIND:-$(mktemp -d)}
mkdir -p "$OUT"
for filter in "$@"; do
  name=$(printf '%s' "$filter" | tr -c 'A-Za-z0-9_' '_')
  file="$OUT/$name.callgrind"
  ZUDIRO_BENCH_CALLS=$CALLS valgrind --tool=callgrind --toggle-collect='countedCall*' \
    --callgrind-out-file="$file" "$BUILD/bench/bench_rpc" --benchmark_filter="$filter" \
    >/dev/null 2>&1
  total=$(callgrind_annotate "$file" | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')
  echo "$filter: $((total / CALLS)) instructions per call"
done
[ -n "${ZUDIRO_KEEP_CALLGRIND:-}" ] || rm -rf "$OUT"
