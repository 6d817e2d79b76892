#!/usr/bin/env bash
# Sets up the machine, builds oculith and starts it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh"
exec "${OC_BUILD_DIR:-$here/build}/bin/oculith" "$@"
