#!/usr/bin/env bash
# Runs the real program natively under Wayland (Qt's wayland platform, no X11 in the program), in
# compositors of its own, each with its own XDG_RUNTIME_DIR and socket:
# 1. Headless weston: the window must be mapped as the program's top-level 'Vellora' (weston's
#    scene graph tells). Headless weston has no seat, and without a seat no client has a data
#    device, so no clipboard can be reached there (wl-copy says "Missing a seat"); that is
#    checked, so that a weston which gains one shows up here.
# 2. Weston on a virtual X display: its x11 backend gives it a seat. A text copied by wl-copy is
#    encrypted by a click on CripLock and its dialog, and wl-paste must read what vellora-cli makes
#    of it; the cipher text copied by wl-copy is decrypted by CripUnlock and read back by
#    wl-paste. (Weston keeps a copy of each selection's text and serves that, with its type
#    only, so the secret mark that the program offers with the plain text is not seen here; the
#    X11 clipboard test checks it.)
# Usage: wayland_test.sh <vellora executable> <vellora-cli executable>
set -euo pipefail

source "$(dirname "$0")/../display_support.sh"
program=$(realpath "$1")
cli=$(realpath "$2")
compositor=
tracer=
# The record of weston's messages first (weston-debug ends on the signal, weston exits cleanly).
stop_compositor() {
    [[ -n $tracer ]] && kill "$tracer" 2>/dev/null && { wait "$tracer" 2>/dev/null || true; }
    tracer=
    [[ -n $compositor ]] && kill "$compositor" 2>/dev/null && wait "$compositor" 2>/dev/null
    compositor=
}
# The compositor too, before the folder that holds its socket is removed.
trap 'stop_program; stop_compositor; rm -rf "$scratch"' EXIT

export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export WAYLAND_DISPLAY=vellora-test
export HOME=$scratch
unset XDG_CONFIG_HOME

socket_ready() {
    [[ -S $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY ]]
}

# Starts weston with the backend's options, on the socket, and waits for it to take clients.
start_compositor() {
    weston --socket="$WAYLAND_DISPLAY" --debug --no-config "$@" >>"$scratch/weston.log" 2>&1 &
    compositor=$!
    await socket_ready || { cat "$scratch/weston.log" >&2; fail "weston did not start"; }
}

# Whether the program shows a top-level window with this title, under the desktop entry's id
# (with the pointer over nothing, the scene graph lists every mapped surface with its role,
# process, title and application id).
app_id=io.github.vellora.Vellora
top_level_shown() {
    timeout 5 weston-debug scene-graph 2>/dev/null | grep -q "role xdg_toplevel, PID $pid, .*top-level window '$1' of $app_id"
}

# The top-left corners of the program's window in the compositor's output, as "x y x y": of its
# surface, and of its contents, the opaque part of its view inside the frame that the toolkit
# draws itself.
window_place() {
    timeout 5 weston-debug scene-graph 2>/dev/null \
        | grep -A3 "PID $pid, .*top-level window 'Vellora' of $app_id" \
        | sed -n -e 's/.*position: (\([0-9]*\), \([0-9]*\)).*/\1 \2/p' \
            -e 's/.*\[opaque: (\([0-9]*\), \([0-9]*\)).*/\1 \2/p' \
        | head -n 2 | paste -sd ' '
}

start_program() {
    env -u DISPLAY QT_QPA_PLATFORM=wayland "$program" >>"$scratch/vellora.log" 2>&1 &
    pid=$!
    await top_level_shown Vellora || fail "the window was not mapped under Wayland"
}

quit() {
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
}

cd "$scratch"
start_compositor --backend=headless-backend.so
start_program
echo "headless weston maps the window"
quit
status=0
printf 'x' | timeout 10 wl-copy 2>"$scratch/copy.err" || status=$?
((status != 0)) && grep -q 'seat' "$scratch/copy.err" \
    || fail "wl-copy reached a clipboard on headless weston: test the clipboard there too"
echo "headless weston has no seat, so no client reaches a clipboard there: $(cat "$scratch/copy.err")"
stop_compositor

# The same seed for both programs, as in the X11 clipboard test.
mkdir -p "$HOME/.config/Vellora"
printf '[clipboard]\nseed=0x2468ACE1\n' >"$HOME/.config/Vellora/vellora.conf"
password='Open-Sesame 42'
printf 'Vellora の試験 under Wayland' >"$scratch/plain"
"$cli" clip-encrypt --password-fd 3 <"$scratch/plain" >"$scratch/expected" 3<<<"$password"

# A strip of the virtual display below the output window is left free: the pointer is taken out
# there before each click (see click_in_row).
start_compositor --backend=x11-backend.so --width=800 --height=560
# Its output window names itself by class only as xdotool sees it.
output_window() {
    xdotool search --onlyvisible --class 'Weston Compositor' 2>/dev/null | head -n 1
}
output_shown() {
    [[ -n $(output_window) ]]
}
await output_shown || fail "weston's output window did not show"
output=$(output_window)

