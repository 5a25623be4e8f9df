#!/usr/bin/env bash
# Asks vellora-cli's bash completion for the words of several command lines in a scratch folder.
# Usage: bash_completion_test.sh <completion file>
source "$(dirname "$0")/install_support.sh"
source "$1"

[[ $(complete -p vellora-cli) == *"-F _vellora_cli vellora-cli" ]] || fail "vellora-cli has no completion"

cd "$scratch"
mkdir photos
touch notes.txt report.VLX old.vlx 'with space.VLX' data.age -- -odd

# The completions of a command line whose last word is being typed, sorted, one a line.
completions() { # words...
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _vellora_cli
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() { # expected completions separated by |, then the words
    local expected=$1
    shift
    local actual
    actual=$(completions "$@" | paste -sd '|')
    [[ $actual == "$expected" ]] || fail "'$*': expected '$expected', got '$actual'"
}

expect 'clip-decrypt|clip-encrypt|decrypt|encrypt|shred' vellora-cli ''
expect '--help|--version' vellora-cli --
expect 'clip-decrypt|clip-encrypt' vellora-cli cl
expect '--armor|--delete-source|--force|--format|--help|--jobs|--output|--password-fd|--password-file|--recipient|--recipients-file|--version' vellora-cli encrypt --
expect '--delete-source|--force|--help|--identity|--jobs|--output|--password-fd|--password-file|--version' vellora-cli decrypt --
expect 'age|vlx' vellora-cli encrypt --format ''
expect '--help|--jobs|--version|--yes' vellora-cli shred -
expect '--password-fd|--password-file' vellora-cli clip-decrypt --pass
expect '-odd|data.age|notes.txt|old.vlx|photos|report.VLX|with space.VLX' vellora-cli encrypt ''
# Encrypted files and folders first; any file when none of those fits.
expect 'data.age|old.vlx|photos|report.VLX|with space.VLX' vellora-cli decrypt ''
expect 'notes.txt' vellora-cli decrypt --delete-source no
expect 'with space.VLX' vellora-cli encrypt --password-file w
expect 'notes.txt' vellora-cli decrypt -o no
expect '' vellora-cli decrypt --password-fd ''
expect '-odd' vellora-cli shred --yes -- -
expect '' vellora-cli clip-encrypt ''
expect '' vellora-cli unlock ''

finish
