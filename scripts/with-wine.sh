#!/usr/bin/env bash
# Runs one command inside the Wine test environment, e.g.
#   scripts/with-wine.sh ctest --test-dir build/win32 -R KvList
# (build/win64 on a machine that cannot run 32-bit code: $CORVANE_WIN_BUILD names the tree).
set -uo pipefail
source "$(dirname "$0")/wine-env.sh"
trap wine_env_stop EXIT
wine_env_start || exit 1
"$@"
