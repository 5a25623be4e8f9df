#!/usr/bin/env bash
# Peak memory (maximum resident set size) of vellora-cli encrypt for a 16 MiB and a 1 GiB file.
# Goal: flat, the same for both sizes, and under 8 MiB: the job streams in fixed blocks.
# Run by hand after a default build: bench/cli_memory.sh
source "$(dirname "$0")/process_common.sh"

for size_mib in 16 1024; do
    make_file "$work/file" "$size_mib"
    for ((i = 0; i < runs; i++)); do
        rm -f "$work/file.VLX"
        /usr/bin/time -f '%M' -o "$work/rss" "$cli" encrypt --password-file "$work/pw" "$work/file" > /dev/null
        cat "$work/rss"
    done | median > "$work/median"
    awk -v size="$size_mib" -v kib="$(cat "$work/median")" -v runs="$runs" \
        'BEGIN { printf "encrypt %5d MiB: max RSS %6.2f MiB (median of %d; goal: under 8 MiB)\n", size, kib / 1024, runs }'
    rm -f "$work/file" "$work/file.VLX"
done
