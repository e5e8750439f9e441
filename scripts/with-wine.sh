#!/usr/bin/env bash
# Runs one command inside the Wine test environment, e.g.
#   scripts/with-wine.sh ctest --test-dir build/win32 -R KvList
# The Wine of the tree the command names (build/win32 or build/win64) is used; a command that
# names neither gets the tree this machine runs ($CORVANE_WIN_BUILD).
set -uo pipefail
for arg in "$@"; do
  case "$arg" in
    *build/win64*) export CORVANE_WINE_MODE=win64 ;;
    *build/win32*) export CORVANE_WINE_MODE=win32 ;;
  esac
done
source "$(dirname "$0")/wine-env.sh"
trap wine_env_stop EXIT
wine_env_start || exit 1
"$@"
