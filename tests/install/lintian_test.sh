#!/usr/bin/env bash
# Builds the Debian package from the build folder and has lintian check it: no error and no
# warning; its informational and pedantic tags are shown, not counted. Without lintian the test
# is skipped (status 77), except in CI, where that is a failure.
# Usage: lintian_test.sh <build folder> <version>
build=$1
version=$2
source "$(dirname "$0")/install_support.sh"

if ! command -v lintian >/dev/null; then
    if [[ ${CI:-} == true ]]; then
        fail "lintian is not installed (scripts/setup.sh installs it)"
        finish
    fi
    echo "lintian is not installed: the package is not checked (scripts/setup.sh installs it)"
    exit 77
fi

build_package "$build" "$version"
# --fail-on makes warnings count as well as errors; the other tags are listed for the reader.
lintian --fail-on error,warning --info --display-info --pedantic "$package" 2>&1 | tee "$scratch/lintian.log" ||
    fail "lintian found errors or warnings: $(grep -E '^[EW]: ' "$scratch/lintian.log" | paste -sd ';')"

finish
