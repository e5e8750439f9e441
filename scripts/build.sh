#!/usr/bin/env bash
# Configures and builds the trees:
#   build/win32  the Windows binaries (mingw-w64 i686 cross build: the deliverables), their tests,
#                fakes and benchmark programs
#   build/win64  the same code, tests, fakes and benchmarks for x86_64: a test target only (nothing
#                ships from it), which also runs on machines that cannot run 32-bit code
#   build/host   the pure units with AddressSanitizer/UBSan, fuzz targets and benchmarks
# Usage: scripts/build.sh [win32|win64|windows|host|all] [targets...]   (default: all; targets
#        only with a Windows tree)
#   windows  the Windows tree this machine runs by default (scripts/wine-env.sh decides)
#   all      host and both Windows trees whole, benchmark programs included, on every machine:
#            a change that breaks either tree fails here whichever tree the machine can run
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

build_host() {  # [targets...]
  cmake -S "$root" -B "$root/build/host" -G Ninja \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
  if [ $# -gt 0 ]; then
    cmake --build "$root/build/host" --target "$@"
  else
    cmake --build "$root/build/host"
  fi
}

case "$what" in
  win32|win64) build_windows "$what" "$@" ;;
  windows)
    source "$root/scripts/wine-env.sh"
    build_windows "$CORVANE_WINE_MODE" "$@"
    ;;
  host) build_host ;;
  all)
    for tree in win32 win64; do
      echo "build: build/$tree (deliverables, tests, fakes, benchmark programs)"
      build_windows "$tree" all benchmarks
    done
    echo "build: build/host (pure units, fuzz targets, benchmark programs)"
    build_host all benchmarks
    ;;
  *) echo "usage: scripts/build.sh [win32|win64|windows|host|all] [targets...]" >&2; exit 2 ;;
esac
