#!/usr/bin/env bash
# Sourced by the test and run scripts: prepares what the Windows binaries need under Wine and
# tears down only what it started itself (by process id).
#
#   wine_env_start   Xvfb on a free display, the private prefix (made once, cached outside
#                    the build tree), the Chinese locale (ANSI code page 936), one persistent
#                    wineserver for the whole run.
#   wine_env_stop    stops the wineserver and Xvfb that wine_env_start started.

CORVANE_ROOT=${CORVANE_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
CORVANE_CACHE=${CORVANE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/corvane}

# One prefix per checkout, so runs from different checkouts never share a wineserver.
_corvane_key=$(printf '%s' "$CORVANE_ROOT" | md5sum | cut -c1-12)
export WINEPREFIX=${CORVANE_WINEPREFIX:-$CORVANE_CACHE/prefix-$_corvane_key}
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
