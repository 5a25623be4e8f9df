#!/usr/bin/env bash
# Starts the real program with files on its command line, on a virtual display of its own:
# "vellora --decrypt f.VLX" opens the decryption dialog by itself and the typed password
# decrypts the file; "vellora a b" selects both, so that a click on FileLock encrypts them.
# Usage: startup_on_display.sh <vellora executable> <vellora-cli executable>
set -euo pipefail

source "$(dirname "$0")/../display_support.sh"
program=$(realpath "$1")
cli=$(realpath "$2")
export HOME=$scratch
cd "$scratch"
password='Open-Sesame 42'

# The program's visible window beside the main window. A message box is captioned with the
# program's name, which differs from the main window's title only in case, and xdotool matches
# titles without regard to case.
second_window() {
    xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$main" | head -n 1
}

second_window_shows() {
    [[ -n $(second_window) ]]
}

# Closes the message box that ends a batch.
acknowledge() {
    local box
    await second_window_shows || fail "no message box came"
    box=$(second_window)
    focused "$box" || fail "the message box did not get the keyboard focus"
    xdotool key Return
    await only_main_shows || fail "the message box did not close"
}

quit() {
    xdotool mousemove --window "$main" 18 18 key Escape
    wait "$pid" || fail "the program ended with a failure"
    pid=
}

printf 'the plain text\n' >f
"$cli" encrypt --delete-source --password-fd 3 f 3<<<"$password" >/dev/null
[[ -f f.VLX && ! -e f ]] || fail "vellora-cli did not make f.VLX"

QT_QPA_PLATFORM=xcb "$program" --decrypt f.VLX &
pid=$!
# The dialog takes the focus at once, before the window could.
main=$(visible_window Vellora)
# It opens with OK focused: Tab twice reaches the password field.
window ファイルの復号化 >/dev/null
xdotool key Tab Tab
xdotool type --delay 20 "$password"
xdotool key Return
closed ファイルの復号化
acknowledge
[[ $(cat f) == 'the plain text' ]] || fail "f.VLX was not decrypted into f"
quit

printf 'a\n' >a
printf 'b\n' >b
QT_QPA_PLATFORM=xcb "$program" a b &
pid=$!
main=$(window Vellora)
open_by_button 2 ファイルの暗号化 >/dev/null
xdotool type --delay 20 "$password"
xdotool key Tab
xdotool type --delay 20 "$password"
xdotool key Return
closed ファイルの暗号化
acknowledge
mkdir back
mv a.VLX b.VLX back/
"$cli" decrypt --password-fd 3 back/a.VLX back/b.VLX 3<<<"$password" >/dev/null || fail "a or b was not encrypted"
cmp a back/a && cmp b back/b || fail "a or b was not encrypted with the typed password"
quit
echo "files from the command line were decrypted at once and selected for a button"
