#!/usr/bin/env bash
# The window's command line without any display: --version and --help print and succeed,
# an unknown option is named on standard error with status 2; none of them needs the toolkit.
# Asked for the window, the program says that there is no display and ends with status 1
# (the toolkit would abort it); scripts/run.sh says so too, before it builds anything. In an
# English locale, installed or not, the help and the messages are English; in C, Japanese.
# Usage: command_line_test.sh <vellora executable> <expected version> <scripts/run.sh>
set -euo pipefail
program=$1
version=$2
run_script=$3
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "stdout: $(cat "$out")" >&2
    echo "stderr: $(cat "$err")" >&2
    exit 1
}

status=0
"$program" --version >"$out" 2>"$err" </dev/null || status=$?
((status == 0)) || fail "--version ended with $status"
[[ $(cat "$out") == "vellora $version" && ! -s $err ]] || fail "--version printed something else"

status=0
"$program" --help >"$out" 2>"$err" </dev/null || status=$?
((status == 0)) || fail "--help ended with $status"
grep -q -- '--decrypt PATH' "$out" || fail "--help does not show the usage"
[[ ! -s $err ]] || fail "--help wrote to standard error"

status=0
"$program" /tmp/some-file --frobnicate=secret >"$out" 2>"$err" </dev/null || status=$?
((status == 2)) || fail "an unknown option ended with $status, not 2"
grep -q -- '--frobnicate' "$err" || fail "the unknown option is not named"
! grep -q secret "$err" || fail "the value after = was repeated"
[[ ! -s $out ]] || fail "an unknown option wrote to standard output"
status=0
"$program" /tmp/some-file >"$out" 2>"$err" </dev/null || status=$?
((status == 1)) || fail "without a display the window ended with $status, not 1"
grep -q 'vellora-cli' "$err" || fail "without a display it does not say what to do instead"

english=(env LANGUAGE= LC_ALL= LC_MESSAGES= LANG=en_ZW.UTF-8)
plain=(env LANGUAGE=en LC_ALL=C LC_MESSAGES= LANG=)
status=0
"${english[@]}" "$program" --help >"$out" 2>"$err" </dev/null || status=$?
((status == 0)) && [[ $(head -n 1 "$out") == "usage:" ]] || fail "--help is not English in an English locale"
status=0
"${plain[@]}" "$program" --help >"$out" 2>"$err" </dev/null || status=$?
((status == 0)) && [[ $(head -n 1 "$out") == "使い方 (usage):" ]] || fail "--help is not Japanese in the C locale"
status=0
"${english[@]}" "$program" /tmp/some-file >"$out" 2>"$err" </dev/null || status=$?
((status == 1)) && [[ $(cat "$err") == "vellora: there is no display to show the window on"* ]] ||
    fail "without a display the English message is not given"

status=0
"$run_script" >"$out" 2>"$err" </dev/null || status=$?
((status == 1)) || fail "without a display run.sh ended with $status, not 1"
[[ $(wc -l <"$err") == 1 ]] && grep -q 'vellora-cli' "$err" || fail "run.sh does not say in one line what to do instead"
! grep -q 'Installing\|Build\|ninja' "$out" || fail "run.sh set up or built before it found there is no display"

echo "--version, --help, a wrong option and a missing display answered without a display"
