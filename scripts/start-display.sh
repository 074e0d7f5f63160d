#!/usr/bin/env bash
# Prints the DISPLAY of this user's virtual display, started in the folder given (the user's private
# runtime folder) unless the one started earlier still runs.
# The display is started with -noreset: an X server resets itself whenever its last client leaves and
# refuses new clients for that moment, so a launch that checked the display just then would find none.
set -euo pipefail
state=$1
display_file=$state/zorvane-display

alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }

number=""
pid=""
if [ -f "$display_file" ]; then
    read -r number pid <"$display_file" || true
fi
if ! alive "$pid" || [ ! -S "/tmp/.X11-unix/X$number" ]; then
    number=""
    # Xvfb picks a free display number and writes it once it accepts connections.
    setsid Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1920x1080x24 3>"$display_file.new" \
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
        echo "start-display.sh: the virtual display did not start" >&2
        exit 1
    fi
    echo "$number $pid" >"$display_file"
    rm -f "$display_file.new"
fi
echo ":$number"
