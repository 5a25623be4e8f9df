#!/usr/bin/env bash
# Starts the real program on a virtual display of its own, photographs the main window and each
# dialog (opened by clicks and keys, as a user would), and checks that Esc ends the program.
# Usage: display_test.sh <vellora executable> <folder for the screenshots>
set -euo pipefail

source "$(dirname "$0")/../display_support.sh"
program=$1
shots=$2
mkdir -p "$shots"
printf 'plain text\n' >"$scratch/sample.txt"

# Photographs window $1 into $2.png once it is painted: it shows more than one colour, and the
# same pixels as the photograph before (a window still painting changes between the two).
painted() {
    import -window "$1" "$shots/$2.png"
    local pixels spread
    pixels=$(identify -format '%#' "$shots/$2.png")
    spread=$(convert "$shots/$2.png" -format '%[fx:standard_deviation]' info:)
    [[ $pixels == "${last_pixels:-}" && $spread != 0 ]] && return 0
    last_pixels=$pixels
    return 1
}

photograph() {
    last_pixels=
    await painted "$1" "$2" || fail "$2.png is blank or did not settle"
}

menu_open() {
    (($(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l) > 1))
}

program_ended() {
    ! kill -0 "$pid" 2>/dev/null
}

cd "$scratch"
HOME=$scratch QT_QPA_PLATFORM=xcb "$program" &
pid=$!

main=$(window Vellora)
photograph "$main" main

# Select the sample in the file dialog: its file name field has the focus.
chooser=$(open_by_button 5 ファイルを選択)
photograph "$chooser" file-open
xdotool type --delay 20 "$scratch/sample.txt"
xdotool key Return
closed ファイルを選択

encrypt=$(open_by_button 2 ファイルの暗号化)
photograph "$encrypt" encrypt
# Help opens over a dialog too, and is not blocked by it.
xdotool key F1
window Velloraのヘルプ >/dev/null
xdotool key Escape
closed Velloraのヘルプ
xdotool mousemove --window "$encrypt" 100 100 key Escape
closed ファイルの暗号化

photograph "$(open_by_button 3 ファイルの復号化)" decrypt
xdotool key Escape
closed ファイルの復号化

# The context menu is the program's second visible window.
xdotool mousemove --window "$main" 18 18 click 3
await menu_open || fail "the context menu did not open"
xdotool key a
photograph "$(window 'ﾊﾞｰｼﾞｮﾝ情報 Vellora')" about
xdotool key Escape
closed 'ﾊﾞｰｼﾞｮﾝ情報 Vellora'

xdotool mousemove --window "$main" 18 18 key F1
photograph "$(window Velloraのヘルプ)" help
xdotool key Escape
closed Velloraのヘルプ

xdotool mousemove --window "$main" 18 18 key Escape
await program_ended || fail "Esc did not end the program"
wait "$pid" || fail "the program ended with a failure"
[[ -z $(xdotool search --name '^Vellora$' 2>/dev/null) ]] || fail "the window is still there"
echo "all windows shown and photographed in $shots"
