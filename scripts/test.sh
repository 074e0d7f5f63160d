#!/usr/bin/env bash
# Builds Zorvane with warnings as errors and runs every test through CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORVANE_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh" -DZORVANE_WERROR=ON
cd "$build"
# One test per core; the tests wait for what they start however busy that makes the machine. A build that
# registered no test fails rather than passing empty.
ctest --output-on-failure --timeout 300 --no-tests=error -j "$(nproc)" "$@"
