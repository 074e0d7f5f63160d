#!/usr/bin/env bash
# Builds Zorvane and starts it, or hands the arguments (links, --run, --list-commands, ...) to the Zorvane
# that already runs. Where the shell has no session bus or no display, one of each is started for this
# user and kept: every later run, from any shell, reuses them and so reaches the same Zorvane.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORVANE_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh" >&2
if [ -x "$root/scripts/install-desktop-entry.sh" ]; then
    "$root/scripts/install-desktop-entry.sh" "$build/zorvane" >&2
fi

# The user's private runtime folder, else one of our own that only this user may enter.
state=${XDG_RUNTIME_DIR:-}
if [ -z "$state" ] || [ ! -d "$state" ] || [ ! -O "$state" ]; then
    state=/tmp/zorvane-run-$(id -u)
    mkdir -p -m 700 "$state"
    if [ ! -O "$state" ] || [ -L "$state" ]; then
        echo "run.sh: $state belongs to someone else" >&2
        exit 1
    fi
    chmod 700 "$state"
fi

# Links and later launches reach the running Zorvane over the session bus; a bare console has none.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    bus_socket=$state/zorvane-bus
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$bus_socket
    if ! dbus-send --bus="$DBUS_SESSION_BUS_ADDRESS" --dest=org.freedesktop.DBus --type=method_call \
        --print-reply / org.freedesktop.DBus.GetId >/dev/null 2>&1; then
        rm -f "$bus_socket"
        dbus-daemon --session --fork --address="$DBUS_SESSION_BUS_ADDRESS" >/dev/null
    fi
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    DISPLAY=$("$root/scripts/start-display.sh" "$state")
    export DISPLAY
fi

exec "$build/zorvane" "$@"
