#!/usr/bin/env bash
# Sets up the machine, builds the four deliverables and shows what was built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
bash scripts/build.sh win32
echo
echo "Built in build/win32/bin:"
for f in Corvane.dll Nimbrel.dll Velmont.exe Wardmill.exe; do
  if [ -f "build/win32/bin/$f" ]; then
    printf "  %-13s %s bytes\n" "$f" "$(stat -c %s "build/win32/bin/$f")"
  else
    printf '  %-13s missing\n' "$f"
  fi
done
echo "The main program does not start the client yet: its start-up is still to be built."
