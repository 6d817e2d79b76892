#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test under a virtual X display.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh"
build=${OC_BUILD_DIR:-$here/build}
cd "$build"
# The test programs share one X display, and some press keys and hold the mouse on it: they run
# one after another so that none sees another's input.
GDK_BACKEND=x11 xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure "$@"
