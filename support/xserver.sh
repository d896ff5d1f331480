# shellcheck shell=bash
# A private X server (Xvfb) for one script: the server itself chooses a display nobody holds and
# says which (-displayfd), so two scripts started at once never share one. Sourced by the
# end-to-end tests, the screenshot tools and the benchmarks.
#
#   xserver_start FOLDER [WIDTHxHEIGHTxDEPTH]
#       starts the server, its output kept in FOLDER/xserver.log, and waits until that server
#       accepts connections on the display it reported; then exports DISPLAY and sets
#       xserver_pid. When the server ends or does not answer in 20 s it
#       prints why with the server's own output and returns 1.
#   xserver_alive     true while the server started here runs
#   xserver_report    says whether the server still runs and prints the end of its output
#   xserver_stop      ends the server (safe to call more than once)

xserver_pid=
xserver_log=

xserver_alive() {
    [[ -n "$xserver_pid" ]] && kill -0 "$xserver_pid" 2>/dev/null
}

xserver_report() {
    if xserver_alive; then
        echo "the X server on ${DISPLAY:-?} (pid $xserver_pid) still runs" >&2
    else
        echo "the X server${DISPLAY:+ on $DISPLAY} (pid ${xserver_pid:-none}) has ended" >&2
    fi
    if [[ -s "$xserver_log" ]]; then
        echo "its output:" >&2
        tail -n 40 "$xserver_log" >&2
    fi
}

xserver_stop() {
    [[ -n "$xserver_pid" ]] || return 0
    kill "$xserver_pid" 2>/dev/null || true
    wait "$xserver_pid" 2>/dev/null || true
    xserver_pid=
}

# The display number the server wrote to $1, once it has written the whole line.
xserver_reported_display() {
    local line
    [[ -s "$1" ]] || return 1
    line=$(<"$1")
    [[ "$line" =~ ^[0-9]+$ ]] || return 1
    echo "$line"
}

# The server answers on display $1. The number is the one it reported once it had taken the
# display (the bind of its abstract socket fails while another server holds it), so while it
# runs the answer is its own.
xserver_answers() {
    DISPLAY=:$1 xdotool getdisplaygeometry >/dev/null 2>&1 && xserver_alive
}

xserver_start() {
    local folder=$1 screen=${2:-1280x800x24} number='' tries
    local display_file=$folder/xserver.display
    xserver_log=$folder/xserver.log
    : >"$display_file"
    # -noreset: the server keeps running between clients (by default it resets once the last one
    # leaves, and a client that connects during the reset is turned away).
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset \
        3>"$display_file" >"$xserver_log" 2>&1 &
    xserver_pid=$!
    for ((tries = 0; tries < 200; tries++)); do
        if ! xserver_alive; then
            echo "the X server did not start" >&2
            xserver_report
            return 1
        fi
        if [[ -z "$number" ]]; then
            number=$(xserver_reported_display "$display_file") || number=
        fi
        if [[ -n "$number" ]] && xserver_answers "$number"; then
            export DISPLAY=:$number
            return 0
        fi
        sleep 0.1
    done
    echo "the X server${number:+ on :$number} did not answer in 20 s" >&2
    xserver_report
    xserver_stop
    return 1
}
