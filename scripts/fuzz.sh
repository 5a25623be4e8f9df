#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz") and runs each for the given seconds (default 60),
# one after the other, starting from its seed corpus in fuzz/corpus/NAME. New inputs go to
# build/fuzz/corpus/NAME and an input that failed to build/fuzz/crashes/; the script fails when
# any target did. Name targets after the seconds to run only those.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
scripts/setup.sh --target fuzzers fuzz >/dev/null

fuzzers=("$@")
if ((${#fuzzers[@]} == 0)); then
    fuzzers=(HexTextFuzzer DecryptFileFuzzer FileRoundTripFuzzer CodePage932Fuzzer ArgumentParserFuzzer
        PasswordSourceFuzzer AgeFormatFuzzer)
fi
mkdir -p build/fuzz/crashes
failed=()
for fuzzer in "${fuzzers[@]}"; do
    mkdir -p "build/fuzz/corpus/$fuzzer"
    log="build/fuzz/$fuzzer.log"
    # The memory limit keeps a run from starving the builds that share the machine.
    if nice build/fuzz/fuzz/"$fuzzer" -max_total_time="$seconds" -rss_limit_mb=512 -print_final_stats=1 \
        -artifact_prefix="build/fuzz/crashes/$fuzzer-" "build/fuzz/corpus/$fuzzer" "fuzz/corpus/$fuzzer" \
        >"$log" 2>&1; then
        echo "$fuzzer: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1)"
    else
        echo "$fuzzer failed; the end of $log:" >&2
        tail -n 40 "$log" >&2
        failed+=("$fuzzer")
    fi
done
if ((${#failed[@]})); then
    echo "Failed: ${failed[*]}" >&2
    exit 1
fi
