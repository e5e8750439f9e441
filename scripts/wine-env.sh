#!/usr/bin/env bash
# Sourced by the build, test, run and bench scripts: picks the Windows build that this machine
# can run, prepares what its binaries need under Wine and tears down only what it started itself
# (by process id).
#
#   wine_env_mode    sets CORVANE_WINE_MODE (win32 or win64), CORVANE_WIN_BUILD (the build tree
#                    of that mode) and CORVANE_WINE_REASON (why, for the scripts' output). The
#                    32-bit build where the machine runs 32-bit code; the 64-bit build, under
#                    64-bit Wine, where it cannot or where CORVANE_WIN64=1 forces it.
#   wine_env_start   Xvfb on a free display, the private prefix of the mode (made once, cached
#                    outside the build tree), the Chinese locale (ANSI code page 936), one
#                    persistent wineserver for the whole run.
#   wine_env_stop    stops the wineserver and Xvfb that wine_env_start started.

CORVANE_ROOT=${CORVANE_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
CORVANE_CACHE=${CORVANE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/corvane}

# Whether this machine executes 32-bit x86 code: runs a tiny i386 program (an ELF file of 93
# bytes that only calls exit(0)). Some kernels run 64-bit user code only; there every i386
# program, 32-bit Wine included, fails with "Exec format error".
_wine_env_runs_i386() {
  local probe=$CORVANE_CACHE/i386-probe
  mkdir -p "$CORVANE_CACHE"
  if [ ! -x "$probe" ]; then
    # ELF header (52 bytes), one loadable segment (32 bytes), then: mov eax,1; xor ebx,ebx;
    # int 0x80.
    printf '%b' \
      '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00' \
      '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00' \
      '\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00' \
      '\x00\x00\x00\x00' \
      '\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08' \
      '\x5d\x00\x00\x00\x5d\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00' \
      '\xb8\x01\x00\x00\x00\x31\xdb\xcd\x80' >"$probe.tmp" && chmod +x "$probe.tmp" &&
      mv "$probe.tmp" "$probe"
  fi
  "$probe" 2>/dev/null || return 1
  # A kernel without 32-bit support still "runs" it through a registered emulator (qemu user
  # mode in binfmt_misc), at about 100 s for each Wine process start: that does not count.
  ! grep -qsx enabled /proc/sys/fs/binfmt_misc/qemu-i386 /proc/sys/fs/binfmt_misc/qemu-i386-static
}

wine_env_mode() {
  if [ -z "${CORVANE_WINE_MODE:-}" ]; then
    if [ "${CORVANE_WIN64:-}" = 1 ]; then
      CORVANE_WINE_MODE=win64
      CORVANE_WINE_REASON="CORVANE_WIN64=1 forces the 64-bit build"
    elif _wine_env_runs_i386; then
      CORVANE_WINE_MODE=win32
      CORVANE_WINE_REASON="this machine runs 32-bit code"
    else
      CORVANE_WINE_MODE=win64
      CORVANE_WINE_REASON="this machine cannot run 32-bit code (a 32-bit test program did not start), so 32-bit Wine cannot either"
    fi
  fi
  CORVANE_WINE_REASON=${CORVANE_WINE_REASON:-"the $CORVANE_WINE_MODE build was asked for"}
  CORVANE_WIN_BUILD=build/$CORVANE_WINE_MODE
  export CORVANE_WINE_MODE CORVANE_WINE_REASON CORVANE_WIN_BUILD
}

# The Windows trees whose tests this machine runs, one a line as "<tree> <why>": both where it
# runs 32-bit code (64-bit Wine runs on every machine), build/win64 alone where it cannot or where
# CORVANE_WIN64=1 forces the 64-bit-only mode.
wine_env_runnable_trees() {
  if [ "${CORVANE_WIN64:-}" != 1 ] && _wine_env_runs_i386; then
    echo "win32 this machine runs 32-bit code"
    echo "win64 64-bit Wine runs on every machine"
  elif [ "${CORVANE_WIN64:-}" = 1 ]; then
    echo "win64 CORVANE_WIN64=1 forces the 64-bit-only mode"
  else
    echo "win64 this machine cannot run 32-bit code (a 32-bit test program did not start), so 32-bit Wine cannot either"
  fi
}

wine_env_mode
# One prefix per checkout and mode, so runs from different checkouts never share a wineserver.
_corvane_key=$(printf '%s' "$CORVANE_ROOT" | md5sum | cut -c1-12)
if [ "$CORVANE_WINE_MODE" = win64 ]; then
  # /usr/bin/wine and the tools that call it pick the 32-bit loader whenever it is installed;
  # a folder of our own first on PATH sends "wine" to the 64-bit one.
  _corvane_wine64_bin=$CORVANE_CACHE/wine64-bin
  mkdir -p "$_corvane_wine64_bin"
  for _w in wine wine-stable; do
    if [ ! -x "$_corvane_wine64_bin/$_w" ]; then
      printf '#!/bin/sh\nexec /usr/lib/wine/wine64 "$@"\n' >"$_corvane_wine64_bin/$_w.tmp"
      chmod +x "$_corvane_wine64_bin/$_w.tmp"
      mv "$_corvane_wine64_bin/$_w.tmp" "$_corvane_wine64_bin/$_w"
    fi
  done
  case ":$PATH:" in *":$_corvane_wine64_bin:"*) ;; *) export PATH=$_corvane_wine64_bin:$PATH ;; esac
  export WINELOADER=/usr/lib/wine/wine64
  export WINEARCH=win64
  export WINEPREFIX=${CORVANE_WINEPREFIX:-$CORVANE_CACHE/prefix64-$_corvane_key}
