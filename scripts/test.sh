#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test under a virtual X display.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh"
build=${OC_BUILD_DIR:-$here/build}
cd "$build"
# Every test program gets a virtual X display of its own, so OC_TEST_JOBS may run several side by
# side; one at a time by default, as the tests that hover and drag with the pointer wait on the
# window system and are surest on a machine that is not busy compiling or testing.
ctest --output-on-failure --parallel "${OC_TEST_JOBS:-1}" "$@"
