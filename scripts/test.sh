#!/usr/bin/env bash
# Builds Zorvane with warnings as errors and runs every test through CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORVANE_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh" -DZORVANE_WERROR=ON
cd "$build"
ctest --output-on-failure --timeout 300 -j "$(nproc)" "$@"
