#!/usr/bin/env bash
# Builds Zorvane and starts it; without a display it runs on a virtual X display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORVANE_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
if [ -x "$root/scripts/install-desktop-entry.sh" ]; then
    "$root/scripts/install-desktop-entry.sh" "$build/zorvane"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    exec xvfb-run -a "$build/zorvane" "$@"
fi
exec "$build/zorvane" "$@"
