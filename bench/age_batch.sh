#!/usr/bin/env bash
# A batch to age pays for scrypt once: vellora-cli encrypt --format age of 100 files of 4 KiB,
# and their decryption, each against the same command on one such file, as ratios of medians
# (goal: at most 3); then the same 100 files encrypted in two commands and decrypted in one, the
# two halves taking turns, which pays for two derivations. Whole processes, the passphrase from a file, the work folder in memory
# unless VELLORA_BENCH_DIR names a disk.
# Run by hand after a default build: bench/age_batch.sh
export VELLORA_BENCH_DIR=${VELLORA_BENCH_DIR:-/dev/shm}
source "$(dirname "$0")/process_common.sh"

count=100
make_small_files "$work/many" "$count" 4
make_small_files "$work/one" 1 4

# time_batch FOLDER: the medians of encrypting the folder's files, then of decrypting them again,
# each from the same start.
time_batch() {
    local folder=$1 encrypt=() decrypt=()
    for ((i = 0; i < runs; i++)); do
        rm -f "$folder"/*.age
        encrypt+=("$(elapsed "$cli" encrypt --format age --password-file "$work/pw" --force "$folder")")
        decrypt+=("$(elapsed "$cli" decrypt --password-file "$work/pw" --force "$folder"/*.age)")
    done
    printf '%s\n' "${encrypt[@]}" | median
    printf '%s\n' "${decrypt[@]}" | median
}

mapfile -t many < <(time_batch "$work/many")
mapfile -t one < <(time_batch "$work/one")

# The odd and the even files in a command each, then all of them in turns.
rm -f "$work/many"/*.age
odd=("$work"/many/file-*[13579])
even=("$work"/many/file-*[02468])
"$cli" encrypt --format age --password-file "$work/pw" "${odd[@]}" > /dev/null
"$cli" encrypt --format age --password-file "$work/pw" "${even[@]}" > /dev/null
in_turns=$(for ((i = 0; i < runs; i++)); do
    elapsed "$cli" decrypt --password-file "$work/pw" --force "$work"/many/*.age
done | median)
awk -v me="${many[0]}" -v md="${many[1]}" -v oe="${one[0]}" -v od="${one[1]}" -v mt="$in_turns" -v runs="$runs" -v count="$count" 'BEGIN {
    printf "encrypt --format age, %d files of 4 KiB: %.3f s  1 file: %.3f s  ratio %.2f  (median of %d)\n", count, me, oe, me / oe, runs
    printf "decrypt,              %d files of 4 KiB: %.3f s  1 file: %.3f s  ratio %.2f\n", count, md, od, md / od
    printf "decrypt, the files of two commands in turns: %.3f s  ratio %.2f\n", mt, mt / od
}'
