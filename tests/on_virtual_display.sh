#!/usr/bin/env bash
# Runs a command on a virtual X display of its own and ends the display afterwards.
# - The server picks a free display number itself (-displayfd), so tests that start at the same
#   moment never choose the same number, as searching for a free one beforehand could.
# - It does not reset when its last client leaves (-noreset): a test's first look for a window,
#   made before a slow program has connected, would otherwise reset the server under the
#   program's own connection, and the program would find no display.
# Usage: on_virtual_display.sh <command> [arguments...]
set -euo pipefail

number_file=$(mktemp)
Xvfb -displayfd 3 -noreset -screen 0 800x600x24 -nolisten tcp 3>"$number_file" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$number_file"' EXIT

# The number is written once the server takes connections.
deadline=$((SECONDS + 30))
until [[ -s $number_file ]] || ((SECONDS >= deadline)); do
    kill -0 "$server" 2>/dev/null || { echo "the virtual display did not start" >&2; exit 1; }
    sleep 0.1
done
number=$(head -n 1 "$number_file")
[[ -n $number ]] || { echo "the virtual display did not start in 30 seconds" >&2; exit 1; }

# The windows' titles are Japanese, and xdotool matches them as text of the locale: in the C
# locale that CI may start with, no title would ever match.
export LC_ALL=C.UTF-8

status=0
DISPLAY=:$number "$@" || status=$?
exit "$status"
