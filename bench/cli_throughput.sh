#!/usr/bin/env bash
# vellora-cli encrypt of a 256 MiB file against the engine's own speed in memory
# (cipher_bench, BM_ScrambleBlock/4096: 4096-byte blocks from one stream, as the job runs them).
# Goal: the whole job costs at most 10% beyond the engine. The two are measured in turns, each
# round an engine run and a job, so that a busy spell of the machine falls on both alike; the
# engine's speed is taken from its wall-clock time, as the job's is.
# Run by hand after a default build: bench/cli_throughput.sh   (RUNS=7 for more rounds)
source "$(dirname "$0")/process_common.sh"

size_mib=256
engine_bench=$build/bench/cipher_bench
if [[ ! -x $engine_bench ]]; then
    echo "cipher_bench is missing: build the default preset with benchmarks" >&2
    exit 2
fi

# engine_mibps: MiB/s of one engine run of about two seconds.
engine_mibps() {
    "$engine_bench" --benchmark_filter='^BM_ScrambleBlock/4096$' --benchmark_min_time=2 \
        --benchmark_format=json 2> /dev/null | python3 -c 'import json, sys
run = json.load(sys.stdin)["benchmarks"][0]
seconds = run["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1}[run["time_unit"]]
print("%.2f" % (4096 / seconds / 2**20))'
}

make_file "$work/big" "$size_mib"
for ((i = 0; i < runs; i++)); do
    engine=$(engine_mibps)
    rm -f "$work/big.VLX"
    sync
    job=$(elapsed "$cli" encrypt --password-file "$work/pw" "$work/big")
    echo "$engine $job"
done > "$work/rounds"

engine=$(cut -d' ' -f1 "$work/rounds" | median)
job=$(cut -d' ' -f2 "$work/rounds" | median)
awk -v size="$size_mib" '{ print ($2 / (size / $1) - 1) * 100 }' "$work/rounds" | sort -g > "$work/beyond"
beyond=$(median < "$work/beyond")
# The spread of the rounds shows how far one figure may be trusted on a busy machine.
awk -v size="$size_mib" -v engine="$engine" -v job="$job" -v beyond="$beyond" -v runs="$runs" \
    -v low="$(head -n 1 "$work/beyond")" -v high="$(tail -n 1 "$work/beyond")" 'BEGIN {
    printf "engine in memory:      %7.1f MiB/s  (%.3f s for %d MiB)\n", engine, size / engine, size
    printf "vellora-cli encrypt:   %7.1f MiB/s  (%.3f s)\n", size / job, job
    printf "job beyond the engine: %+6.1f %%  (median of %d rounds, from %+.1f to %+.1f %%; goal: at most +10 %%)\n", beyond, runs, low, high
}'
