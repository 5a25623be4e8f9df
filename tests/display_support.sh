# Shell functions shared by the tests that drive the real program on a virtual X display.
# Source it after starting under xvfb-run.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The id of the visible window with exactly this title, waiting up to ten seconds for it.
window() {
    local id
    id=$(timeout 10 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
    [[ -n $id ]] || fail "no window named '$1'"
    echo "$id"
}

# Clicks a button of the main window $main by its place in the row (0 = leftmost).
click_button() {
    xdotool mousemove --window "$main" $((5 + 37 * $1 + 18)) 18 click "${2:-1}"
}
