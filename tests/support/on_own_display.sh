#!/usr/bin/env bash
# Runs one test program on a virtual X display of its own. Several test programs press keys and
# move the pointer; each on its own display, they can run side by side without seeing each other's
# input. Xvfb picks a free display number itself (-displayfd), so parallel starts never collide.
set -u
folder=$(mktemp -d)
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$folder/display" 2>"$folder/xvfb.log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$folder"' EXIT
for _ in $(seq 200); do
  [ -s "$folder/display" ] && break
  kill -0 "$server" 2>/dev/null || { cat "$folder/xvfb.log" >&2; exit 1; }
  sleep 0.05
done
[ -s "$folder/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$folder/display")"
"$@"