else
  export WINEPREFIX=${CORVANE_WINEPREFIX:-$CORVANE_CACHE/prefix-$_corvane_key}
  # A shell that sourced this file for the 64-bit mode before (the test script runs both trees)
  # must not keep sending "wine" to the 64-bit loader.
  unset WINELOADER WINEARCH
  PATH=$(printf '%s' ":$PATH:" | sed "s#:$CORVANE_CACHE/wine64-bin:#:#g; s#^:##; s#:\$##")
  export PATH
fi
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}

_WINE_ENV_XVFB_PID=
_WINE_ENV_SERVER_PID=

_wine_env_locale() {
  local dir=$CORVANE_CACHE/locale
  mkdir -p "$dir"
  (
    flock 9
    if [ ! -e "$dir/zh_CN.UTF-8/LC_CTYPE" ]; then
      echo "wine-env: compiling the zh_CN.UTF-8 locale"
      localedef -i zh_CN -f UTF-8 "$dir/zh_CN.UTF-8" >/dev/null 2>&1 || true
    fi
  ) 9>"$dir/.lock"
  export LOCPATH=$dir
  # (bash itself cannot load a locale from LOCPATH and would warn; the Wine processes can.)
  export LC_ALL=zh_CN.UTF-8 2>/dev/null
}

_wine_env_display() {
  if [ -n "${CORVANE_DISPLAY:-}" ]; then
    export DISPLAY=$CORVANE_DISPLAY
    return
  fi
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  _WINE_ENV_XVFB_PID=$!
  local num
  read -r -t 20 num <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$num" ]; then
    echo "wine-env: Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=:$num
}

_wine_env_prefix() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      echo "wine-env: creating the Wine prefix $WINEPREFIX"
      wineboot -i >/dev/null 2>&1 || true
      wineserver -w
    fi
  ) 9>"$WINEPREFIX.lock"
}

# A program that crashes under Wine starts the debugger, whose crash dialog waits on the test
# display for a click that never comes: the test then hangs until its time-out. Without the
# dialog the debugger prints the crash's backtrace and ends the program at once.
_wine_env_no_crash_dialog() {
  grep -q '^"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg" 2>/dev/null && return
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    >/dev/null 2>&1 || true
}

wine_env_start() {
  _wine_env_locale
  _wine_env_display || return 1
  _wine_env_prefix
  wineserver -p -f >/dev/null 2>&1 &
  _WINE_ENV_SERVER_PID=$!
  sleep 0.3
  if ! kill -0 "$_WINE_ENV_SERVER_PID" 2>/dev/null; then
    # A server for this prefix is already up (left by an earlier run): use it, don't stop it.
    echo "wine-env: reusing the running wineserver of $WINEPREFIX"
    _WINE_ENV_SERVER_PID=
  fi
  # Warm up: the first process of a server starts the prefix's services.
  wine cmd /c exit >/dev/null 2>&1 || true
  _wine_env_no_crash_dialog
}

wine_env_stop() {
  if [ -n "$_WINE_ENV_SERVER_PID" ]; then
    # "wineserver -k" ends the server with every process of the prefix (services, explorer,
    # device hosts); a plain kill of the server leaves those running, and they pile up run
    # after run until the machine runs out of memory.
    wineserver -k 2>/dev/null || kill "$_WINE_ENV_SERVER_PID" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$_WINE_ENV_SERVER_PID" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$_WINE_ENV_SERVER_PID" 2>/dev/null || true
    _WINE_ENV_SERVER_PID=
  fi
  if [ -n "$_WINE_ENV_XVFB_PID" ]; then
    kill "$_WINE_ENV_XVFB_PID" 2>/dev/null || true
    wait "$_WINE_ENV_XVFB_PID" 2>/dev/null || true
    _WINE_ENV_XVFB_PID=
  fi
}
