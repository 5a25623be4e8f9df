# Shell functions shared by the tests that drive the real program on a virtual X display.
# Source it after starting under xvfb-run.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The id of the visible window with exactly this title, waiting up to ten seconds for it. A search
# that meets a window closing at that moment fails, and is simply made again.
window() {
    local id=
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
        [[ -n $id ]] && break
        sleep 0.1
    done
    [[ -n $id ]] || fail "no window named '$1'"
    echo "$id"
}

# Clicks a button of the main window $main by its place in the row (0 = leftmost).
click_button() {
    xdotool mousemove --window "$main" $((5 + 37 * $1 + 18)) 18 click "${2:-1}"
}
