#!/usr/bin/env bash
# One 256 MiB file to an X25519 recipient, vellora-cli beside Debian's age, as ratios of medians:
# - in memory (/dev/shm): `vellora-cli encrypt --format age --recipient` against `age -r`, and
#   `vellora-cli decrypt --identity` against `age -d -i`. Goal: at least as fast as age both ways,
#   1.5 times aimed at.
# - on the disk (the build folder unless VELLORA_BENCH_DIR names another; one in memory is
#   refused): the same commands against `cp` of the file and an fsync of the copy (`sync FILE`),
#   which vellora-cli does too before it names its output. Goal: within 1.2 times. age, which does
#   not flush, is timed with the same fsync after it.
# - peak memory (maximum resident set size) of both commands for 16 MiB and 1 GiB. Goal: flat, a
#   few MiB, whatever the size.
# The commands run in turns, round after round (RUNS, default 5), and every output is compared
# with the source before its time counts. Exits with 2 when vellora-cli does not take age keys.
# Run by hand after a default build: bench/age_speed.sh
source "$(dirname "$0")/process_common.sh"
require_disk

size_mib=256
if ! command -v age > /dev/null || ! command -v age-keygen > /dev/null; then
    echo "Debian's age is missing: scripts/setup.sh installs it" >&2
    exit 2
fi
memory=$(mktemp -d /dev/shm/vellora-bench-XXXXXX)
trap 'rm -rf "$work" "$memory"' EXIT
age-keygen -o "$work/key.txt" 2> /dev/null
recipient=$(age-keygen -y "$work/key.txt")

# A vellora-cli without age keys refuses them as bad usage; say so rather than time something else.
printf 'probe\n' > "$work/probe"
probe_status=0
"$cli" encrypt --format age --recipient "$recipient" "$work/probe" > /dev/null 2> "$work/probe.err" || probe_status=$?
if ((probe_status == 2)); then
    echo "This vellora-cli does not encrypt to age recipients, so there is nothing to compare. It said:" >&2
    cat "$work/probe.err" >&2
    exit 2
elif ((probe_status != 0)); then
    echo "vellora-cli encrypt --format age --recipient of one small file failed with status $probe_status:" >&2
    cat "$work/probe.err" >&2
    exit 1
fi

# Each command takes the source and where its output goes; vellora-cli names its own output, so
# its encrypted file is decrypted from a folder of its own, away from the source.
ours_encrypt() { rm -f "$1.age" && "$cli" encrypt --format age --recipient "$recipient" "$1" && mv "$1.age" "$2"; }
theirs_encrypt() { age -r "$recipient" -o "$2" "$1"; }
ours_decrypt() {
    local folder
    folder=$(dirname "$2")/ours-decrypted
    rm -rf "$folder" && mkdir "$folder" && ln "$1" "$folder/file.age"
    "$cli" decrypt --identity "$work/key.txt" "$folder/file.age" && mv "$folder/file" "$2"
}
theirs_decrypt() { age -d -i "$work/key.txt" -o "$2" "$1"; }
copy() { cp "$1" "$2"; }
export -f ours_encrypt theirs_encrypt ours_decrypt theirs_decrypt copy
export cli recipient work

# run_once FLUSH COMMAND SOURCE OUTPUT: the seconds of one run with nothing waiting to be written
# first, the output fsynced within the time when FLUSH is 1.
run_once() {
    local flush=$1 command=$2 source=$3 output=$4
    rm -f "$output"
    sync
    if ((flush)); then
        elapsed bash -c '"$0" "$1" "$2" && sync "$2"' "$command" "$source" "$output"
    else
        elapsed "$command" "$source" "$output"
    fi
}

