#!/usr/bin/env bash
# Configures and builds the trees:
#   build/win32  the Windows binaries (mingw-w64 i686 cross build: the deliverables) and their tests
#   build/win64  the same code and tests for x86_64: a test target only, for machines that cannot
#                run 32-bit code (scripts/wine-env.sh says which build this machine runs)
#   build/host   the pure units with AddressSanitizer/UBSan, fuzz targets and benchmarks
# Usage: scripts/build.sh [win32|win64|windows|host|all] [targets...]   (default: all; targets
#        only with a Windows tree)
#   windows  the Windows tree this machine runs its tests in
#   all      host and that tree; where that is build/win64, also the 32-bit deliverables, so that
#            what ships is still compiled on every machine
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-all}
shift || true

build_windows() {  # <win32|win64> [targets...]
  local tree=$1 toolchain
  shift
  if [ "$tree" = win64 ]; then toolchain=mingw-x86_64.cmake; else toolchain=mingw-i686.cmake; fi
  cmake -S "$root" -B "$root/build/$tree" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain" >/dev/null
  if [ $# -gt 0 ]; then
    cmake --build "$root/build/$tree" --target "$@"
  else
    cmake --build "$root/build/$tree"
  fi
}

mode=
if [ "$what" = windows ] || [ "$what" = all ]; then
  source "$root/scripts/wine-env.sh"
  mode=$CORVANE_WINE_MODE
fi

case "$what" in
  win32|win64) build_windows "$what" "$@" ;;
  windows) build_windows "$mode" "$@" ;;
  host|all) ;;
  *) echo "usage: scripts/build.sh [win32|win64|windows|host|all]" >&2; exit 2 ;;
esac
if [ "$what" = all ]; then
  build_windows "$mode"
  if [ "$mode" = win64 ]; then
    echo "build: the 32-bit deliverables (their tests run in build/win64 on this machine)"
    build_windows win32 Corvane Nimbrel Velmont Wardmill libcef
  fi
fi
if [ "$what" = all ] || [ "$what" = host ]; then
  cmake -S "$root" -B "$root/build/host" -G Ninja \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
  cmake --build "$root/build/host"
fi
