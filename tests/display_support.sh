# shellcheck shell=bash
# What the tests that drive the real program on a virtual X display share. A test script sources
# it first thing, without arguments: it runs the script again on a virtual display of its own
# (on_virtual_display.sh, which ends the display afterwards) and takes back the mark of that
# second run from the script's arguments, so the script goes on with its own. Every step below
# waits for what the previous one should have brought about, so that a slow machine only makes
# it slower.

if [[ ${1:-} != --on-display ]]; then
    exec "$(dirname "${BASH_SOURCE[0]}")/on_virtual_display.sh" "$0" --on-display "$@"
fi
shift
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR

# The program the test started ($pid, once set) is ended with the test, and its scratch folder
# removed, however the test ends.
scratch=$(mktemp -d)
pid=
stop_program() {
    [[ -z $pid ]] || kill "$pid" 2>/dev/null || true
}
trap 'stop_program; rm -rf "$scratch"' EXIT

# Names the windows on the display too, to tell what stood in the way.
fail() {
    echo "FAIL: $*" >&2
    echo "visible windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | paste -sd '|')" >&2
    exit 1
}

# Calls "$@" every tenth of a second until it succeeds, for up to $1 seconds.
await_within() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# The same, for up to thirty seconds.
await() {
    await_within 30 "$@"
}

visible_named() {
    [[ -n $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null) ]]
}

# The id of the visible window with exactly this title. A search that meets a window closing at
# that moment fails, and is simply made again.
visible_window() {
    local id=
    await visible_named "$1" || fail "no window named '$1'"
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
    [[ -n $id ]] || fail "no window named '$1'"
    echo "$id"
}

# The id of the visible window with exactly this title, once it has the keyboard focus (a window
# that closes gives the focus back to none: keys then go to the window under the pointer).
window() {
    local id
    id=$(visible_window "$1")
    focused "$id" || fail "the window '$1' did not get the keyboard focus"
    echo "$id"
}

has_focus() {
    [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]
}

# Waits for the window $1 to hold the keyboard focus, so that keys typed next reach it.
focused() {
    await has_focus "$1"
}

not_visible_named() {
    ! visible_named "$1"
}

# Waits for the window with this title to close.
closed() {
    await not_visible_named "$1" || fail "the window '$1' did not close"
}

# Clicks a button of the main window $main by its place in the row (0 = leftmost).
click_button() {
    xdotool mousemove --window "$main" $((5 + 37 * $1 + 18)) 18 click "${2:-1}"
}

only_main_shows() {
    [[ $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null) == "$main" ]]
}

# Clicks button $1 until the window titled $2 shows, then gives its id. On a loaded machine a
# click sent right after a dialog closed is now and then not delivered to the button; the click
# is made again only while the main window is still the program's only window, so a slow command
# is never started twice.
open_by_button() {
    local _
    for _ in 1 2 3; do
        click_button "$1"
        await_within 10 visible_named "$2" && break
        only_main_shows || break
        echo "the click on button $1 brought no window; clicking again" >&2
    done
    window "$2"
}
