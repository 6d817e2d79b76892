#!/usr/bin/env bash
# Sets up the machine, builds oculith (the program and what it reads at run time, not the tests)
# and starts it with the given arguments.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" oculith
exec "${OC_BUILD_DIR:-$here/build}/bin/oculith" "$@"
