#!/usr/bin/env bash
# Builds Zorvane with warnings as errors, checks the C++ formatting and runs every test through CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORVANE_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh" -DZORVANE_WERROR=ON
# Formatting is checked with the rest, so that the committed .clang-format keeps holding.
"$root/scripts/check-format.sh"
cd "$build"
# One test per core; the tests wait for what they start however busy that makes the machine. A build that
# registered no test fails rather than passing empty.
ctest --output-on-failure --timeout 300 --no-tests=error -j "$(nproc)" "$@"
