#!/bin/sh
# Runs a test once its virtual display answers. When the first display number xvfb-run -a tries is taken,
# it may start the command before the display it moved on to accepts clients, and an application started
# then fails with "could not connect to display".
tries=0
until xdotool getdisplaygeometry >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ "$tries" -ge 300 ]; then
        echo "display $DISPLAY never answered" >&2
        exit 1
    fi
    sleep 0.1
done
exec "$@"
