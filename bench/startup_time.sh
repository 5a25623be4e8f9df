#!/usr/bin/env bash
# Time from starting vellora to its window being mapped on a virtual X display, over several
# starts; prints each time and the median in milliseconds.
# Usage: bench/startup_time.sh [vellora executable] [starts]
set -euo pipefail

if [[ ${1:-} != --on-display ]]; then
    exec xvfb-run -a -s "-screen 0 800x600x24" "$0" --on-display "$@"
fi
shift
program=${1:-build/default/shell/vellora}
starts=${2:-15}

times=()
for ((i = 0; i < starts; ++i)); do
    begin=$(date +%s%N)
    QT_QPA_PLATFORM=xcb "$program" 2>/dev/null &
    pid=$!
    until id=$(xdotool search --onlyvisible --name '^Vellora$' 2>/dev/null | head -n 1) && [[ -n $id ]]; do
        sleep 0.002
    done
    end=$(date +%s%N)
    times+=($(((end - begin) / 1000000)))
    kill "$pid"
    wait "$pid" 2>/dev/null || true
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "starts: ${times[*]} ms"
echo "median: ${sorted[$((starts / 2))]} ms (of $starts starts)"
