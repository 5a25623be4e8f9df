#!/usr/bin/env bash
# Runs the real program on a virtual display of its own: another program (xclip) puts a text on
# the desktop clipboard, the CripLock button and its dialog, driven by keys as a user would,
# encrypt it, and the clipboard must then hold what vellora-cli makes of the same text with the
# same password and seed; then CripUnlock must give the text back, marked as a secret.
# Usage: clipboard_on_display.sh <vellora executable> <vellora-cli executable>
set -euo pipefail

source "$(dirname "$0")/../../display_support.sh"
program=$(realpath "$1")
cli=$(realpath "$2")

clipboard() {
    xclip -selection clipboard -o -t "${1:-UTF8_STRING}"
}

# Both programs read the seed from the same settings file; a seed of its own shows that they do.
export HOME=$scratch
unset XDG_CONFIG_HOME
mkdir -p "$HOME/.config/Vellora"
printf '[clipboard]\nseed=0x2468ACE1\n' >"$HOME/.config/Vellora/vellora.conf"

password='Open-Sesame 42'
# Three lines of 16 bytes each in code page 932, so the cipher text breaks its line once.
printf 'Vellora の試験\r\n%.0s' 1 2 3 >"$scratch/plain"
"$cli" clip-encrypt --password-fd 3 <"$scratch/plain" >"$scratch/expected" 3<<<"$password"
HOME=$scratch/none "$cli" clip-encrypt --password-fd 3 <"$scratch/plain" >"$scratch/unseeded" 3<<<"$password"
cmp -s "$scratch/expected" "$scratch/unseeded" && fail "the seed setting made no difference to vellora-cli"

cd "$scratch"
QT_QPA_PLATFORM=xcb "$program" &
pid=$!
main=$(window Vellora)

# xclip serves the clipboard from a child of its own, which takes the clipboard a little later.
xclip -selection clipboard -i <"$scratch/plain"
holds_plain() {
    clipboard 2>/dev/null | cmp -s - "$scratch/plain"
}
await holds_plain || fail "xclip did not take the clipboard"

# CripLock: password, Tab, confirmation, Enter.
open_by_button 0 クリップボードの暗号化 >/dev/null
xdotool type --delay 20 "$password"
xdotool key Tab
xdotool type --delay 20 "$password"
xdotool key Return
closed クリップボードの暗号化
clipboard >"$scratch/encrypted"
cmp "$scratch/encrypted" "$scratch/expected" || fail "the clipboard does not hold the cipher text of vellora-cli"
clipboard TARGETS | grep -q x-kde-passwordManagerHint && fail "the cipher text is marked as a secret"

# CripUnlock opens on OK: Tab twice reaches the password field.
open_by_button 1 クリップボードの復号化 >/dev/null
xdotool key Tab Tab
xdotool type --delay 20 "$password"
xdotool key Return
closed クリップボードの復号化
clipboard >"$scratch/decrypted"
cmp "$scratch/decrypted" "$scratch/plain" || fail "decryption did not give the text back"
clipboard TARGETS | grep -q x-kde-passwordManagerHint || fail "the decrypted text is not marked as a secret"
[[ $(clipboard x-kde-passwordManagerHint) == secret ]] || fail "the secret hint does not say secret"

xdotool mousemove --window "$main" 18 18 key Escape
wait "$pid" || fail "the program ended with a failure"
pid=
echo "the clipboard went through both dialogs and back"
