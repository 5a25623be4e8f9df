# shellcheck shell=bash
# Sourced by the tests of this folder: a scratch folder removed on exit, failures that count.
set -euo pipefail

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vellora-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

finish() {
    if ((failures)); then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}

# Compares the files (not folders) under a root with installed-files.txt, paths relative to the
# root, and names every file that is missing or not expected.
check_file_list() { # root, what is checked
    local expected actual
    expected=$(sort "$(dirname "${BASH_SOURCE[0]}")/installed-files.txt")
    actual=$(cd "$1" && find . -type f -o -type l | sed 's|^\./||' | sort)
    if [[ $expected != "$actual" ]]; then
        fail "$2 does not hold the expected files:"
        diff <(echo "$expected") <(echo "$actual") | grep '^[<>]' >&2 || true
    fi
}

# Builds the Debian package of a build folder into the scratch folder and sets $package to it;
# the package's version carries the Debian revision.
build_package() { # build folder, version
    cpack -G DEB --config "$1/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
        { cat "$scratch/cpack.log" >&2; fail "cpack failed"; finish; }
    package=$scratch/out/vellora_$2-1_amd64.deb
    [[ -f $package ]] || { fail "cpack made no $(basename "$package")"; finish; }
}
