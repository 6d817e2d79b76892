#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test under a virtual X display.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh"
build=${OC_BUILD_DIR:-$here/build}
cd "$build"
# Every test program gets a virtual X display of its own, so they run side by side, one per core.
ctest --output-on-failure --parallel "${OC_JOBS:-$(nproc)}" "$@"
