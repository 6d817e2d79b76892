#!/usr/bin/env bash
# Configures and builds oculith into a build folder (default: build/). Arguments name the targets
# to build (default: everything, the test suite included).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${OC_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${OC_BUILD_TYPE:-RelWithDebInfo} >/dev/null
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
# OC_JOBS limits the compilers run at once on a shared machine.
cmake --build "$build" --parallel "${OC_JOBS:-$(nproc)}" "${targets[@]}"
