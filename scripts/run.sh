#!/usr/bin/env bash
# Builds Zorvane and starts it; without a display it runs on a virtual X display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORVANE_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
if [ -x "$root/scripts/install-desktop-entry.sh" ]; then
    "$root/scripts/install-desktop-entry.sh" "$build/zorvane"
fi
launcher=()
# Links and later launches reach the running Zorvane over the session bus; a bare console has none.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
    launcher+=(dbus-run-session --)
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    launcher+=(xvfb-run -a)
fi
exec "${launcher[@]}" "$build/zorvane" "$@"
