#!/usr/bin/env bash
# Runs one Windows program of the tests under Wine (ctest's emulator in the cross builds) with its
# output in a file, then passes the output on.
# Wine starts its helper processes (the desktop process, console hosts) from whichever program
# first needs them, and they inherit that program's standard output. Were it ctest's pipe, ctest
# would wait for the pipe to close long after the test had ended and report a test that passed
# as timed out; with a file they hold the file and nothing waits for it.
# A program still running after CORVANE_RUN_SECONDS (default 280, under ctest's 300) is ended
# here, so that its output up to then is still shown.
out=$(mktemp "${TMPDIR:-/tmp}/corvane-run.XXXXXX") || exit 1
trap 'rm -f "$out"' EXIT
limit=${CORVANE_RUN_SECONDS:-280}
timeout --kill-after=5 "$limit" wine "$@" </dev/null >"$out" 2>&1
rc=$?
# Every test program prints before it does anything else, so a failure with no output at all is
# Wine failing to start it (seen once in thousands of starts on a loaded machine): start it once
# more, saying so. A program that fails that way twice still fails.
if [ "$rc" -ne 0 ] && [ "$rc" -ne 124 ] && [ ! -s "$out" ]; then
  echo "wine-run: wine ended with $rc before $1 printed anything; starting it again"
  timeout --kill-after=5 "$limit" wine "$@" </dev/null >"$out" 2>&1
  rc=$?
fi
cat "$out"
[ "$rc" -eq 124 ] && echo "wine-run: $1 did not end within $limit s and was ended"
# A fault that no handler took starts Wine's debugger, which prints the backtrace and ends the
# program, at times with exit code 0 (a crash on a thread of the C++ runtime): such a run fails.
if [ "$rc" -eq 0 ] && grep -q '^wine: Unhandled ' "$out"; then
  echo "wine-run: $1 ended with an unhandled exception (above)"
  rc=1
fi
exit "$rc"
