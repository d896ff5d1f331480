#!/usr/bin/env bash
# Stops the server of a run folder made by tools/firebird/start-server.sh or
# tools/postgresql/start-server.sh, or starts it again, keeping the folder, its configuration and
# its databases: a server that went down and came back. KSV_SERVER_KIND names the server
# (firebird, the default, or postgresql).
#
#   server-process.sh stop RUN_DIR
#   server-process.sh start RUN_DIR    (waits until it listens on its port again, 10 s at most;
#                                       PostgreSQL until it accepts connections, 30 s at most)
#   server-process.sh pause RUN_DIR    (SIGSTOP, the server there and answering nothing; on
#                                       PostgreSQL its postmaster and every process it started)
#   server-process.sh resume RUN_DIR   (SIGCONT, the same processes)
set -euo pipefail
tools=$(dirname "${BASH_SOURCE[0]}")/../../tools
action=${1:-}
run_arg=${2:?the run folder}

listening() {
    awk -v a="$(printf '0100007F:%04X' "$port")" '$2 == a && $4 == "0A" { found = 1 }
        END { exit !found }' /proc/net/tcp
}

# The processes whose parent is $1 (PostgreSQL's backends and workers), from /proc.
children_of() {
    local stat fields
    for stat in /proc/[0-9]*/stat; do
        read -r -a fields <"$stat" 2>/dev/null || continue
        [[ ${fields[3]} == "$1" ]] && echo "${fields[0]}"
    done
    return 0
}

on_postgresql() {
    # shellcheck source=../../tools/postgresql/common.sh
    source "$tools/postgresql/common.sh"
    run=$(pg_run_dir "$run_arg")
    [[ -e "$run/$pg_marker" ]] || {
        echo "Not a PostgreSQL run folder of ours: $run" >&2
        exit 1
    }
    port=$(sed -n 's/^port=//p' "$run/connection" | head -n 1)
    local data
    data=$(pg_data_dir "$run")
    case "$action" in
    stop) pg_stop_server "$run" ;;
    start)
        pg_running "$run" && exit 0
        pg_as_server "$pg_bin/pg_ctl" start -D "$data" -l "$(dirname -- "$data")/server.log" \
            -w -t 30 -o "-p $port" >/dev/null || {
            echo "The PostgreSQL server of $run did not start again on port $port" >&2
            exit 1
        }
        ;;
    pause | resume)
        local pid signal child
        pid=$(head -n 1 "$data/postmaster.pid" 2>/dev/null) && [[ -d /proc/$pid ]] || {
            echo "The PostgreSQL server of $run is not running" >&2
            exit 1
        }
        signal=$([[ $action == pause ]] && echo STOP || echo CONT)
        # The postmaster first, so that it starts no new process meanwhile.
        kill "-$signal" "$pid"
        for child in $(children_of "$pid"); do
            kill "-$signal" "$child" 2>/dev/null || true
        done
        ;;
    *) usage ;;
    esac
}

on_firebird() {
    # shellcheck source=../../tools/firebird/common.sh
    source "$tools/firebird/common.sh"
    run=$(fb_run_dir "$run_arg")
    [[ -e "$run/$fb_marker" ]] || {
        echo "Not a Firebird run folder of ours: $run" >&2
        exit 1
    }
    port=$(sed -n 's/^port=//p' "$run/connection" | head -n 1)
    case "$action" in
    stop) fb_stop_server "$run" ;;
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
    pause | resume)
        local pid
        pid=$(fb_server_pid "$run") || {
            echo "The Firebird server of $run is not running" >&2
            exit 1
        }
        kill "-$([[ $action == pause ]] && echo STOP || echo CONT)" "$pid"
        ;;
    *) usage ;;
    esac
}

usage() {
    echo "Usage: server-process.sh stop|start|pause|resume RUN_DIR" >&2
    exit 2
}

case "${KSV_SERVER_KIND:-firebird}" in
firebird) on_firebird ;;
postgresql) on_postgresql ;;
*) usage ;;
esac
