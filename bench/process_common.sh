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

# make_small_files FOLDER COUNT KIB: COUNT files of KIB KiB each, random contents, named in order.
make_small_files() {
    mkdir -p "$1"
    head -c "$(($2 * $3 * 1024))" /dev/urandom | split -b "$(($3 * 1024))" -a 5 -d - "$1/file-"
    sync
}

# require_disk: refuses a work folder in memory, where a flush costs nothing, and names the file
# system the figures come from.
require_disk() {
    local type
    type=$(stat -f -c %T "$work")
    case $type in
        tmpfs | ramfs)
            echo "$work is on $type, in memory: set VELLORA_BENCH_DIR to a folder on a disk" >&2
            exit 2
            ;;
    esac
    echo "work folder: $work ($type)"
}

# elapsed COMMAND...: the wall-clock seconds of one run; its output is dropped. A run that fails
# gives no time but its status, so that a job that stopped early is never taken for a fast one
# (the caller's command substitution does not see errexit).
elapsed() {
    local start=$EPOCHREALTIME status=0
    "$@" > /dev/null || status=$?
    local end=$EPOCHREALTIME
    if ((status != 0)); then
        echo "failed with status $status: $*" >&2
        return "$status"
    fi
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", e - s }'
}

# median: the median of the numbers on standard input, one a line.
median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
