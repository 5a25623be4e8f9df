#!/usr/bin/env bash
# Time from a fresh clone to the window being mapped: clones the repository at a commit into a
# temporary folder, runs its scripts/run.sh on a virtual X display and stops the clock when the
# window shows; prints each time and the median in seconds. The packages must be installed
# already (scripts/setup.sh), so that only the clone, the configuration and the build count.
# Usage: bench/clone_to_window.sh [commit] [runs]
set -euo pipefail

if [[ ${1:-} != --on-display ]]; then
    exec xvfb-run -a -s "-screen 0 800x600x24" "$0" --on-display "$@"
fi
shift
repository=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
commit=$(git -C "$repository" rev-parse "${1:-HEAD}")
runs=${2:-3}

times=()
for ((i = 0; i < runs; ++i)); do
    clone=$(mktemp -d)
    begin=$(date +%s%N)
    git clone -q --no-checkout "$repository" "$clone/vellora"
    git -C "$clone/vellora" checkout -q "$commit"
    QT_QPA_PLATFORM=xcb "$clone/vellora/scripts/run.sh" >"$clone/run.log" 2>&1 &
    pid=$!
    until id=$(xdotool search --onlyvisible --name '^Vellora$' 2>/dev/null | head -n 1) && [[ -n $id ]]; do
        kill -0 "$pid" 2>/dev/null || { cat "$clone/run.log" >&2; exit 1; }
        sleep 0.05
    done
    end=$(date +%s%N)
    times+=("$(((end - begin) / 1000000))")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    rm -rf "$clone"
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
seconds() { printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)); }
echo "commit $commit, runs: $(for t in "${times[@]}"; do seconds "$t"; echo -n ' '; done)s"
echo "median: $(seconds "${sorted[$((runs / 2))]}") s (of $runs runs)"