# Every message weston sends its clients from here on, as weston sends them: it tells which of the
# program's surfaces weston has given the pointer and the keyboard (neither shows in the scene
# graph, and X cannot see a Wayland surface's focus). A client is named there by an address.
protocol=$scratch/protocol
weston-debug proto >"$protocol" 2>/dev/null &
tracer=$!
traced() {
    [[ -s $protocol ]]
}
client=
program_client() {
    sed -n 's/.*client \(0x[0-9a-f]*\) rq xdg_toplevel@[0-9]*\.set_title("Vellora")$/\1/p' "$protocol" | head -n 1
}
client_known() {
    client=$(program_client)
    [[ -n $client ]]
}

# The id of the surface of the program's top-level window with this title.
surface_of() {
    timeout 5 weston-debug scene-graph 2>/dev/null \
        | sed -n "s/.*role xdg_toplevel, PID $pid, surface ID \([0-9]*\), top-level window '$1' of .*/\1/p" \
        | head -n 1
}

# Whether weston's last word to the program about its keyboard gave the keyboard to the window
# with this title: keys that weston takes after that reach that window.
keyboard_on() {
    local surface last
    surface=$(surface_of "$1")
    last=$(sed -n "s/.*client $client ev wl_keyboard@[0-9]*\.\(enter\|leave\)([0-9]*, wl_surface@\([0-9]*\)[,)].*/\1 \2/p" \
        "$protocol" | tail -n 1)
    [[ -n $surface && $last == "enter $surface" ]]
}

# Where weston last told the program its pointer is: "surface x y" in the surface's own
# coordinates, or nothing once the pointer has left the program's surfaces.
pointer_place() {
    awk -v client="$client" '
        $4 == client && $5 == "ev" && $6 ~ /^wl_pointer@[0-9]+\.(enter|leave|motion)\(/ {
            split($6, call, /[.(]/)
            if (call[2] == "enter") { surface = $7; gsub(/[^0-9]/, "", surface); x = $8; y = $9 }
            else if (call[2] == "leave") surface = ""
            else { x = $7; y = $8 }
        }
        END { if (surface != "") print surface, int(x), int(y) }' "$protocol"
}

pointer_at() {
    [[ $(pointer_place) == "$1" ]]
}

clipboard_holds() {
    timeout 5 wl-paste --no-newline 2>/dev/null | cmp -s - "$1"
}

# Clicks the button at this place in the row (0 = leftmost), in the compositor's output window,
# once weston has put its pointer there. Weston moves its pointer by the X pointer's moves within
# its window, and on a loaded machine its pointer was seen to stay in the corner where it starts,
# so that the clicks started terminals from the panel's launcher. It takes the X pointer's place
# whole when the pointer enters its window: the pointer is taken out and brought in at the button.
click_in_row() {
    local left top x y target _
    read -r left top x y <<<"$(window_place)"
    [[ -n $y ]] || fail "the window's place is not in the scene graph"
    x=$((x + 5 + 37 * $1 + 18))
    y=$((y + 18))
    target="$(surface_of Vellora) $((x - left)) $((y - top))"
    for _ in 1 2 3; do
        xdotool mousemove 400 590 mousemove --window "$output" "$x" "$y"
        await_within 5 pointer_at "$target" && break
        echo "weston's pointer is at '$(pointer_place)', not at '$target'; moving it again" >&2
    done
    pointer_at "$target" || fail "weston's pointer did not come to button $1"
    xdotool click 1
}

top_levels() {
    timeout 5 weston-debug scene-graph 2>/dev/null | grep -c "role xdg_toplevel, PID $pid," || true
}

# Clicks button $1 until the window titled $2 shows. A click that comes before the compositor
# has given the new window the pointer is lost; it is made again only while the main window is
# still the program's only one, so that no command is started twice.
open_in_row() {
    local _
    for _ in 1 2 3; do
        click_in_row "$1"
        for _ in $(seq 50); do
            top_level_shown "$2" && return 0
            sleep 0.1
        done
        (($(top_levels) == 1)) || break
        echo "the click on button $1 brought no window; clicking again" >&2
    done
    top_level_shown "$2" || fail "button $1 did not open '$2'"
}

wl-copy <"$scratch/plain"
await clipboard_holds "$scratch/plain" || fail "wl-copy did not take the clipboard"
await traced || fail "weston-debug wrote down no message of weston"
start_program
await client_known || fail "the program's messages are not in weston's record"

# Keys typed before weston gives the dialog the keyboard go elsewhere, and the dialog would
# encrypt with part of the password.
typing_into() {
    await keyboard_on "$1" || fail "weston did not give the window '$1' the keyboard"
}

open_in_row 0 クリップボードの暗号化
typing_into クリップボードの暗号化
xdotool type --delay 20 "$password"
xdotool key Tab
xdotool type --delay 20 "$password"
xdotool key Return
await clipboard_holds "$scratch/expected" || fail "wl-paste does not read the cipher text of vellora-cli"
echo "wl-copy's text was encrypted by the window and read back by wl-paste"

wl-copy <"$scratch/expected"
await clipboard_holds "$scratch/expected" || fail "wl-copy did not take the cipher text"
open_in_row 1 クリップボードの復号化
typing_into クリップボードの復号化
# The dialog opens on OK: Tab twice reaches the password field.
xdotool key Tab Tab
xdotool type --delay 20 "$password"
xdotool key Return
await clipboard_holds "$scratch/plain" || fail "wl-paste does not read the decrypted text"
echo "wl-copy's cipher text was decrypted by the window and read back by wl-paste"
quit
