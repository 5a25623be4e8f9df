#!/usr/bin/env bash
# One window a display, with the real program offscreen and a runtime folder of the test's own:
# a second start hands its files to the open window and ends at once with status 0, the window
# staying; a window killed with SIGKILL leaves its socket, which the next start takes over; a start
# on another display opens a window of its own; two starts at once leave one window.
# Usage: one_window_test.sh <vellora executable>
set -euo pipefail
program=$1
scratch=$(mktemp -d)
windows=()
cleanup() {
    for pid in "${windows[@]}"; do
        kill -9 "$pid" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
trap cleanup EXIT
unset DISPLAY WAYLAND_DISPLAY XDG_ACTIVATION_TOKEN
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$scratch/run XDG_CONFIG_HOME=$scratch/config
mkdir -m 700 "$XDG_RUNTIME_DIR"
echo data >"$scratch/a.txt"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Whether something accepts connections on the socket.
listening() {
    python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).connect(sys.argv[1])' "$1" 2>/dev/null
}

wait_until_listening() {
    for _ in $(seq 200); do
        listening "$1" && return 0
        sleep 0.1
    done
    fail "nothing listens on $1"
}

# Starts a window in the background; its process id is in $window.
open_window() {
    "$@" </dev/null >>"$scratch/windows.log" 2>&1 &
    window=$!
    windows+=("$window")
    # Not a job of this shell's, which would report each kill.
    disown "$window"
}

running() {
    kill -0 "$1" 2>/dev/null
}

socket=$XDG_RUNTIME_DIR/vellora-offscreen.socket
open_window "$program"
first=$window
wait_until_listening "$socket"

status=0
timeout 30 "$program" --shred "$scratch/a.txt" </dev/null || status=$?
((status == 0)) || fail "the second start ended with $status, not 0"
running "$first" || fail "the open window ended when it was handed files"
[[ -f $scratch/a.txt ]] || fail "a shred was handed over and ran without being asked"

kill -9 "$first"
while running "$first"; do
    sleep 0.1
done
[[ -S $socket ]] || fail "a killed window left no socket: the taking over is not tested"
listening "$socket" && fail "the killed window's socket still answers"
open_window "$program" "$scratch/a.txt"
taker=$window
wait_until_listening "$socket"
sleep 0.5
running "$taker" || fail "the start after a killed window did not stay open"
status=0
timeout 30 "$program" </dev/null || status=$?
((status == 0)) || fail "a start handing over to the window that took over ended with $status"
running "$taker" || fail "the window that took over ended"

# Another display: a window of its own, beside the first.
other=$XDG_RUNTIME_DIR/vellora-_42.socket
open_window env DISPLAY=:42 "$program"
wait_until_listening "$other"
sleep 0.5
running "$window" || fail "a start on another display did not open its own window"

# Two starts at once on a display without a window: one window, the other hands over to it.
open_window env DISPLAY=:43 "$program"
one=$window
open_window env DISPLAY=:43 "$program"
two=$window
wait_until_listening "$XDG_RUNTIME_DIR/vellora-_43.socket"
for _ in $(seq 100); do
    running "$one" && running "$two" || break
    sleep 0.1
done
sleep 0.5
left=0
running "$one" && left=$((left + 1))
running "$two" && left=$((left + 1))
((left == 1)) || fail "two starts at once left $left windows, not 1"

echo "a second start handed over, a killed window's socket was taken over, one window a display"
