#!/usr/bin/env bash
# Sets everything up and starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh default
exec build/default/shell/vellora "$@"
