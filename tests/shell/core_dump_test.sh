#!/usr/bin/env bash
# The real program, aborted while its encryption dialog holds a typed password, leaves no core in
# its working folder although the shell that started it allows cores. Skipped (status 77) where no
# core would land there anyway: core_pattern pipes to a program or names a folder, or the hard
# core size limit is zero.
# Usage: core_dump_test.sh <vellora executable>
set -euo pipefail

pattern=$(cat /proc/sys/kernel/core_pattern)
if [[ $pattern == '|'* || $pattern == /* ]]; then
    echo "SKIP: core_pattern \"$pattern\" keeps cores outside the working folder"
    exit 77
fi
if [[ $(ulimit -H -c) == 0 ]]; then
    echo "SKIP: the hard core size limit is zero"
    exit 77
fi

source "$(dirname "$0")/../display_support.sh"
program=$(realpath "$1")
export HOME=$scratch
mkdir "$scratch/work"
cd "$scratch/work"
ulimit -c "$(ulimit -H -c)"
printf 'plain\n' >a

QT_QPA_PLATFORM=xcb "$program" a &
pid=$!
main=$(window Vellora)
open_by_button 2 ファイルの暗号化 >/dev/null
xdotool type --delay 20 'typed-secret'
kill -ABRT "$pid"
status=0
wait "$pid" || status=$?
pid=
((status == 128 + 6)) || fail "the program ended with status $status, not by SIGABRT"
left=$(ls -A | grep -vx a || true)
[[ -z $left ]] || fail "the abort left $left in the working folder"
echo "an abort with a typed password in the dialog left no core"
