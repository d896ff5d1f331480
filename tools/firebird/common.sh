# shellcheck shell=bash
# Sourced by start-server.sh and stop-server.sh: where Firebird is installed, what a run folder
# holds and how to tell that a server process is the one of a given run folder.
#
# A run folder holds a whole private server: root/ (its configuration, in place of
# /etc/firebird), lock/ and tmp/, the security database with its one user, the test database,
# server.pid and the connection file the tests read. The marker file keeps the scripts from
# reusing or deleting a folder they did not make.

# shellcheck disable=SC2034 # the names below are for the scripts that source this file
fb_repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../server-common.sh
source "$fb_repo/tools/server-common.sh"
fb_marker=.ksv-firebird-run
fb_user=SYSDBA
fb_database_name=ksvtest.fdb

# Whether folder $1 is Firebird's: it holds the message file.
fb_is_home() {
    [[ -f "$1/firebird.msg" ]]
}

# The folder of Firebird's message file, character sets and plugins (Debian:
# /usr/lib/<triplet>/firebird/3.0), overridable with KSV_FB_HOME.
fb_find_home() {
    # shellcheck disable=SC2086 # KSV_FB_HOME is one word or none
    server_first_found fb_is_home \
        "Firebird 3 is not installed (apt-get install firebird3.0-server firebird3.0-utils)" \
        ${KSV_FB_HOME:-} /usr/lib/*/firebird/3.0 /usr/lib/firebird/3.0 /opt/firebird
}

fb_find_program() {
    local name
    for name in "$@"; do
        if command -v "$name" >/dev/null; then
            command -v "$name"
            return 0
        fi
    done
    echo "Firebird program not found: $*" >&2
    return 1
}

fb_run_dir() {
    server_run_dir "${1:-${KSV_FB_RUN_DIR:-$fb_repo/build/firebird-run}}" '[[:space:]]' \
        "The Firebird run folder may not contain blanks"
}

fb_remove_run_dir() {
    rm -rf -- "$1"
}

# The pid of the server of this run folder, if it runs. A pid file alone proves nothing (the
# number may have been reused), so the process must be the Firebird server and carry this run
# folder's root in its environment.
fb_server_pid() {
    local run=$1 pid
    [[ -r "$run/server.pid" ]] || return 1
    pid=$(<"$run/server.pid")
    [[ "$pid" =~ ^[0-9]+$ && -r "/proc/$pid/environ" ]] || return 1
    [[ "$(readlink "/proc/$pid/exe" 2>/dev/null)" == "$(readlink -f "$fb_server")" ]] || return 1
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "FIREBIRD=$run/root" || return 1
    echo "$pid"
}

# True while process $1 runs; a zombie (a server that this shell started and that ended) does not.
fb_alive() {
    local state
    state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || return 1
    [[ -n "$state" && "$state" != Z ]]
}

fb_stop_server() {
    local run=$1 pid tries
    pid=$(fb_server_pid "$run") || return 0
    kill -TERM "$pid" 2>/dev/null || return 0
    for ((tries = 0; tries < 100; tries++)); do
        fb_alive "$pid" || return 0
        sleep 0.1
    done
    echo "Firebird server $pid did not stop in 10 s; killing it" >&2
    kill -KILL "$pid" 2>/dev/null || true
    for ((tries = 0; tries < 20; tries++)); do
        fb_alive "$pid" || return 0
        sleep 0.1
    done
}

fb_home=$(fb_find_home)
fb_server=$(fb_find_program firebird /usr/sbin/firebird "$fb_home/bin/firebird")
