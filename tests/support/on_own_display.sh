#!/usr/bin/env bash
# Runs one test program on a virtual X display of its own. Several test programs press keys and
# move the pointer; each on its own display, they can run side by side without seeing each other's
# input. Xvfb picks a free display number itself (-displayfd), so parallel starts never collide.
#
# OC_TEST_SCREEN sets the screen's size (default 1280x1024); OC_TEST_WINDOW_MANAGER=openbox puts a
# window manager on it, which frames, places and sizes the windows as on a user's desktop.
set -u
folder=$(mktemp -d)
Xvfb -displayfd 5 -screen 0 "${OC_TEST_SCREEN:-1280x1024}x24" -nolisten tcp -noreset 5>"$folder/display" \
  2>"$folder/xvfb.log" &
server=$!
manager=
trap 'kill $manager "$server" 2>/dev/null; wait $manager "$server" 2>/dev/null; rm -rf "$folder"' EXIT
for _ in $(seq 200); do
  [ -s "$folder/display" ] && break
  kill -0 "$server" 2>/dev/null || { cat "$folder/xvfb.log" >&2; exit 1; }
  sleep 0.05
done
[ -s "$folder/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$folder/display")"
if [ "${OC_TEST_WINDOW_MANAGER:-}" = openbox ]; then
  # The tests wait until it has taken the screen.
  openbox --sm-disable >"$folder/manager.log" 2>&1 &
  manager=$!
fi
"$@"
