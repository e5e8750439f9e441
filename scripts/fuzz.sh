#!/usr/bin/env bash
# Grows the committed fuzz corpora. Runs every fuzz target of the host build (or the ones named)
# for the given time, starting from its committed corpus tests/fuzz/corpus/<target>/, then
# merges the inputs it found into that folder minimised: libFuzzer -merge=1 adds only the inputs
# that reach edges the folder does not (hit counts aside: counted, they would add hundreds of
# inputs a run, and a committed corpus stays at a few hundred), and the committed ones stay
# (hand-written seeds keep their names). Prints each target's edges (cov) and executions. A
# crash stops nothing else: its input is kept in build/host/fuzz-work/<target>/ and the script
# ends non-zero.
# Usage: scripts/fuzz.sh [seconds per target (default 150)] [target ...]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-150}
[ $# -gt 0 ] && shift
cmake --build build/host -j4 >/dev/null || { echo "the host build failed"; exit 1; }

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for f in build/host/fuzz/*; do [ -x "$f" ] && targets+=("$(basename "$f")"); done
fi

status=0
for t in "${targets[@]}"; do
  bin=build/host/fuzz/$t
  if [ ! -x "$bin" ]; then echo "$t: no such fuzz target"; status=1; continue; fi
  corpus=tests/fuzz/corpus/$t
  work=build/host/fuzz-work/$t
  rm -rf "$work"
  mkdir -p "$corpus" "$work/new"
  # New inputs go to the first folder; the committed corpus seeds the run.
  if ! "$bin" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
       -artifact_prefix="$work/" "$work/new" "$corpus" >"$work/run.log" 2>&1; then
    echo "$t: FAILED (see $work/run.log)"; tail -30 "$work/run.log"; status=1; continue
  fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/run.log")
  "$bin" -merge=1 -use_counters=0 -artifact_prefix="$work/" "$corpus" "$work/new" \
    >"$work/merge.log" 2>&1 ||
    { echo "$t: merge FAILED"; status=1; continue; }
  cov=$("$bin" -runs=0 "$corpus" 2>&1 | sed -n 's/.*\(INITED\|DONE\) *cov: \([0-9]*\).*/\2/p' | tail -1)
  files=$(ls "$corpus" | wc -l)
  bytes=$(cat "$corpus"/* 2>/dev/null | wc -c)
  echo "$t: cov $cov edges, $execs executions in ${seconds}s, corpus $files inputs ($bytes bytes)"
done
exit $status
