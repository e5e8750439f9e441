#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test:
#   0. the format check: every C and C++ file follows .clang-format (scripts/check-format.sh),
#   1. the pure units natively under AddressSanitizer and UBSan,
#   2. a short bounded run of every fuzz target (scripts/fuzz.sh grows the committed corpora),
#   3. every test of the Windows binaries under Wine (Xvfb, private prefix, code page 936): those
#      of the 32-bit build where this machine runs 32-bit code, otherwise those of the 64-bit
#      build under 64-bit Wine (CORVANE_WIN64=1 forces that); scripts/wine-env.sh decides.
# Exits non-zero when any step or test fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
fuzz_seconds=${CORVANE_FUZZ_SECONDS:-10}

bash scripts/setup.sh || exit 1
source scripts/wine-env.sh
echo "== Windows tests will run in $CORVANE_WIN_BUILD: $CORVANE_WINE_REASON"
bash scripts/build.sh all || { echo "build failed"; exit 1; }

passed=0
failed=0
count_ctest() {  # reads ctest's summary line from a log
  local line total nfail
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -1)
  if [ -z "$line" ]; then failed=$((failed + 1)); return; fi
  nfail=$(sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/' <<<"$line")
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  passed=$((passed + total - nfail))
  failed=$((failed + nfail))
}

echo "== format"
if bash scripts/check-format.sh; then passed=$((passed + 1)); else failed=$((failed + 1)); fi

echo "== native tests (AddressSanitizer, UBSan)"
ctest --test-dir build/host --output-on-failure -j "$jobs" --timeout 300 2>&1 | tee build/host-ctest.log
count_ctest build/host-ctest.log

echo "== fuzz targets (${fuzz_seconds}s each, $jobs at a time)"
fuzz_one() {  # <target>: a bounded run; its log and exit code land in build/host/
  local f=$1 name corpus seeds
  name=$(basename "$f")
  corpus=build/host/fuzz-corpus/$name
  mkdir -p "$corpus"
  seeds=tests/fuzz/corpus/$name
  [ -d "$seeds" ] || seeds=
  "$f" -max_total_time="$fuzz_seconds" -timeout=10 -print_final_stats=0 \
    -artifact_prefix="build/host/fuzz-$name-" "$corpus" $seeds >"build/host/fuzz-$name.log" 2>&1
  echo $? >"build/host/fuzz-$name.rc"
}
fuzzers=()
for f in build/host/fuzz/*; do
  [ -f "$f" ] && [ -x "$f" ] || continue
  fuzzers+=("$f")
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  rm -f "build/host/fuzz-$(basename "$f").rc"
  fuzz_one "$f" &
done
wait
for f in "${fuzzers[@]}"; do
  name=$(basename "$f")
  if [ "$(cat "build/host/fuzz-$name.rc" 2>/dev/null)" = 0 ]; then
    echo "fuzz $name: clean"
    passed=$((passed + 1))
  else
    echo "fuzz $name: FAILED"; tail -40 "build/host/fuzz-$name.log"
    failed=$((failed + 1))
  fi
done

echo "== Windows tests under Wine: $CORVANE_WIN_BUILD ($CORVANE_WINE_REASON)"
trap wine_env_stop EXIT
if wine_env_start; then
  log=build/$CORVANE_WINE_MODE-ctest.log
  ctest --test-dir "$CORVANE_WIN_BUILD" --output-on-failure -j "$jobs" --timeout 300 2>&1 | tee "$log"
  passed_before=$passed failed_before=$failed
  count_ctest "$log"
  echo "Windows tests of $CORVANE_WIN_BUILD under $CORVANE_WINE_MODE Wine:" \
    "$((passed - passed_before + failed - failed_before)) run," \
    "$((passed - passed_before)) passed, $((failed - failed_before)) failed"
else
  echo "the Wine environment did not start"
  failed=$((failed + 1))
fi

echo
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
