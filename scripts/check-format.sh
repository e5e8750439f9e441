#!/usr/bin/env bash
# Checks that every C and C++ file of the project follows .clang-format; with --fix it rewrites
# the files that do not. Exits non-zero and lists the files when any differs.
# Usage: scripts/check-format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "check-format: clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 2
fi

mapfile -t files < <(git ls-files -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' |
                     grep -v -e '^tests/fuzz/corpus/' -e '/third_party/')
if [ "${1:-}" = --fix ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$format" -i
  echo "check-format: ${#files[@]} files formatted"
  exit 0
fi

# --dry-run names every line that would change ("<file>:<line>:<col>: warning: code should be
# clang-formatted"). Batches run in parallel; each passes on its file names in one write (a
# batch's names stay far below the pipe's atomic size), so batches never mix their lines.
mapfile -t differing < <(printf '%s\0' "${files[@]}" |
  xargs -0 -n 30 -P "$(nproc)" sh -c '"$0" --dry-run "$@" 2>&1 |
    sed -n -E "s/^(.*):[0-9]+:[0-9]+: (warning|error): code should be clang-formatted.*/\1/p" |
    sort -u' "$format" | sort)
if [ ${#differing[@]} -gt 0 ]; then
  echo "check-format: ${#differing[@]} of ${#files[@]} files differ from .clang-format" \
    "(scripts/check-format.sh --fix rewrites them):"
  printf '  %s\n' "${differing[@]}"
  exit 1
fi
echo "check-format: all ${#files[@]} files follow .clang-format"
