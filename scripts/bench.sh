#!/usr/bin/env bash
# Builds and runs every benchmark: the native ones of the host build, then the Windows ones under
# Wine. Each prints its figures as ratios to a baseline it measures in the same run.
# Usage: scripts/bench.sh [name-filter]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
filter=${1:-}
bash scripts/setup.sh >/dev/null || exit 1
# Benchmarks are measured without sanitizers.
cmake -S . -B build/bench-host -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=Release -DCORVANE_SANITIZE=OFF >/dev/null || exit 1
cmake --build build/bench-host --target benchmarks || exit 1
source scripts/wine-env.sh
echo "Windows benchmarks run in $CORVANE_WIN_BUILD: $CORVANE_WINE_REASON"
bash scripts/build.sh windows && cmake --build "$CORVANE_WIN_BUILD" --target benchmarks || exit 1

status=0
for b in build/bench-host/bench/*; do
  [ -f "$b" ] && [ -x "$b" ] || continue  # skip the sub-folders CMake makes here
  [[ -z "$filter" || "$(basename "$b")" == *"$filter"* ]] || continue
  echo "== $(basename "$b") (native)"
  "$b" || status=1
done
trap wine_env_stop EXIT
wine_env_start || exit 1
for b in "$CORVANE_WIN_BUILD"/bench/*.exe; do
  [ -f "$b" ] || continue
  [[ -z "$filter" || "$(basename "$b")" == *"$filter"* ]] || continue
  echo "== $(basename "$b") (Wine)"
  (cd "$CORVANE_WIN_BUILD"/bin && wine "../bench/$(basename "$b")") || status=1
done
exit $status
