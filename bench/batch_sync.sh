#!/usr/bin/env bash
# A batch of many small files on the disk: 10,000 files of 4 KiB (FILES changes the count), each
# vellora-cli job against cp -r of the folder followed by one sync, which makes the copies durable
# once for all (the baseline):
#  - vellora-cli encrypt of the folder;
#  - vellora-cli decrypt --delete-source of the .VLX files that it made, alone in their folder;
#  - vellora-cli shred --yes of a fresh copy of the folder.
# Goal: each within 3 times the baseline. The four steps run in turns, round after round (RUNS,
# default 3), so that a busy spell of the machine falls on all alike, and each starts after a sync
# with nothing waiting to be written. Dropping the caches needs root: every step reads warm files.
# Each job's result is checked before its time counts.
# Run by hand after a default build: bench/batch_sync.sh   (FILES=1000 RUNS=1 for a quick look)
RUNS=${RUNS:-3}
source "$(dirname "$0")/process_common.sh"
require_disk

files=${FILES:-10000}
goal=3
make_small_files "$work/original" "$files" 4

copy_and_sync() {
    cp -r "$1" "$2" && sync
}

# expect_files FOLDER PATTERN COUNT: stops the benchmark unless the folder holds COUNT such files.
expect_files() {
    local found
    found=$(find "$1" -type f -name "$2" | wc -l)
    if ((found != $3)); then
        echo "$1 holds $found files named $2 where $3 were expected" >&2
        exit 1
    fi
}

for ((i = 0; i < runs; i++)); do
    sync
    baseline=$(elapsed copy_and_sync "$work/original" "$work/batch")

    sync
    encrypt=$(elapsed "$cli" encrypt --password-file "$work/pw" "$work/batch")
    expect_files "$work/batch" '*.VLX' "$files"

    find "$work/batch" -type f ! -name '*.VLX' -delete
    sync
    decrypt=$(elapsed "$cli" decrypt --delete-source --password-file "$work/pw" "$work/batch")
    expect_files "$work/batch" '*.VLX' 0
    diff -r -q "$work/original" "$work/batch" > /dev/null
    rm -rf "$work/batch"

    cp -r "$work/original" "$work/victim"
    sync
    shred=$(elapsed "$cli" shred --yes "$work/victim")
    expect_files "$work/victim" '*' 0
    rm -rf "$work/victim"

    echo "$baseline $encrypt $decrypt $shred"
done > "$work/rounds"

column_median() {
    cut -d' ' -f"$1" "$work/rounds" | median
}
awk -v files="$files" -v runs="$runs" -v goal="$goal" -v baseline="$(column_median 1)" \
    -v encrypt="$(column_median 2)" -v decrypt="$(column_median 3)" -v shred="$(column_median 4)" '
function step(name, seconds) {
    printf "%-36s %8.3f s  %6.2f times  %s\n", name, seconds, seconds / baseline,
        (seconds / baseline <= goal ? "goal met" : "goal missed")
}
BEGIN {
    printf "%d files of 4 KiB, medians of %d rounds; goal: within %d times the baseline\n", files, runs, goal
    printf "%-36s %8.3f s\n", "cp -r and one sync (baseline)", baseline
    step("vellora-cli encrypt", encrypt)
    step("vellora-cli decrypt --delete-source", decrypt)
    step("vellora-cli shred --yes", shred)
}'
