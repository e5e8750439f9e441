#!/usr/bin/env bash
# Sets up the machine, builds the client and starts it with the sample application bundled in
# the repository (sample/): Velmont.exe under Wine on the user's display, or on a virtual one
# (Xvfb) when there is none. The sample runs from build/win32/sample-run/ (build/win64/ on a
# machine that cannot run 32-bit code), a copy of the built installation that keeps its settings
# and logs between runs.
#   With a display: the client runs until its main window is closed.
#   Without one: the client runs until its sample page has answered everything (at most two
#   minutes), a picture of the virtual screen is saved to build/sample-run.png, and the client
#   is ended.
# Beside it runs the sample's local site on 127.0.0.1:18765, which the manifest lists under its
# offline settings: from the second start on, the page shows the site's notice from the offline
# cache (and says so) before it asks the site again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# A Chinese font, so that the pages' Chinese texts are drawn (the tests compare texts, not glyphs).
bash scripts/setup.sh fonts-wqy-microhei
source scripts/wine-env.sh
if [ "$CORVANE_WINE_MODE" = win64 ]; then
  echo "Note: the client runs from the 64-bit test build ($CORVANE_WINE_REASON);" \
    "the shipped binaries are the 32-bit ones of build/win32."
fi
bash scripts/build.sh "$CORVANE_WINE_MODE" velmont_sample screen_capture

run=$CORVANE_WIN_BUILD/sample-run
mkdir -p "$run"
cp -ru "$CORVANE_WIN_BUILD"/sample-app/. "$run/"

# The sample's local site, listed under its manifest's offline settings: a notice stamped with
# this start's time. The page shows it from the offline cache from the second start on.
site=$CORVANE_WIN_BUILD/sample-site
mkdir -p "$site"
echo "本地站点 $(date '+%Y-%m-%d %H:%M:%S') 写下的通知 (notice of $(date '+%H:%M:%S'))" >"$site/notice.txt"
site_server=
if python3 -c 'import socket; s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1); s.bind(("127.0.0.1", 18765))' 2>/dev/null; then
  python3 -m http.server 18765 --bind 127.0.0.1 --directory "$site" >/dev/null 2>&1 &
  site_server=$!
else
  echo "Note: port 18765 is taken; the sample's local site is not served this time"
fi
stop_all() {
  [ -n "$site_server" ] && kill "$site_server" 2>/dev/null
  wine_env_stop
}
trap stop_all EXIT
headless=
if [ -n "${DISPLAY:-}" ] && [ -z "${CORVANE_HEADLESS:-}" ]; then
  export CORVANE_DISPLAY=$DISPLAY
else
  headless=1
fi
wine_env_start

echo "Starting Velmont with the sample application (display $DISPLAY)"
if [ -z "$headless" ]; then
  (cd "$run" && wine Velmont.exe)
  exit 0
fi

(cd "$run" && exec wine Velmont.exe) &
client=$!
# The sample page's last synchronous call is app.GetUserToken (logged by the framework); its
# secondary window follows at once.
for _ in $(seq 240); do
  kill -0 "$client" 2>/dev/null || break
  if grep -aq "GetUserToken" "$run"/Temp/*.log 2>/dev/null; then sleep 2; break; fi
  sleep 0.5
done
# The secondary window opens over the main one; it is set apart for the picture.
wine "$CORVANE_WIN_BUILD"/bin/screen_capture.exe "$(winepath -w "$root/build/sample-run.png")" \
  "Velmont sample: secondary window" &&
  echo "Picture of the screen: build/sample-run.png"
kill "$client" 2>/dev/null || true
wait "$client" 2>/dev/null || true
