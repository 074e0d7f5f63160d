#!/usr/bin/env bash
# Registers a build of Zorvane with the desktop for the current user: a desktop entry in
# $XDG_DATA_HOME/applications that starts it and opens "zorvane" links with it.
# Usage: install-desktop-entry.sh <path-to-zorvane>
#
# Registration is a convenience, never a reason to stop: desktop tools that are missing or fail are
# skipped with a note, and the script still succeeds.
set -uo pipefail

if [ $# -ne 1 ] || [ -z "$1" ]; then
    echo "usage: $0 <path-to-zorvane>" >&2
    exit 2
fi

here=${0%/*}
[ "$here" = "$0" ] && here=.
template="$here/../resources/zorvane.desktop.in"
executable=$1
case $executable in
    /*) ;;
    *) executable="$PWD/$executable" ;;
esac

note() { echo "install-desktop-entry: $*" >&2; }

case $executable in
    *$'\n'* | *$'\r'*)
        note "the path holds a line break; no desktop entry written"
        exit 0
        ;;
esac

# The Exec key's rules: a literal % is doubled; an argument with a reserved character goes in double
# quotes, inside which ", `, $ and \ take a backslash; then the value's own escaping doubles every
# backslash once more.
argument=${executable//%/%%}
reserved=$' \t"\'\\><~|&;$*?#()`'
if [[ $argument == *["$reserved"]* ]]; then
    argument=${argument//\\/'\\'}
    argument=${argument//\"/'\"'}
    argument=${argument//\`/'\`'}
    argument=${argument//\$/'\$'}
    argument="\"$argument\""
fi
exec_value=${argument//\\/'\\'}

content=
if ! IFS= read -r -d '' content < "$template"; then
    [ -n "$content" ] || { note "cannot read $template; no desktop entry written"; exit 0; }
fi
placeholder='@ZORVANE_DESKTOP_EXEC@'
content=${content//"$placeholder"/"$exec_value"}

applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
entry="$applications/zorvane.desktop"
if ! mkdir -p "$applications" || ! printf '%s' "$content" > "$entry.tmp" || ! mv -f "$entry.tmp" "$entry"; then
    note "cannot write $entry; links will not open Zorvane"
    exit 0
fi

if command -v xdg-mime > /dev/null 2>&1; then
    xdg-mime default zorvane.desktop x-scheme-handler/zorvane || note "xdg-mime failed; links may open elsewhere"
else
    note "xdg-mime not found; the desktop picks the link handler from the entry alone"
fi
if command -v update-desktop-database > /dev/null 2>&1; then
    update-desktop-database "$applications" || note "update-desktop-database failed"
fi
exit 0
