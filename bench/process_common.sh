# Shared by the process benchmarks: paths, a work folder, timing and medians. Sourced, not run.
# The figures are medians of several runs in one session; the machine is shared, so compare
# ratios rather than absolute times.

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${VELLORA_BUILD:-build/default}
cli=$build/cli/vellora-cli
runs=${RUNS:-5}
if [[ ! -x $cli ]]; then
    echo "Build first: cmake --preset default && cmake --build --preset default" >&2
    exit 2
fi

# On the disk of the build folder unless VELLORA_BENCH_DIR names another place.
work_parent=${VELLORA_BENCH_DIR:-$build}
mkdir -p "$work_parent"
work=$(mktemp -d "$work_parent/vellora-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
printf 'benchmark password\n' > "$work/pw"

# make_file PATH MIB: random contents, so that nothing is sparse or compressible.
make_file() {
    head -c "$(($2 * 1024 * 1024))" /dev/urandom > "$1"
    sync
}

# elapsed COMMAND...: the wall-clock seconds of one run; its output is dropped.
elapsed() {
    local start=$EPOCHREALTIME
    "$@" > /dev/null
    local end=$EPOCHREALTIME
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", e - s }'
}

# median: the median of the numbers on standard input, one a line.
median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
