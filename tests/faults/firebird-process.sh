#!/usr/bin/env bash
# Stops the server of a run folder made by tools/firebird/start-server.sh, or starts it again,
# keeping the folder, its configuration and its databases: a server that went down and came back.
#
#   firebird-process.sh stop RUN_DIR
#   firebird-process.sh start RUN_DIR    (waits until it listens on its port again, 10 s at most)
set -euo pipefail
# shellcheck source=../../tools/firebird/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/firebird/common.sh"

action=${1:-}
run=$(fb_run_dir "${2:?the run folder}")
[[ -e "$run/$fb_marker" ]] || {
    echo "Not a Firebird run folder of ours: $run" >&2
    exit 1
}
port=$(sed -n 's/^port=//p' "$run/connection" | head -n 1)

listening() {
    awk -v a="$(printf '0100007F:%04X' "$port")" '$2 == a && $4 == "0A" { found = 1 }
        END { exit !found }' /proc/net/tcp
}

case "$action" in
stop)
    fb_stop_server "$run"
    ;;
start)
    if fb_server_pid "$run" >/dev/null; then
        exit 0
    fi
    export FIREBIRD=$run/root FIREBIRD_LOCK=$run/lock FIREBIRD_TMP=$run/tmp
    setsid "$fb_server" </dev/null >>"$run/server.out" 2>&1 &
    echo "$!" >"$run/server.pid"
    for ((tries = 0; tries < 100; tries++)); do
        listening && exit 0
        fb_alive "$(<"$run/server.pid")" || break
        sleep 0.1
    done
    echo "The Firebird server of $run did not start again on port $port" >&2
    exit 1
    ;;
*)
    echo "Usage: firebird-process.sh stop|start RUN_DIR" >&2
    exit 2
    ;;
esac
