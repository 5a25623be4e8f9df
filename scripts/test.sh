#!/usr/bin/env bash
# Sets everything up and runs every test twice: in the plain build and under ASan with UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh default asan
ctest --preset default
ctest --preset asan
