# Shared by the end-to-end tests: a private X server, a private sample database with a random
# password, ksv-host started on them, and helpers that drive it with real X input (xdotool).
# Sourced by a test with KSV_BIN (the build's bin folder) and KSV_REPORTS (its reports) set.

# A failure inside $(...) ends the function that made it too, as at the top level.
shopt -s inherit_errexit

for tool in Xvfb xdotool pdftotext sqlite3; do
    command -v "$tool" >/dev/null || { echo "e2e: missing $tool, skipped" >&2; exit 77; }
done

# shellcheck source=../../support/sample-host.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/sample-host.sh"
# shellcheck source=../../support/xserver.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/xserver.sh"

work=$(mktemp -d)
host=
cleanup() {
    [[ -n "$host" ]] && kill "$host" 2>/dev/null || true
    xserver_stop
    wait 2>/dev/null || true
    rm -rf -- "$work"
}
trap cleanup EXIT

host_alive() {
    [[ -n "$host" ]] && kill -0 "$host" 2>/dev/null
}

# Says what failed and what the parts had to say: the X server (whether it still runs, and its
# output once it has ended), the host (whether it still runs, and its output), the screen while
# the server is there, the messages shown.
fail() {
    echo "FAIL: $*" >&2
    if [[ -n "$xserver_pid" ]] && ! xserver_alive; then
        xserver_report
    fi
    if [[ -n "$host" ]]; then
        if host_alive; then
            echo "ksv-host (pid $host) still runs" >&2
        elif grep -qs "could not connect to display" "$work/host.out"; then
            echo "ksv-host could not reach the display $DISPLAY" >&2
        else
            echo "ksv-host (pid $host) has ended" >&2
        fi
        if [[ -s "$work/host.out" ]]; then
            echo "ksv-host's output:" >&2
            tail -n 60 "$work/host.out" >&2
        fi
    fi
    if xserver_alive && command -v import >/dev/null; then
        import -window root "$work/failure.png" 2>/dev/null &&
            cp "$work/failure.png" "${KSV_E2E_SHOTS:-/tmp}/e2e-failure-$$.png" 2>/dev/null &&
            echo "screen at the failure: ${KSV_E2E_SHOTS:-/tmp}/e2e-failure-$$.png" >&2
    fi
    [[ -f "$work/messages.log" ]] && { echo "messages shown:" >&2; cat "$work/messages.log" >&2; }
    exit 1
}

# The sample database of its own and the settings that point at it; the operator ANA gets a
# password chosen at random for this run.
make_database() {
    make_sample_host "$work" 2000
}

# The test's own X server, on a display it chose itself.
start_display() {
    xserver_start "$work" 1280x800x24 || fail "no X server of the test's own"
    # The suite runs with the offscreen platform; these tests need the real window on that display.
    export QT_QPA_PLATFORM=xcb
}

start_host() {
    # The operators' own settings (the export folder kept for each) stay in the test's folder.
    XDG_CONFIG_HOME=$work/config KSV_MESSAGE_LOG=$work/messages.log "$KSV_BIN/ksv-host" \
        --config "$work/ksv-host.ini" \
        "$@" >"$work/host.out" 2>&1 &
    host=$!
}

# Waits up to 20 s for a visible window whose name matches $1 and prints its id.
window_named() {
    local id
    for _ in $(seq 1 200); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        host_alive || fail "ksv-host ended while waiting for \"$1\""
        xserver_alive || fail "the X server ended while waiting for \"$1\""
        sleep 0.1
    done
    fail "no window \"$1\""
}

# Waits up to 20 s until no visible window's name matches $1.
window_gone() {
    for _ in $(seq 1 200); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "the window \"$1\" stayed"
}

# Gives the window the keyboard (there is no window manager: the focus is set directly).
focus() {
    xdotool windowraise "$1" windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    sleep 0.3
}

# Sets X and Y to the window's place on the screen.
window_origin() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    X=$X
    Y=$Y
}

# Clicks at (x, y) inside the window $1.
click_in() {
    window_origin "$1"
    xdotool mousemove --sync $((X + $2)) $((Y + $3)) click 1
    sleep 0.3
}

type_text() {
    xdotool type --delay 40 "$1"
    sleep 0.2
}

press() {
    xdotool key --delay 60 "$@"
    sleep 0.2
}

# Waits up to 20 s for a line holding $1 in the messages shown.
message_shown() {
    for _ in $(seq 1 200); do
        grep -qF -- "$1" "$work/messages.log" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "no message \"$1\""
}

# Signs in through the real dialog: the operator, the password, Enter; Enter again takes the
# branch offered once the password is checked. Prints the main window's id.
sign_in() {
    local dialog main
    dialog=$(window_named "Entrar")
    focus "$dialog"
    type_text ANA
    press Tab
    type_text "$password"
    press Return
    for _ in $(seq 1 20); do
        main=$(xdotool search --onlyvisible --name "Gestão Empresarial" 2>/dev/null | head -n 1) ||
            true
        [[ -n "$main" ]] && { echo "$main"; return 0; }
        if xdotool search --onlyvisible --name "Entrar" >/dev/null 2>&1; then
            focus "$dialog"
            press Return
        fi
        sleep 1
    done
    fail "the sign-in dialog did not let the operator in"
}

# The screen's client area on the display, from the main window's place: the MDI child stands
# where its definition puts it (Left 248, Top 225) in the MDI area under the menu bar (19 px),
# inside its frame (4 px at the side, 24 px of title). KSV_E2E_CLIENT_ORIGIN="x y" (relative to
# the main window) overrides it for another style.
read -r client_dx client_dy <<<"${KSV_E2E_CLIENT_ORIGIN:-252 268}"

# Clicks at (x, y) of the screen's client area, as its definition counts.
click_screen() {
    click_in "$main" $((client_dx + $1)) $((client_dy + $2))
}

# Opens the screen with Ctrl+R and waits until it answers: the company lookup ("Lista", then its
# button) is an X window of its own, so it showing proves the screen is up. Leaves it open.
open_screen_to_lookup() {
    focus "$main"
    press ctrl+r
    for _ in $(seq 1 20); do
        click_screen 318 92 # rbtListaEmp
        click_screen 383 90 # btnEmpresa
        for _ in $(seq 1 10); do
            lookup=$(xdotool search --onlyvisible --name "^Empresa$" 2>/dev/null | head -n 1) ||
                true
            [[ -n "$lookup" ]] && return 0
            sleep 0.1
        done
    done
    fail "the screen did not open its company lookup"
}

# Types a date (ddmmyyyy) into the date edit whose centre is at (x, y) of the client area.
type_date() {
    click_screen "$1" "$2"
    press Home
    type_text "$3"
}

# Waits up to 20 s for a readable PDF at $1 and sets `text` to its text (pdftotext -layout).
read_pdf() {
    text=
    for _ in $(seq 1 200); do
        if [[ -s "$1" ]] && text=$(pdftotext -layout "$1" - 2>/dev/null); then
            [[ -n "$text" ]] && return 0
        fi
        sleep 0.1
    done
    fail "no readable PDF at $1"
}
