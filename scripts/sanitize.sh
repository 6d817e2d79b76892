#!/usr/bin/env bash
# Builds oculith with AddressSanitizer and UndefinedBehaviorSanitizer into its own build folder
# (default: build-asan/) and runs every test program under them, each on a virtual X display of
# its own. The sanitizer options come from ctest (see tests/CMakeLists.txt); extra arguments go
# to ctest, e.g. `bash scripts/sanitize.sh -R exporters`.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${OC_SANITIZE_BUILD_DIR:-$here/build-asan}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOC_SANITIZE=ON >/dev/null
cmake --build "$build" --parallel "${OC_JOBS:-3}"
cd "$build"
ctest --output-on-failure --parallel "${OC_JOBS:-3}" "$@"
