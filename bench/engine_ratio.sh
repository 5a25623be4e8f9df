#!/usr/bin/env bash
# Each slot engine against the plain rejection loop (the reference), from one run:
#  - in memory: cipher_bench on 4096-byte blocks from one stream, as a file job runs them, each
#    engine and the reference in random turns (--benchmark_enable_random_interleaving), the
#    median of REPETITIONS runs each (default 15);
#  - the whole job: vellora-cli encrypt of a SIZE_MIB file (default 256) with VELLORA_ENGINE
#    forcing each engine, the engines in random turns, the median of RUNS rounds (default 5). Each round
#    first times the reference in memory again, so that a job and the reference it is set against
#    run under the same load of a shared machine; the median of the rounds' ratios is given, and
#    beside it the ratio to the reference's median from the first part.
# Goal: the job with the AVX2 engine at least 4.5 times the reference.
# Run by hand after a default build: bench/engine_ratio.sh   (RUNS=7 REPETITIONS=21 for more)
# VELLORA_BASELINE_BUILD=DIR adds to every round the AVX2 job of another build, as "baseline", to
# compare a change with the build before it in one run.
source "$(dirname "$0")/process_common.sh"

size_mib=${SIZE_MIB:-256}
repetitions=${REPETITIONS:-15}
engine_bench=$build/bench/cipher_bench
if [[ ! -x $engine_bench ]]; then
    echo "cipher_bench is missing: build the default preset with benchmarks" >&2
    exit 2
fi

# The engines that this processor runs: the programs refuse the others at start.
engines=()
for engine in portable avx2 avx512; do
    if VELLORA_ENGINE=$engine "$cli" --help > /dev/null 2>&1; then
        engines+=("$engine")
    fi
done

"$engine_bench" --benchmark_filter='^BM_(Reference|Engine)ScrambleBlock/([A-Za-z0-9]+/)?4096$' \
    --benchmark_min_time=0.2 --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_format=json 2> /dev/null > "$work/engines.json"

# Median nanoseconds per block by name: Reference, Portable, Avx2, Avx512.
python3 - "$work/engines.json" > "$work/medians" << 'PYTHON'
import json, sys
scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
for run in json.load(open(sys.argv[1]))["benchmarks"]:
    if run.get("aggregate_name") == "median":
        parts = run["run_name"].split("/")
        name = "Reference" if parts[0] == "BM_ReferenceScrambleBlock" else parts[1]
        print(name, run["real_time"] * scale[run["time_unit"]])
PYTHON
reference_ns=$(awk '$1 == "Reference" { print $2 }' "$work/medians")
portable_ns=$(awk '$1 == "Portable" { print $2 }' "$work/medians")

echo "In memory, 4096-byte blocks (median of $repetitions runs each, in random turns):"
awk -v ref="$reference_ns" -v portable="$portable_ns" '{
    printf "  %-10s %8.1f us a block  %7.1f MiB/s  %5.2f x the reference  %5.2f x the portable engine\n",
        $1, $2 / 1000, 4096 / ($2 * 1e-9) / 2^20, ref / $2, portable / $2
}' "$work/medians"

# reference_mibps: the reference's speed in memory now, from one short run.
reference_mibps() {
    "$engine_bench" --benchmark_filter='^BM_ReferenceScrambleBlock/4096$' --benchmark_min_time=0.5 \
        --benchmark_format=json 2> /dev/null | python3 -c '
import json, sys
scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
run = json.load(sys.stdin)["benchmarks"][0]
print(4096 / (run["real_time"] * scale[run["time_unit"]] * 1e-9) / 2**20)'
}

jobs=("${engines[@]}")
if [[ -n ${VELLORA_BASELINE_BUILD:-} ]]; then
    jobs+=(baseline)
fi

# job NAME: the seconds of one encryption, by this build's engine NAME or by the baseline's AVX2.
job() {
    rm -f "$work/big.VLX"
    sync
    if [[ $1 == baseline ]]; then
        VELLORA_ENGINE=avx2 elapsed "$VELLORA_BASELINE_BUILD/cli/vellora-cli" encrypt --password-file "$work/pw" "$work/big"
    else
        VELLORA_ENGINE=$1 elapsed "$cli" encrypt --password-file "$work/pw" "$work/big"
    fi
}

make_file "$work/big" "$size_mib"
# Each line: job, seconds, the round's reference in MiB/s. The jobs run in a new order each round,
# so that a load that rises or falls within a round does not favour one of them.
for ((i = 0; i < runs; i++)); do
    round_reference=$(reference_mibps)
    for name in $(printf '%s\n' "${jobs[@]}" | shuf); do
        echo "$name $(job "$name") $round_reference"
    done
done > "$work/jobs"

echo "vellora-cli encrypt of $size_mib MiB (median of $runs rounds, the engines in random turns):"
session_reference_mibps=$(awk -v ns="$reference_ns" 'BEGIN { print 4096 / (ns * 1e-9) / 2^20 }')
for engine in "${jobs[@]}"; do
    seconds=$(awk -v e="$engine" '$1 == e { print $2 }' "$work/jobs" | median)
    ratio=$(awk -v e="$engine" -v size="$size_mib" '$1 == e { print size / $2 / $3 }' "$work/jobs" | median)
    awk -v e="$engine" -v s="$seconds" -v size="$size_mib" -v ratio="$ratio" -v ref="$session_reference_mibps" 'BEGIN {
        printf "  %-10s %8.3f s  %7.1f MiB/s  %5.2f x the reference of its round%s  (%.2f x the first part'"'"'s)\n",
            e, s, size / s, ratio, e == "avx2" ? " (goal: at least 4.5)" : "", size / s / ref
    }'
done
