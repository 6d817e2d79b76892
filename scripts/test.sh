#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test under a virtual X display.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh"
build=${OC_BUILD_DIR:-$here/build}
cd "$build"
# Every test program gets a virtual X display of its own, so several run side by side without seeing
# each other's pointer and keys. The programs that drive windows spend most of their time waiting for
# the window system, so by default twice as many run as there are cores (OC_TEST_JOBS sets it), the
# longest first.
ctest --output-on-failure --parallel "${OC_TEST_JOBS:-$(($(nproc) * 2))}" "$@"
