#!/usr/bin/env bash
# Configures and builds both trees:
#   build/win32  the Windows binaries (mingw-w64 cross build) and their tests
#   build/host   the pure units with AddressSanitizer/UBSan, fuzz targets and benchmarks
# Usage: scripts/build.sh [win32|host|all]   (default: all)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-all}

if [ "$what" = all ] || [ "$what" = win32 ]; then
  cmake -S "$root" -B "$root/build/win32" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
  cmake --build "$root/build/win32"
fi
if [ "$what" = all ] || [ "$what" = host ]; then
  cmake -S "$root" -B "$root/build/host" -G Ninja \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
  cmake --build "$root/build/host"
fi
