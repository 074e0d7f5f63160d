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

alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }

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
    display_file=$state/zorvane-display
    number=""
    pid=""
    if [ -f "$display_file" ]; then
        read -r number pid <"$display_file" || true
    fi
    if ! alive "$pid" || [ ! -S "/tmp/.X11-unix/X$number" ]; then
        # Xvfb picks a free display number and writes it once it accepts connections.
        setsid Xvfb -displayfd 3 -nolisten tcp -screen 0 1920x1080x24 3>"$display_file.new" \
            </dev/null >/dev/null 2>&1 &
        pid=$!
        for _ in $(seq 100); do
            if [ "$(wc -l <"$display_file.new")" -ge 1 ]; then
                number=$(tr -dc '0-9' <"$display_file.new")
                break
            fi
            alive "$pid" || break
            sleep 0.1
        done
        if [ -z "$number" ]; then
            echo "run.sh: the virtual display did not start" >&2
            exit 1
        fi
        echo "$number $pid" >"$display_file"
        rm -f "$display_file.new"
    fi
    export DISPLAY=:$number
fi

exec "$build/zorvane" "$@"
