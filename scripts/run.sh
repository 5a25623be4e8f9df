#!/usr/bin/env bash
# Installs what is missing, builds the two programs (the test command builds the rest) and
# starts the window; the arguments go to the window, files or options (vellora --help).
set -euo pipefail
cd "$(dirname "$0")/.."
# Said before a build that would be of no use: without a display the toolkit aborts the window.
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
    echo "run.sh: there is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set), so run it in a desktop session, or use vellora-cli, which 'scripts/setup.sh --target vellora-cli' builds into build/default/cli/." >&2
    exit 1
fi
scripts/setup.sh --target vellora --target vellora-cli default
exec build/default/shell/vellora "$@"
