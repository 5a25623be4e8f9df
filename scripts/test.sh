#!/usr/bin/env bash
# Sets everything up, checks the layout of the C++ sources, checks that the programs alone
# configure without the test frameworks, then runs every test three times: in the plain build,
# and under ASan with UBSan built by GCC and by clang, whose sanitizer also catches what GCC's misses;
# then the batch tests and the age payload's windows under ThreadSanitizer; last each fuzz target
# runs for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
# The tests read the texts as written (Japanese) unless they set a locale of their own.
export LC_ALL=C.UTF-8
unset LANGUAGE
scripts/setup.sh default asan clang-asan tsan

# clang-format names each file it would change on a line of its own; the file names are what the
# reader needs, so those are listed (and its whole output when it failed for another reason).
check_formatting() {
    local report
    if report=$(git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run --Werror 2>&1); then
        return 0
    fi
    local files
    files=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$report" | sort -u)
    echo "Not formatted as .clang-format says (run clang-format -i on them):" >&2
    echo "${files:-$report}" >&2
    return 1
}
check_formatting

cmake --preset programs >/dev/null

ctest --preset default
ctest --preset asan
ctest --preset clang-asan
# The batches and the age payload's windows, which work on several threads, under ThreadSanitizer.
ctest --preset tsan

# A few seconds of each fuzz target: enough to catch what a change broke on the seed corpus.
scripts/fuzz.sh 5
