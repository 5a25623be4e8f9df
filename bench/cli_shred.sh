#!/usr/bin/env bash
# vellora-cli shred --yes of a 256 MiB file against shred -n 1 -u of the same file on the same
# disk, as a ratio of medians. Both overwrite once, flush and remove; shred's pass is random
# data, so shred -n 0 -z -u (one pass of zeros, like our one pass of 0xFE) is timed as well.
# Run by hand after a default build: bench/cli_shred.sh   (VELLORA_BENCH_DIR picks the disk)
source "$(dirname "$0")/process_common.sh"

size_mib=256
make_file "$work/original" "$size_mib"

# time_shred COMMAND...: the medians of shredding a fresh copy, the copy itself not timed.
time_shred() {
    for ((i = 0; i < runs; i++)); do
        cp "$work/original" "$work/victim"
        sync
        elapsed "$@" "$work/victim"
    done | median
}

ours=$(time_shred "$cli" shred --yes)
theirs=$(time_shred shred -n 1 -u)
zeros=$(time_shred shred -n 0 -z -u)
awk -v ours="$ours" -v theirs="$theirs" -v zeros="$zeros" -v runs="$runs" -v size="$size_mib" 'BEGIN {
    printf "vellora-cli shred --yes: %.3f s  (%d MiB, median of %d)\n", ours, size, runs
    printf "shred -n 1 -u:           %.3f s  ratio %.2f\n", theirs, ours / theirs
    printf "shred -n 0 -z -u:        %.3f s  ratio %.2f\n", zeros, ours / zeros
}'
