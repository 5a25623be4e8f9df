#!/usr/bin/env bash
# Installs the build into a scratch prefix, starts the installed window on a virtual display of
# its own and opens its help with F1: the document has to be found in the prefix's data folder,
# since nothing lies beside the installed executable. Then again in English, whose document is
# another file (the locale need not be installed).
# Usage: installed_help_test.sh <build folder>
set -euo pipefail
source "$(dirname "$0")/../display_support.sh"
build=$1

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
[[ ! -e $prefix/bin/vellora.html ]] || fail "the help document lies beside the installed program"

HOME=$scratch QT_QPA_PLATFORM=xcb "$prefix/bin/vellora" &
pid=$!
main=$(window Vellora)
# Without the document, a message box would come instead.
xdotool mousemove --window "$main" 18 18 key F1
window Velloraのヘルプ >/dev/null
xdotool key Escape
closed Velloraのヘルプ
kill "$pid"
wait "$pid" || true

HOME=$scratch LANGUAGE= LC_ALL= LC_MESSAGES= LANG=en_ZW.UTF-8 QT_QPA_PLATFORM=xcb "$prefix/bin/vellora" &
pid=$!
main=$(window Vellora)
xdotool mousemove --window "$main" 18 18 key F1
window "Vellora Help" >/dev/null
xdotool key Escape
closed "Vellora Help"

echo "the installed window found its help in both languages"
