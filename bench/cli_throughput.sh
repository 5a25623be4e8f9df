#!/usr/bin/env bash
# vellora-cli encrypt of a 256 MiB file against the engine's own speed in memory
# (cipher_bench, BM_ScrambleBlock/4096: 4096-byte blocks from one stream, as the job runs them).
# Goal: the whole job costs at most 10% beyond the engine.
# Run by hand after a default build: bench/cli_throughput.sh   (RUNS=7 for more runs)
source "$(dirname "$0")/process_common.sh"

size_mib=256
engine_bench=$build/bench/cipher_bench
if [[ ! -x $engine_bench ]]; then
    echo "cipher_bench is missing: build the default preset with benchmarks" >&2
    exit 2
fi

engine_mibps=$("$engine_bench" --benchmark_filter='^BM_ScrambleBlock/4096$' --benchmark_repetitions="$runs" \
    --benchmark_report_aggregates_only=true --benchmark_format=json 2> /dev/null \
    | python3 -c 'import json, sys
runs = json.load(sys.stdin)["benchmarks"]
print("%.1f" % (next(r["bytes_per_second"] for r in runs if r.get("aggregate_name") == "median") / 2**20))')

make_file "$work/big" "$size_mib"
for ((i = 0; i < runs; i++)); do
    rm -f "$work/big.VLX"
    sync
    elapsed "$cli" encrypt --password-file "$work/pw" "$work/big"
done > "$work/times"
job_seconds=$(median < "$work/times")

awk -v size="$size_mib" -v engine="$engine_mibps" -v job="$job_seconds" -v runs="$runs" 'BEGIN {
    engine_seconds = size / engine
    printf "engine in memory:      %8.1f MiB/s  (%.3f s for %d MiB, median of %d)\n", engine, engine_seconds, size, runs
    printf "vellora-cli encrypt:   %8.1f MiB/s  (%.3f s, median of %d)\n", size / job, job, runs
    printf "job beyond the engine: %+7.1f %%  (goal: at most +10 %%)\n", (job / engine_seconds - 1) * 100
}'
