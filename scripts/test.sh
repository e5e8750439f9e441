#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test:
#   0. the format check: every C and C++ file follows .clang-format (scripts/check-format.sh),
#      the include check: no include climbs the layers of docs/layers.txt
#      (scripts/check-includes.py), and the tidy check: no finding of .clang-tidy's checks in the
#      project's own code (scripts/check-tidy.sh),
#   1. the pure units natively under AddressSanitizer and UBSan,
#   2. a short bounded run of every fuzz target (scripts/fuzz.sh grows the committed corpora),
#   3. every test of the Windows binaries under Wine (Xvfb, private prefix, code page 936), in each
#      Windows tree this machine can run: build/win32 under 32-bit Wine and build/win64 under
#      64-bit Wine where it runs 32-bit code, build/win64 alone where it cannot or where
#      CORVANE_WIN64=1 forces that (scripts/wine-env.sh decides).
# Both Windows trees and the benchmark programs are built on every machine, so that a change that
# breaks either fails here. Exits non-zero when any step or test fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
fuzz_seconds=${CORVANE_FUZZ_SECONDS:-10}

bash scripts/setup.sh || exit 1
source scripts/wine-env.sh
mapfile -t runnable < <(wine_env_runnable_trees)
echo "== builds: build/win32 and build/win64 (each whole: deliverables, tests, fakes, benchmark programs) and build/host"
for line in "${runnable[@]}"; do echo "== Windows tests will run in build/${line%% *}: ${line#* }"; done
bash scripts/build.sh all || { echo "build failed"; exit 1; }

passed=0
failed=0
count_ctest() {  # reads ctest's summary line from a log
  local line total nfail
  line=$(grep -sE '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -1)
  if [ -z "$line" ]; then failed=$((failed + 1)); return; fi
  nfail=$(sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/' <<<"$line")
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  passed=$((passed + total - nfail))
  failed=$((failed + nfail))
}

echo "== format"
if bash scripts/check-format.sh; then passed=$((passed + 1)); else failed=$((failed + 1)); fi

echo "== includes"
if python3 scripts/check-includes.py; then passed=$((passed + 1)); else failed=$((failed + 1)); fi

echo "== tidy"
if bash scripts/check-tidy.sh; then passed=$((passed + 1)); else failed=$((failed + 1)); fi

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

# Each tree in a shell of its own: its own Wine (loader, prefix), its own server and display.
# The test programs marked DESKTOP (their cases look at window order, activation, focus, real
# input or the screen) run after the others, one at a time, with nothing else on the desktop: a
# window that another test shows can take the front or end a mouse capture at any moment.
windows_tests() {  # <tree> <why>
  local tree=$1 why=$2 log=build/$1-ctest.log desktop_log=build/$1-ctest-desktop.log
  rm -f "$log" "$desktop_log"  # a tree whose Wine does not start leaves no summary: one failure
  (
    export CORVANE_WINE_MODE=$tree CORVANE_WINE_REASON=$why
    source scripts/wine-env.sh
    trap wine_env_stop EXIT
    if ! wine_env_start; then
      echo "the Wine environment of build/$tree did not start"
      exit 1
    fi
    ctest --test-dir "build/$tree" --output-on-failure -j "$jobs" --timeout 300 -LE desktop 2>&1 |
      tee "$log"
    echo "== build/$tree: the test programs that depend on the desktop, alone"
    ctest --test-dir "build/$tree" --output-on-failure --timeout 300 -L desktop 2>&1 |
      tee "$desktop_log"
  )
  local passed_before=$passed failed_before=$failed
  count_ctest "$log"
  count_ctest "$desktop_log"
  echo "Windows tests of build/$tree under $tree Wine:" \
    "$((passed - passed_before + failed - failed_before)) run," \
    "$((passed - passed_before)) passed, $((failed - failed_before)) failed"
}
for line in "${runnable[@]}"; do
  echo "== Windows tests under Wine: build/${line%% *} (${line#* })"
  windows_tests "${line%% *}" "${line#* }"
done

echo
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
