#!/usr/bin/env bash
# vellora-cli encrypt of 1,000 files of 100 KiB with its default number of jobs (one for each core
# available to it) against --jobs 1 (one file after another), as a ratio of medians; then the same
# on two cores only (taskset -c 0,1), where the default must not lose to one job at a time.
# Goals: on all cores the default at least 4 times as fast as --jobs 1; on two cores no slower.
# Then the default against fixed counts of jobs (COUNTS, default 2 4 6 8 and one per core), on the
# disk and in memory: goal, the default no slower than the best of them.
# Beside them, cp -r of the same folder and one sync: what the disk alone takes to write as many
# bytes into as many files, which no number of jobs can go below; and the same comparison in
# memory (/dev/shm), where the disk does not set the limit and the cores do.
# The two run in turns, round after round (RUNS, default 5), each after a sync with nothing waiting
# to be written, and every output is checked before its time counts.
# Run by hand after a default build: bench/batch_jobs.sh
source "$(dirname "$0")/process_common.sh"
require_disk

files=1000
batch=$work/batch
make_small_files "$batch" "$files" 100

# A vellora-cli without --jobs refuses it as bad usage; say so rather than time something else.
printf 'probe\n' > "$work/probe"
probe_status=0
"$cli" encrypt --jobs 1 --password-file "$work/pw" "$work/probe" > /dev/null 2> "$work/probe.err" || probe_status=$?
if ((probe_status == 2)); then
    echo "This vellora-cli does not take --jobs, so there is nothing to compare. It said:" >&2
    cat "$work/probe.err" >&2
    exit 2
elif ((probe_status != 0)); then
    echo "vellora-cli encrypt --jobs 1 of one small file failed with status $probe_status:" >&2
    cat "$work/probe.err" >&2
    exit 1
fi

# encrypt_once [PREFIX...] [OPTION...]: the seconds of one encrypt of the whole folder, the last
# round's outputs removed first; fails unless every file got its output.
encrypt_once() {
    find "$batch" -name '*.VLX' -delete
    sync
    local seconds made
    seconds=$(elapsed "$@" --password-file "$work/pw" "$batch") || return
    made=$(find "$batch" -name '*.VLX' | wc -l)
    if ((made != files)); then
        echo "$* made $made outputs of $files" >&2
        return 1
    fi
    echo "$seconds"
}

# compare LABEL GOAL [PREFIX...]: the default against --jobs 1, in turns; GOAL is the least ratio.
compare() {
    local label=$1 goal=$2 usual one
    shift 2
    for ((i = 0; i < runs; i++)); do
        usual=$(encrypt_once "$@" "$cli" encrypt)
        one=$(encrypt_once "$@" "$cli" encrypt --jobs 1)
        echo "$usual $one"
    done > "$work/rounds"
    awk -v label="$label" -v goal="$goal" -v runs="$runs" -v cores="$("$@" nproc)" \
        -v usual="$(cut -d' ' -f1 "$work/rounds" | median)" -v one="$(cut -d' ' -f2 "$work/rounds" | median)" 'BEGIN {
        printf "%s (%d cores available), medians of %d rounds:\n", label, cores, runs
        printf "  default jobs: %7.3f s\n  --jobs 1:     %7.3f s\n", usual, one
        printf "  the default %.2f times as fast as --jobs 1 (goal: at least %.1f): %s\n", one / usual, goal,
            (one / usual >= goal ? "goal met" : "goal missed")
    }'
}

# against_fixed LABEL: the default against --jobs N for each N of COUNTS, in turns; the default
# should take no longer than the fastest of them.
against_fixed() {
    local label=$1 line count
    local -a counts
    read -r -a counts <<< "${COUNTS:-2 4 6 8 $(nproc)}"
    for ((i = 0; i < runs; i++)); do
        line=$(encrypt_once "$cli" encrypt)
        for count in "${counts[@]}"; do
            line+=" $(encrypt_once "$cli" encrypt --jobs "$count")"
        done
        echo "$line"
    done > "$work/fixed"
    local -a medians
    for ((c = 1; c <= ${#counts[@]} + 1; c++)); do
        medians+=("$(cut -d' ' -f"$c" "$work/fixed" | median)")
    done
    awk -v label="$label" -v runs="$runs" -v counts="${counts[*]}" -v medians="${medians[*]}" 'BEGIN {
        n = split(counts, count, " ")
        split(medians, seconds, " ")
        printf "%s, the default against fixed counts, medians of %d rounds:\n", label, runs
        printf "  default jobs: %7.3f s\n", seconds[1]
        best = 2
        for (c = 1; c <= n; c++) {
            printf "  --jobs %-5d  %7.3f s\n", count[c], seconds[c + 1]
            if (seconds[c + 1] < seconds[best]) best = c + 1
        }
        printf "  the default %.2f times the time of the best, --jobs %d (goal: at most 1): %s\n",
            seconds[1] / seconds[best], count[best - 1], (seconds[1] <= seconds[best] ? "goal met" : "goal missed")
    }'
}

# copy_once: the seconds of cp -r of the folder followed by one sync.
copy_once() {
    rm -rf "$work/copy"
    sync
    elapsed bash -c 'cp -r "$1" "$2" && sync' copy "$work/batch" "$work/copy"
}

echo "$files files of 100 KiB"
for ((i = 0; i < runs; i++)); do
    copy_once
done > "$work/copies"
awk -v copy="$(median < "$work/copies")" 'BEGIN { printf "cp -r and one sync (the disk alone): %.3f s\n", copy }'
compare "all cores" 4
compare "two cores (taskset -c 0,1)" 1 taskset -c 0,1
against_fixed "on the disk"
if [[ -d /dev/shm && -w /dev/shm ]]; then
    batch=$(mktemp -d /dev/shm/vellora-bench-XXXXXX)
    trap 'rm -rf "$work" "$batch"' EXIT
    cp -r "$work/batch/." "$batch"
    compare "in memory (/dev/shm), all cores" 4
    against_fixed "in memory (/dev/shm)"
fi