# rounds FOLDER FLUSH: a line a round of the seconds of ours and age's encryption, ours and age's
# decryption, and a copy; every output checked.
rounds() {
    local folder=$1 flush=$2
    for ((i = 0; i < runs; i++)); do
        local ours_e theirs_e ours_d theirs_d copied
        ours_e=$(run_once "$flush" ours_encrypt "$folder/plain" "$folder/ours.age")
        theirs_e=$(run_once "$flush" theirs_encrypt "$folder/plain" "$folder/theirs.age")
        ours_d=$(run_once "$flush" ours_decrypt "$folder/ours.age" "$folder/ours.out")
        theirs_d=$(run_once "$flush" theirs_decrypt "$folder/theirs.age" "$folder/theirs.out")
        copied=$(run_once "$flush" copy "$folder/plain" "$folder/copy")
        if ! cmp -s "$folder/plain" "$folder/ours.out" || ! cmp -s "$folder/plain" "$folder/theirs.out"; then
            echo "a decrypted file differs from its source in $folder" >&2
            return 1
        fi
        echo "$ours_e $theirs_e $ours_d $theirs_d $copied"
    done
}

# column N: the median of the Nth figure of the rounds.
column() { cut -d' ' -f"$1" "$work/rounds" | median; }

make_file "$memory/plain" "$size_mib"
rounds "$memory" 0 > "$work/rounds"
awk -v size="$size_mib" -v runs="$runs" -v oe="$(column 1)" -v te="$(column 2)" -v od="$(column 3)" \
    -v td="$(column 4)" 'BEGIN {
    printf "In memory (/dev/shm), %d MiB to an X25519 recipient, medians of %d rounds:\n", size, runs
    printf "  encrypt: vellora-cli %.3f s, age %.3f s: %.2f times as fast as age (goal: at least 1, aimed at 1.5)\n", oe, te, te / oe
    printf "  decrypt: vellora-cli %.3f s, age %.3f s: %.2f times as fast as age (goal: at least 1, aimed at 1.5)\n", od, td, td / od
}'
rm -rf "${memory:?}"/*

make_file "$work/plain" "$size_mib"
rounds "$work" 1 > "$work/rounds"
awk -v size="$size_mib" -v runs="$runs" -v oe="$(column 1)" -v te="$(column 2)" -v od="$(column 3)" \
    -v td="$(column 4)" -v cp="$(column 5)" 'BEGIN {
    printf "On the disk, each output fsynced, medians of %d rounds:\n", runs
    printf "  cp and fsync: %.3f s\n", cp
    printf "  encrypt: vellora-cli %.3f s (%.2f times cp; goal: at most 1.2), age %.3f s (%.2f times cp)\n", oe, oe / cp, te, te / cp
    printf "  decrypt: vellora-cli %.3f s (%.2f times cp; goal: at most 1.2), age %.3f s (%.2f times cp)\n", od, od / cp, td, td / cp
}'
rm -rf "$work"/plain "$work"/*.age "$work"/*.out "$work"/copy "$work"/ours-decrypted

# peak_kib COMMAND SOURCE OUTPUT: the median of the runs' maximum resident set size, in KiB.
peak_kib() {
    for ((i = 0; i < runs; i++)); do
        rm -f "$3"
        /usr/bin/time -f '%M' -o "$work/rss" bash -c '"$0" "$1" "$2"' "$1" "$2" "$3" > /dev/null
        cat "$work/rss"
    done | median
}

echo "Peak memory (maximum resident set size), medians of $runs runs:"
for size in 16 1024; do
    make_file "$work/plain" "$size"
    awk -v size="$size" -v oe="$(peak_kib ours_encrypt "$work/plain" "$work/ours.age")" \
        -v te="$(peak_kib theirs_encrypt "$work/plain" "$work/theirs.age")" \
        -v od="$(peak_kib ours_decrypt "$work/ours.age" "$work/ours.out")" \
        -v td="$(peak_kib theirs_decrypt "$work/theirs.age" "$work/theirs.out")" 'BEGIN {
        printf "  %4d MiB: vellora-cli encrypt %5.1f MiB, decrypt %5.1f MiB; age %5.1f MiB, %5.1f MiB (goal: flat, a few MiB)\n", size, oe / 1024, od / 1024, te / 1024, td / 1024
    }'
    rm -rf "$work"/plain "$work"/*.age "$work"/*.out "$work"/ours-decrypted
done
